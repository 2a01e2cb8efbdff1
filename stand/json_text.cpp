#include "json_text.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>

OrderedJson& OrderedJson::add(QStringView key, const QJsonValue& value) {
    return addRaw(key, JsonText::compact(value));
}

OrderedJson& OrderedJson::addRaw(QStringView key, const QByteArray& json) {
    if (!_members.isEmpty()) _members += ',';
    _members += JsonText::compact(key.toString()) + ':' + json;
    return *this;
}

namespace JsonText {

QByteArray compact(const QJsonValue& value) {
    if (value.isObject()) return QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact);
    if (value.isArray()) return QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact);
    // QJsonDocument only writes containers: write a one-item array and drop the brackets.
    const QByteArray wrapped = QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact);
    return wrapped.mid(1, wrapped.size() - 2);
}

QByteArray array(const QList<QByteArray>& items) {
    QByteArray text = "[";
    for (qsizetype i = 0; i < items.size(); ++i) {
        if (i > 0) text += ',';
        text += items[i];
    }
    return text + ']';
}

std::optional<QJsonObject> parseObject(const QByteArray& text) {
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(text, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject()) return std::nullopt;
    return document.object();
}

std::optional<QJsonValue> parseValue(const QByteArray& text) {
    // Same trick as in compact(): QJsonDocument only reads containers.
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson('[' + text + ']', &error);
    if (error.error != QJsonParseError::NoError || document.array().size() != 1)
        return std::nullopt;
    return document.array().first();
}

QString timestamp(const QDateTime& time) {
    return time.toUTC().toString(Qt::ISODateWithMs);
}

}  // namespace JsonText
