#pragma once

#include <QHash>
#include <QJsonObject>
#include <QString>

#include "stand_service.h"

// The payloads service under /payloads: connect codes to pairing payloads.
class PayloadsService : public StandService {
public:
    // The code every stand knows, for the built-in payload.
    static inline const QString fixedCode = QStringLiteral("123456");

    PayloadsService();

    HttpReply handle(const StandRequest& request) override;

    // Takes either the whole answer ({"seconds_left", "payload"}) or only its payload.
    // An empty code gets a new six-digit one; returns the code.
    QString addCode(QString code, const QJsonObject& payload);
    // Terminal "term-7" of "Демо-ресторан".
    static QJsonObject builtInPayload();

private:
    QHash<QString, QJsonObject> _answers;  // code -> {"seconds_left", "payload"}
};
