/*
 * Links the QML debug overlay to the debug service and the debug screens. Both are looked up in
 * the registry at each use, so where one is not registered, debugging reads as off and the calls
 * do nothing.
 */
#include "ui/controls/debug_tools_bridge.h"

#include "brand/service_tavlen_debug.h"
#include "support/di/registry.h"
#include "support/tools/debug_screens.h"

DebugToolsBridge::DebugToolsBridge() {
    if (di.isRegistered<ServiceTavlenDebug>())
        _listenerId = di.get<ServiceTavlenDebug>()->addDebugEnabledListener(
            [this] { emit debugEnabledChanged(); });
}

DebugToolsBridge::~DebugToolsBridge() {
    // The id is still -1 if the service was not registered at construction, and then there is no
    // listener to remove.
    if (_listenerId >= 0 && di.isRegistered<ServiceTavlenDebug>())
        di.get<ServiceTavlenDebug>()->removeDebugEnabledListener(_listenerId);
}

bool DebugToolsBridge::debugEnabled() const {
    return di.isRegistered<ServiceTavlenDebug>() && di.get<ServiceTavlenDebug>()->isDebugEnabled();
}

void DebugToolsBridge::openDebugScreen() {
    if (di.isRegistered<DebugScreens>()) di.get<DebugScreens>()->openDebugScreen();
}

void DebugToolsBridge::showData(const QVariant& payload) {
    if (!payload.canConvert<DebugPayload>() || !di.isRegistered<DebugScreens>()) return;
    di.get<DebugScreens>()->openData(payload.value<DebugPayload>());
}

QVariant DebugToolsBridge::payload(const QString& title) const {
    return QVariant::fromValue(DebugPayload(title));
}
