/*
 * Keeps the pairing payload and the device name in memory, backed by ToolsStorage; each init()
 * must run before its getter can return what was stored. A missing device name reads as an empty
 * string.
 */
#include "link/service_payloads.h"

#include "support/di/registry.h"
#include "support/logging/log.h"
#include "support/storage/stored_json.h"

void ServicePayloads::init() {
    _data = readStoredJson(*di.get<ToolsStorage>(), keyPayload,
                           [](const QJsonObject& object) { return RootPayload::fromJson(object); });
}

void ServicePayloads::setData(std::optional<RootPayload> payload) {
    // Logged first, because the move below empties the argument.
    logI(QStringLiteral("Вызван ") + (payload ? payload->jsonText() : QStringLiteral("null")));
    _data = std::move(payload);
    writeStoredJson(*di.get<ToolsStorage>(), keyPayload, _data);
}

void ServiceDevice::init() {
    _name = di.get<ToolsStorage>()->getStringNullable(keyDeviceName);
    logI(QStringLiteral("Вызван ") + _name.value_or(QStringLiteral("null")));
}
