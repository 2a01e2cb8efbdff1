#pragma once

#include <optional>

#include "backend/models/terminal_models.h"

// The pairing payload: which POS terminal this screen belongs to.
class ServicePayloads {
public:
    static inline const QString keyPayload = QStringLiteral("ServicePayloads.keyPayload");

    void init();
    const std::optional<RootPayload>& data() const { return _data; }
    void setData(std::optional<RootPayload> payload);
    void clear() { setData(std::nullopt); }

    // The payload given on the command line, as read at start (support staff see it).
    std::optional<PayloadData> launchData;

private:
    std::optional<RootPayload> _data;
};

// The device name reported to the back end; never written by this program.
class ServiceDevice {
public:
    static inline const QString keyDeviceName = QStringLiteral("ServiceDevice.keyDeviceName");

    void init();
    QString getDeviceName() const { return _name.value_or(QString()); }

private:
    std::optional<QString> _name;
};
