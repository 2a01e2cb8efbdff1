#include "backend/json/json_reader.h"

#include "backend/json/display_text.h"

#include <QJsonDocument>
#include <QRegularExpression>
#include <QTimeZone>
#include <cmath>

bool JsonReader::isAbsent(QLatin1String key) const {
    const QJsonValue found = _object.value(key);
    return found.isUndefined() || found.isNull();
}

QString JsonReader::path(QLatin1String key, qsizetype index) const {
    QString own = QString(key);
    if (index >= 0) own += QLatin1Char('[') + QString::number(index) + QLatin1Char(']');
    if (!_parent) return own;
    const QString parentPath = _parent->path(_key, _index);
    return parentPath.isEmpty() ? own : parentPath + QLatin1Char('.') + own;
}

void JsonReader::fail(QLatin1String key, const char* expected) const {
    throw JsonReadError(QStringLiteral("Wrong value at ") + path(key) +
                        QStringLiteral(": expected ") + QLatin1String(expected));
}

void JsonReader::failAt(QLatin1String key, qsizetype index, const char* expected) const {
    throw JsonReadError(QStringLiteral("Wrong value at ") + path(key, index) +
                        QStringLiteral(": expected ") + QLatin1String(expected));
}

QString JsonReader::text(QLatin1String key, const QString& absent) const {
    return optionalText(key).value_or(absent);
}

std::optional<QString> JsonReader::optionalText(QLatin1String key) const {
    const QJsonValue found = _object.value(key);
    if (found.isString()) return found.toString();
    if (found.isUndefined() || found.isNull()) return std::nullopt;
    fail(key, "a text");
}

QString JsonReader::displayText(QLatin1String key) const {
    return ::displayText(text(key));
}

std::optional<QString> JsonReader::optionalDisplayText(QLatin1String key) const {
    const std::optional<QString> found = optionalText(key);
    return found ? std::optional(::displayText(*found)) : std::nullopt;
}

QString JsonReader::lineText(QLatin1String key) const {
    return singleLineText(text(key));
}

std::optional<QString> JsonReader::optionalLineText(QLatin1String key) const {
    const std::optional<QString> found = optionalText(key);
    return found ? std::optional(singleLineText(*found)) : std::nullopt;
}

QStringList JsonReader::lineTexts(QLatin1String key) const {
    QStringList found = texts(key);
    for (QString& each : found) each = singleLineText(each);
    return found;
}

std::optional<bool> JsonReader::optionalBool(QLatin1String key) const {
    const QJsonValue found = _object.value(key);
    if (found.isBool()) return found.toBool();
    if (found.isUndefined() || found.isNull()) return std::nullopt;
    fail(key, "a boolean");
}

bool JsonReader::boolean(QLatin1String key, bool absent) const {
    return optionalBool(key).value_or(absent);
}

std::optional<qint64> JsonReader::optionalInteger(QLatin1String key) const {
    const QJsonValue found = _object.value(key);
    if (found.isUndefined() || found.isNull()) return std::nullopt;
    if (!found.isDouble()) fail(key, "a number");
    const qint64 exact = found.toInteger(std::numeric_limits<qint64>::min());
    if (exact != std::numeric_limits<qint64>::min()) return exact;
    const double value = std::trunc(found.toDouble());
    if (!std::isfinite(value) || value >= 9.2e18 || value <= -9.2e18)
        fail(key, "a number within 64 bits");
    return static_cast<qint64>(value);
}

qint64 JsonReader::integer(QLatin1String key, qint64 absent) const {
    return optionalInteger(key).value_or(absent);
}

double JsonReader::real(QLatin1String key, double absent) const {
    const QJsonValue found = _object.value(key);
    if (found.isDouble()) return found.toDouble();
    if (found.isUndefined() || found.isNull()) return absent;
    fail(key, "a number");
}

Decimal JsonReader::decimal(QLatin1String key) const {
    const QJsonValue found = _object.value(key);
    if (found.isDouble()) {
        const qint64 exact = found.toInteger(std::numeric_limits<qint64>::min());
        if (exact != std::numeric_limits<qint64>::min()) return Decimal::fromInteger(exact);
        if (auto value = Decimal::fromDouble(found.toDouble())) return *value;
        fail(key, "a finite number");
    }
    if (found.isString()) {
        if (auto value = Decimal::parse(found.toString())) return *value;
        fail(key, "a decimal number");
    }
    if (found.isUndefined() || found.isNull()) return {};
    fail(key, "a decimal number");
}

