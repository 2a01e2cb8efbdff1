#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>
#include <QStringView>
#include <optional>

// A JSON object written with its members in the order they were added; QJsonObject
// sorts its keys, and some answers promise an order.
class OrderedJson {
public:
    OrderedJson& add(QStringView key, const QJsonValue& value);
    // A member whose value is already JSON text.
    OrderedJson& addRaw(QStringView key, const QByteArray& json);
    QByteArray bytes() const { return '{' + _members + '}'; }

private:
    QByteArray _members;
};

namespace JsonText {

// Compact text of any value, scalars included.
QByteArray compact(const QJsonValue& value);
// "[a,b,...]" from items that are already JSON text.
QByteArray array(const QList<QByteArray>& items);
// None unless the text is one JSON object.
std::optional<QJsonObject> parseObject(const QByteArray& text);
// Any JSON text, scalars included; none when the text is not JSON.
std::optional<QJsonValue> parseValue(const QByteArray& text);
// A member of a JSON object text exactly as written (key order and number digits kept),
// the last one when the key repeats; none when absent or the text is not one object.
std::optional<QByteArray> rawMember(const QByteArray& objectText, QStringView key);
// ISO 8601 in UTC with milliseconds and "Z".
QString timestamp(const QDateTime& time);

}  // namespace JsonText
