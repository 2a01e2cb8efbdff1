#pragma once

#include <QDateTime>
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QStringList>
#include <optional>

#include "backend/decimal.h"
#include "backend/json/ordered_json.h"
#include "support/app_error.h"

// Reading a record tree failed; the text names the key path ("order.orderItems[2].price").
class JsonReadError : public AppError {
public:
    using AppError::AppError;
};

// Typed access to one JSON object of a record tree. "Absent" is a missing key or null.
// The key path is built only when reading fails.
class JsonReader {
public:
    explicit JsonReader(const QJsonObject& object) : _object(object) {}

    QJsonValue value(QLatin1String key) const { return _object.value(key); }
    bool isAbsent(QLatin1String key) const;

    // Optional fields: absent gives the default or none; a wrong type fails.
    QString text(QLatin1String key, const QString& absent = {}) const;
    std::optional<QString> optionalText(QLatin1String key) const;
    std::optional<bool> optionalBool(QLatin1String key) const;
    bool boolean(QLatin1String key, bool absent = false) const;
    qint64 integer(QLatin1String key, qint64 absent = 0) const;  // truncated toward zero
    std::optional<qint64> optionalInteger(QLatin1String key) const;
    double real(QLatin1String key, double absent = 0.0) const;
    Decimal decimal(QLatin1String key) const;  // number or decimal text; absent gives 0
    QStringList texts(QLatin1String key) const;
    // Texts a guest sees, cleaned as they are read (json/display_text.h).
    QString displayText(QLatin1String key) const;
    std::optional<QString> optionalDisplayText(QLatin1String key) const;
    // Names, numbers and tags, drawn on one line.
    QString lineText(QLatin1String key) const;
    std::optional<QString> optionalLineText(QLatin1String key) const;
    QStringList lineTexts(QLatin1String key) const;
    // ISO 8601; no zone means local time.
    std::optional<QDateTime> optionalDateTime(QLatin1String key) const;

    // Required fields: absent or a wrong type fails.
    QString requiredText(QLatin1String key) const;
    qint64 requiredInteger(QLatin1String key) const;
    QJsonObject requiredObject(QLatin1String key) const;
    QJsonArray requiredArray(QLatin1String key) const;

    // Nested records.
    template <class Read>
    auto object(QLatin1String key, Read read) const
        -> std::optional<decltype(read(std::declval<JsonReader&>()))> {
        const QJsonValue found = _object.value(key);
        if (found.isUndefined() || found.isNull()) return std::nullopt;
        if (!found.isObject()) fail(key, "an object");
        const QJsonObject child = found.toObject();
        JsonReader reader(child, this, key);
        return read(reader);
    }
    template <class Read>
    auto required(QLatin1String key, Read read) const {
        auto result = object(key, read);
        if (!result) fail(key, "an object");
        return std::move(*result);
    }
    template <class Read>
    auto list(QLatin1String key, Read read) const
        -> QList<decltype(read(std::declval<JsonReader&>()))> {
        QList<decltype(read(std::declval<JsonReader&>()))> result;
        const QJsonValue found = _object.value(key);
        if (found.isUndefined() || found.isNull()) return result;
        if (!found.isArray()) fail(key, "a list");
        const QJsonArray array = found.toArray();
        result.reserve(array.size());
        for (qsizetype i = 0; i < array.size(); ++i) {
            const QJsonValue element = array.at(i);
            if (!element.isObject()) failAt(key, i, "an object");
            const QJsonObject child = element.toObject();
            JsonReader reader(child, this, key, i);
            result.append(read(reader));
        }
        return result;
    }

    [[noreturn]] void fail(QLatin1String key, const char* expected) const;
    [[noreturn]] void failAt(QLatin1String key, qsizetype index, const char* expected) const;

    // Parses the whole tree from bytes; the root must be an object.
    static QJsonObject parseObject(const QByteArray& bytes);
    static std::optional<QDateTime> parseDateTime(const QString& text);

private:
    JsonReader(const QJsonObject& object, const JsonReader* parent, QLatin1String key,
               qsizetype index = -1)
        : _object(object), _parent(parent), _key(key), _index(index) {}
    QString path(QLatin1String key, qsizetype index = -1) const;

    const QJsonObject& _object;
    const JsonReader* _parent = nullptr;
    QLatin1String _key;
    qsizetype _index = -1;
};

// Writing helpers shared by the records.
namespace JsonWrite {
inline OrderedJson decimal(const Decimal& value) {
    return value.toString();
}
OrderedJson dateTime(const QDateTime& value);
OrderedJson texts(const QStringList& values);
template <class Record>
OrderedJson list(const QList<Record>& records) {
    OrderedJson array = OrderedJson::array();
    for (const auto& record : records) array.append(record.toJson());
    return array;
}
}  // namespace JsonWrite