QStringList JsonReader::texts(QLatin1String key) const {
    QStringList result;
    const QJsonValue found = _object.value(key);
    if (found.isUndefined() || found.isNull()) return result;
    if (!found.isArray()) fail(key, "a list of texts");
    const QJsonArray array = found.toArray();
    result.reserve(array.size());
    for (qsizetype i = 0; i < array.size(); ++i) {
        const QJsonValue element = array.at(i);
        if (!element.isString()) failAt(key, i, "a text");
        result.append(element.toString());
    }
    return result;
}

std::optional<QDateTime> JsonReader::optionalDateTime(QLatin1String key) const {
    const std::optional<QString> found = optionalText(key);
    if (!found) return std::nullopt;
    if (auto parsed = parseDateTime(*found)) return parsed;
    fail(key, "an ISO 8601 date and time");
}

QString JsonReader::requiredText(QLatin1String key) const {
    const QJsonValue found = _object.value(key);
    if (!found.isString()) fail(key, "a text");
    return found.toString();
}

qint64 JsonReader::requiredInteger(QLatin1String key) const {
    if (auto value = optionalInteger(key)) return *value;
    fail(key, "a number");
}

QJsonObject JsonReader::requiredObject(QLatin1String key) const {
    const QJsonValue found = _object.value(key);
    if (!found.isObject()) fail(key, "an object");
    return found.toObject();
}

QJsonArray JsonReader::requiredArray(QLatin1String key) const {
    const QJsonValue found = _object.value(key);
    if (!found.isArray()) fail(key, "a list");
    return found.toArray();
}

QJsonObject JsonReader::parseObject(const QByteArray& bytes) {
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError)
        throw JsonReadError(QStringLiteral("Malformed JSON: ") + error.errorString() +
                            QStringLiteral(" at ") + QString::number(error.offset));
    if (!document.isObject()) throw JsonReadError(QStringLiteral("Malformed JSON: not an object"));
    return document.object();
}

std::optional<QDateTime> JsonReader::parseDateTime(const QString& text) {
    // Date, optional time with any number of fraction digits, optional Z or ±hh[:mm].
    static const QRegularExpression iso(QStringLiteral(
        R"(^(\d{4})-(\d{2})-(\d{2})(?:[T ](\d{2}):(\d{2})(?::(\d{2})(?:[.,](\d+))?)?(Z|[+-]\d{2}(?::?\d{2})?)?)?$)"));
    const QRegularExpressionMatch match = iso.match(text);
    if (!match.hasMatch()) return std::nullopt;
    const QDate date(match.captured(1).toInt(), match.captured(2).toInt(),
                     match.captured(3).toInt());
    const int milliseconds = match.captured(7).left(3).leftJustified(3, QLatin1Char('0')).toInt();
    const QTime time(match.captured(4).toInt(), match.captured(5).toInt(),
                     match.captured(6).toInt(), milliseconds);
    if (!date.isValid() || !time.isValid()) return std::nullopt;
    const QString zone = match.captured(8);
    if (zone.isEmpty()) return QDateTime(date, time, Qt::LocalTime);
    if (zone == QLatin1String("Z")) return QDateTime(date, time, QTimeZone::utc());
    const int sign = zone.startsWith(QLatin1Char('-')) ? -1 : 1;
    const QString digits = zone.mid(1).remove(QLatin1Char(':'));
    const int hours = digits.left(2).toInt(), minutes = digits.mid(2, 2).toInt();
    if (hours > 23 || minutes > 59) return std::nullopt;
    return QDateTime(date, time, QTimeZone(sign * (hours * 3600 + minutes * 60)));
}

namespace JsonWrite {

OrderedJson dateTime(const QDateTime& value) {
    return value.toString(Qt::ISODateWithMs);
}

OrderedJson texts(const QStringList& values) {
    OrderedJson array = OrderedJson::array();
    for (const QString& value : values) array.append(value);
    return array;
}

}  // namespace JsonWrite
