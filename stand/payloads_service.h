#pragma once

#include <QHash>
#include <QJsonObject>
#include <QString>

#include "stand_service.h"

// The payloads service under /payloads: connect codes to pairing payloads.
class PayloadsService : public StandService {
public:
    // Knows the built-in code "123456".
    PayloadsService();

    HttpReply handle(const StandRequest& request) override;

    // Takes either the whole answer ({"seconds_left", "payload"}) or only its payload.
    void addCode(const QString& code, const QJsonObject& payload);

private:
    QHash<QString, QJsonObject> _answers;  // code -> {"seconds_left", "payload"}
};
