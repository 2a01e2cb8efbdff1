#pragma once

#include <QString>
#include <QStringList>
#include <chrono>
#include <optional>

enum class LogLevel { trace, debug, info, warning, error, fatal };

struct LogEvent {
    LogLevel level = LogLevel::info;
    QString message;
    std::optional<QString> error;  // the error object's text form
    std::chrono::system_clock::time_point time;
};

// What the in-memory stores keep of one text: a huge message (a whole answer body, a runaway
// loop) must not fill memory a thousand times over.
inline constexpr qsizetype maxKeptLogChars = 16 * 1024;
// The text cut to `maxKeptLogChars`, saying how much was left out, holding no spare room.
QString keptLogText(const QString& text);

// The lines the printer made for one event, and that event.
struct OutputEvent {
    QStringList lines;
    LogEvent origin;
};

// One line per event: "2024-05-06 14:03:07.512 [I] text", microseconds appended when not zero.
class SupportPrinter {
public:
    static QString label(LogLevel level);
    QStringList log(const LogEvent& event) const;
};
