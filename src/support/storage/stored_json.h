#pragma once

#include <QJsonDocument>
#include <QJsonObject>
#include <QString>
#include <exception>
#include <optional>
#include "support/logging/source_location.h"

#include "support/logging/log.h"
#include "support/storage/tools_storage.h"

// Reads the JSON record a service keeps under `key`. A stored text that cannot be
// decoded must not keep the screen from starting: it is logged, removed, and the
// service goes on as if nothing were stored.
template <class Decode>
auto readStoredJson(ToolsStorage& storage, const QString& key, Decode decode,
                    SourceLocation caller = SourceLocation::current())
    -> std::optional<decltype(decode(QJsonObject()))> {
    const std::optional<QString> text = storage.getStringNullable(key);
    if (!text) return std::nullopt;
    QString failure;
    try {
        QJsonParseError parseError;
        const QJsonDocument document = QJsonDocument::fromJson(text->toUtf8(), &parseError);
        if (parseError.error != QJsonParseError::NoError)
            failure = parseError.errorString();
        else if (!document.isObject())
            failure = QStringLiteral("not a JSON object");
        else
            return decode(document.object());
    } catch (const std::exception& error) {
        failure = errorText(error);
    }
    if (ToolsStorage::isSecretKey(key)) {
        storage.discardUnreadableSecret(key, failure);
        return std::nullopt;
    }
    logAt(LogLevel::error,
          QStringLiteral("Stored value of ") + key + QStringLiteral(" is unreadable, removed"),
          failure, caller);
    storage.remove(key);
    return std::nullopt;
}

// Writes the record, or removes the key when there is none.
inline void writeStoredJson(ToolsStorage& storage, const QString& key,
                            const std::optional<QJsonObject>& record) {
    if (record)
        storage.putString(key,
                          QString::fromUtf8(QJsonDocument(*record).toJson(QJsonDocument::Compact)));
    else
        storage.remove(key);
}

// A record in its own JSON text (keys in their written order).
template <class Record>
requires requires(const Record& record) {
    record.jsonText();
}
void writeStoredJson(ToolsStorage& storage, const QString& key,
                     const std::optional<Record>& record) {
    if (record)
        storage.putString(key, record->jsonText());
    else
        storage.remove(key);
}
