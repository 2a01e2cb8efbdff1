/*
 * Writes JSON with members in the order they were added, and reads whole values or the exact text
 * of one member. QJsonObject sorts its keys and does not keep the original spelling of numbers, so
 * OrderedJson and rawMember() work on bytes instead. rawMember() lets Qt validate the text, then
 * walks it with the skip functions, which rely on valid JSON and report no errors themselves.
 */
#include "json_text.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>

OrderedJson& OrderedJson::add(QStringView key, const QJsonValue& value) {
    return addRaw(key, JsonText::compact(value));
}

// json goes in as it is, so it must already be valid JSON text. A repeated key is not noticed and
// is written twice.
OrderedJson& OrderedJson::addRaw(QStringView key, const QByteArray& json) {
    if (!_members.isEmpty()) _members += ',';
    _members += JsonText::compact(key.toString()) + ':' + json;
    return *this;
}

namespace {

bool isSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

qsizetype skipSpace(const QByteArray& text, qsizetype i) {
    while (i < text.size() && isSpace(text[i])) ++i;
    return i;
}

// Just past the string that opens at i.
qsizetype skipString(const QByteArray& text, qsizetype i) {
    for (++i; i < text.size(); ++i) {
        if (text[i] == '\\')
            ++i;
        else if (text[i] == '"')
            return i + 1;
    }
    return text.size();
}

// Just past the value that starts at i; a scalar keeps its trailing spaces.
qsizetype skipValue(const QByteArray& text, qsizetype i) {
    int depth = 0;
    while (i < text.size()) {
        const char c = text[i];
        if (c == '"') {
            i = skipString(text, i);
            if (depth == 0) return i;
            continue;
        }
        if (c == '{' || c == '[') {
            ++depth;
        } else if (c == '}' || c == ']') {
            // At depth 0 this bracket belongs to the enclosing container and is left for the
            // caller: in {"a":1} the value ends before '}'.
            if (depth == 0) return i;
            if (--depth == 0) return i + 1;
        } else if (c == ',' && depth == 0) {
            return i;
        }
        ++i;
    }
    return i;
}

}  // namespace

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
    // The size check rejects empty text and "1,2", which is a valid array once wrapped but not a
    // single value.
    if (error.error != QJsonParseError::NoError || document.array().size() != 1)
        return std::nullopt;
    return document.array().first();
}

std::optional<QByteArray> rawMember(const QByteArray& objectText, QStringView key) {
    // Checked first, so the scan below can trust the shape of the text.
    if (!parseObject(objectText)) return std::nullopt;
    std::optional<QByteArray> found;
    // Steps past the opening brace, which the check above guarantees.
    qsizetype i = skipSpace(objectText, 0) + 1;
    while (true) {
        i = skipSpace(objectText, i);
        if (i >= objectText.size() || objectText[i] != '"') return found;
        const qsizetype keyEnd = skipString(objectText, i);
        const auto name = parseValue(objectText.mid(i, keyEnd - i));
        const qsizetype start = skipSpace(objectText, skipSpace(objectText, keyEnd) + 1);
        const qsizetype end = skipValue(objectText, start);
        // The scan goes on after a match, so the last of duplicate keys wins. For {"a": 1.0 ,
        // "b":2} and key a this keeps "1.0"; trimming removes the space before the comma.
        if (name && name->toString() == key) found = objectText.mid(start, end - start).trimmed();
        i = skipSpace(objectText, end);
        if (i >= objectText.size() || objectText[i] != ',') return found;
        ++i;
    }
}

QString timestamp(const QDateTime& time) {
    // A local 12:00 at UTC+3 is written with the time 09:00:00.000Z.
    return time.toUTC().toString(Qt::ISODateWithMs);
}

}  // namespace JsonText
