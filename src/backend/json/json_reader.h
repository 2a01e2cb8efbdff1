#pragma once

#include <QDateTime>
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>

#include "backend/decimal.h"
#include "backend/json/ordered_json.h"
#include "support/app_error.h"

// Reading a record tree failed; the text names the key path ("order.orderItems[2].price").
class JsonReadError : public AppError {
public:
    using AppError::AppError;
};

// Typed access to one JSON object of a record tree. "Absent" is a missing key or null; of
// repeated keys the last counts. The key path is built only when reading fails.
//
// The tree is read with simdjson: a live context of hundreds of lines is decoded several times
// faster than through QJsonDocument, and records take their texts straight from it.
class JsonReader {
public:
    // The object's own copy: for records that arrive as a QJsonObject.
    explicit JsonReader(const QJsonObject& object);
    // Parses the whole tree from bytes; the root must be an object.
    static JsonReader parse(const QByteArray& bytes);
    // The room of the parsers this thread keeps for the next messages, in message bytes
    // (each holds about fourteen bytes for every one).
    static std::size_t keptParsersCapacity();

    JsonReader(const JsonReader&) = default;
    JsonReader& operator=(const JsonReader&) = default;
    ~JsonReader();

    QJsonValue value(QLatin1String key) const;  // converted; undefined when missing
    bool isAbsent(QLatin1String key) const;
    bool isNonEmptyObject(QLatin1String key) const;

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
        const std::optional<JsonReader> child = childObject(key);
        if (!child) return std::nullopt;
        return read(*child);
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
        forEachObject(key, [&](qsizetype count, const JsonReader& child) {
            if (result.isEmpty()) result.reserve(count);
            result.append(read(child));
        });
        return result;
    }

    [[noreturn]] void fail(QLatin1String key, const char* expected) const;
    [[noreturn]] void failAt(QLatin1String key, qsizetype index, const char* expected) const;

    // The tree as Qt's own JSON types, for callers that keep it as received.
    static QJsonObject parseObject(const QByteArray& bytes);
    static std::optional<QDateTime> parseDateTime(const QString& text);

    // One node of the parsed tree (a simdjson element), kept opaque so that only the reader
    // sees simdjson.
    struct Node {
        alignas(8) unsigned char bytes[16];
    };
    class Tree;

private:
    JsonReader(Node node, const JsonReader* parent, QLatin1String key, qsizetype index = -1);
    QString path(QLatin1String key, qsizetype index = -1) const;
    std::optional<JsonReader> childObject(QLatin1String key) const;
    void forEachObject(QLatin1String key,
                       const std::function<void(qsizetype, const JsonReader&)>& each) const;

    Node _node;
    std::shared_ptr<const Tree> _tree;  // only the root holds it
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
