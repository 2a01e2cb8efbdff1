/*
 * Reads log lines into rows for the viewer and decides which of them to show. mapLog() splits a
 * line into time, level and message; for a request it goes on to readRequest(), which cuts out the
 * fields and tries to decode headers and body as JSON. LogFilter holds its tags and search text in
 * lower case, and visibleRows() applies them to give indexes into the caller's list.
 */
#include "diagnostics/log_items.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <algorithm>

namespace {

constexpr qsizetype shortLine = 58;
// A date and time with six fraction digits fills indexes 0 to 25; a space and "[" follow at 26 and
// 27, which puts the level at 28.
constexpr qsizetype levelPosition = 28;

LogItem::Tone toneOf(QChar level) {
    if (level == u'E') return LogItem::Tone::red;
    if (level == u'W') return LogItem::Tone::yellow;
    return LogItem::Tone::white;
}

// "name[value]" from `text`: the value up to the first "]" (the last one for the body).
QString partAfter(const QString& text, const QString& name, bool toLastBracket = false) {
    // For the name code and the text "code[200]", start is 0, valueStart 5 and end 8, which gives
    // "200". A missing name gives an empty string; a missing closing bracket gives all the text
    // that is left.
    const qsizetype start = text.indexOf(name + u'[');
    if (start < 0) return {};
    const qsizetype valueStart = start + name.size() + 1;
    const qsizetype end = toLastBracket ? text.lastIndexOf(u']') : text.indexOf(u']', valueStart);
    if (end < valueStart) return text.mid(valueStart).trimmed();
    return text.mid(valueStart, end - valueStart).trimmed();
}

void readRequest(LogItem& item) {
    const QString& text = item.displayText;
    const qsizetype open = text.indexOf(u'[');
    const qsizetype close = text.indexOf(u']');
    if (open < 0 || close < open) return;  // not a request line after all: empty fields
    // Starting three characters before the bracket keeps the arrow: in "Request => [u]" the
    // bracket is at 11, the cut runs from 8, and the url becomes "=> u".
    item.url = text.mid(std::max<qsizetype>(0, open - 3), close - std::max<qsizetype>(0, open - 3))
                   .remove(u'[');
    const QString rest = text.mid(close + 1).trimmed();
    item.code = partAfter(rest, QStringLiteral("code"));
    item.headers = partAfter(rest, QStringLiteral("headers"));
    // A JSON body can hold brackets of its own, so stopping at the first one would cut an array
    // short.
    item.data = partAfter(rest, QStringLiteral("data"), true);
    if (!item.data.isEmpty()) item.dataJson = decodeLoggedJson(item.data);
    if (!item.headers.isEmpty()) item.headersJson = decodeLoggedJson(item.headers);
}

std::optional<QJsonValue> parseJson(const QString& text) {
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError) return std::nullopt;
    if (document.isObject()) return QJsonValue(document.object());
    if (document.isArray()) return QJsonValue(document.array());
    return std::nullopt;
}

}  // namespace

bool LogItem::failed() const {
    bool isNumber = false;
    // An empty or non-numeric code leaves isNumber false, so a request with no status does not
    // count as failed.
    const int status = code.toInt(&isNumber);
    return isNumber && status >= 400 && status <= 599;
}

std::optional<QJsonValue> decodeLoggedJson(const QString& text) {
    if (auto json = parseJson(text)) return json;
    // {a: 1, b: x} becomes {"a": "1", "b": "x"}, so numbers come out as strings. A nested map such
    // as {a: {b: 1}} turns into {"a": "{"b": "1"}"}, which does not parse and gives nullopt.
    QString quoted = text;
    quoted.replace(QStringLiteral("{"), QStringLiteral("{\""))
        .replace(QStringLiteral("}"), QStringLiteral("\"}"))
        .replace(QStringLiteral(": "), QStringLiteral("\": \""))
        .replace(QStringLiteral(", "), QStringLiteral("\", \""));
    return parseJson(quoted);
}

LogItem mapLog(const QString& line, bool isOldSession) {
    // The fraction and the level are optional. The dot has to match line breaks so that a message
    // of several lines is captured whole.
    static const QRegularExpression format(
        QStringLiteral(
            R"(^(\d{4}-\d{2}-\d{2} \d{2}:\d{2}:\d{2}(?:\.\d+)?)(?: \[([A-Z])\])?\s*(.*)$)"),
        QRegularExpression::DotMatchesEverythingOption);
    LogItem item;
    item.rawText = line;
    item.isOldSession = isOldSession;
    const QRegularExpressionMatch match = format.match(line);
    QChar matchedLevel;
    if (match.hasMatch()) {
        // Characters 11 to 18 of the stamp are hours, minutes and seconds; the fraction is left
        // off.
        item.dateText = match.captured(1).mid(11, 8);
        item.displayText = match.captured(3);
        if (match.capturedLength(2) == 1) matchedLevel = match.captured(2).front();
    } else {
        item.displayText = line;
    }
    const bool isRequest = (item.displayText.startsWith(QStringLiteral("Request <=")) ||
                            item.displayText.startsWith(QStringLiteral("Request =>"))) &&
                           line.contains(QStringLiteral("data"));
    if (isRequest) {
        item.kind = LogItem::Kind::request;
        readRequest(item);
    }
    // A short line is marked E whatever level it states. The length test also keeps
    // line.at(levelPosition) in range, as 28 is below 58.
    if (line.size() < shortLine)
        item.logLevel = u'E';
    else
        // Lines stamped without microseconds have their level earlier than the fixed place.
        item.logLevel = matchedLevel.isNull() ? line.at(levelPosition) : matchedLevel;
    item.tone = toneOf(item.logLevel);
    return item;
}

LogItem titleItem(const QString& text) {
    LogItem item;
    item.kind = LogItem::Kind::title;
    item.displayText = text;
    item.logLevel = u'E';
    item.tone = LogItem::Tone::red;
    return item;
}

bool LogFilter::takeOut(const QString& tag) {
    const QString lower = tag.toLower();
    // The sum makes both removals run, where || would stop after the first. Tags are added only
    // when neither list holds them, so a tag is in one list at most.
    return _included.removeAll(lower) + _excluded.removeAll(lower) > 0;
}

void LogFilter::tap(const QString& tag) {
    if (!takeOut(tag)) _included.append(tag.toLower());
}

void LogFilter::longPress(const QString& tag) {
    if (!takeOut(tag)) _excluded.append(tag.toLower());
}

void LogFilter::includeUnlessExcluded(const QString& tag) {
    const QString lower = tag.toLower();
    if (!_excluded.contains(lower) && !_included.contains(lower)) _included.append(lower);
}

// With a and b included and c excluded, the text must contain a or b, must not contain c, and must
// contain the search text. An empty list or an empty search holds nothing back.
bool LogFilter::accepts(const LogItem& item) const {
    const QString text = item.displayText.toLower();
    const auto inText = [&](const QString& tag) { return text.contains(tag); };
    if (!_included.isEmpty() && std::none_of(_included.begin(), _included.end(), inText))
        return false;
    if (!_excluded.isEmpty() && std::any_of(_excluded.begin(), _excluded.end(), inText))
        return false;
    return _search.isEmpty() || text.contains(_search);
}

// The rows are positions in items, in ascending order, so they are valid only until that list
// changes.
std::vector<int> LogFilter::visibleRows(const std::vector<LogItem>& items) const {
    std::vector<int> rows;
    for (std::size_t index = 0; index < items.size(); ++index)
        if (accepts(items[index])) rows.push_back(static_cast<int>(index));
    return rows;
}
