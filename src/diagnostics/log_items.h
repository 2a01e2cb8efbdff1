#pragma once

#include <QJsonValue>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

// One row of the log viewer, read from a log line.
struct LogItem {
    enum class Kind { text, title, request };
    enum class Tone { white, yellow, red };

    Kind kind = Kind::text;
    QString rawText;
    QString dateText;
    QString displayText;
    QChar logLevel;
    Tone tone = Tone::white;
    bool isOldSession = false;
    bool expanded = false;

    // Requests only.
    QString url;
    QString code;
    QString headers;
    QString data;
    std::optional<QJsonValue> dataJson;
    std::optional<QJsonValue> headersJson;

    // A request answered 400–599.
    bool failed() const;
};

// Turns a log line into its item.
LogItem mapLog(const QString& line, bool isOldSession);
// A red heading row between the runs.
LogItem titleItem(const QString& text);
// JSON text, or the log's unquoted map form ({a: 1, b: x}) read as JSON.
std::optional<QJsonValue> decodeLoggedJson(const QString& text);

// Which items the viewer shows: tags to include and to exclude, and a search text.
class LogFilter {
public:
    const QStringList& included() const { return _included; }
    const QStringList& excluded() const { return _excluded; }
    // A tap: takes the tag out of whichever list holds it, else includes it.
    void tap(const QString& tag);
    // A long press: takes the tag out likewise, else excludes it.
    void longPress(const QString& tag);
    void includeUnlessExcluded(const QString& tag);
    void setSearch(const QString& text) { _search = text.toLower(); }
    const QString& search() const { return _search; }

    bool accepts(const LogItem& item) const;
    std::vector<int> visibleRows(const std::vector<LogItem>& items) const;

private:
    bool takeOut(const QString& tag);

    QStringList _included;
    QStringList _excluded;
    QString _search;
};
