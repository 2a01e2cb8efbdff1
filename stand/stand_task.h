#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QJsonValue>
#include <QString>
#include <optional>

// One task of the terminals service.
struct StandTask {
    QString id;
    QString terminalId;
    QString componentKey;
    qint64 relativeExpiration = 0;
    QString method;
    std::optional<QJsonValue> payload;
    int status = 0;  // 0 while open
    std::optional<QJsonValue> result;
    QDateTime updatedAt;
    QDateTime createdAt;

    // The task answer, members in the order clients are promised.
    QByteArray toJson() const;
};
