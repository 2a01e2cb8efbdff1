/*
 * Turns an event into its printed line and bounds texts for long storage: the printer joins time,
 * level label, message and error into a single string, and keptLogText cuts such a string to a
 * fixed length.
 */
#include "support/logging/log_event.h"

#include <QDateTime>

QString SupportPrinter::label(LogLevel level) {
    switch (level) {
        case LogLevel::trace:
            return QStringLiteral("[T]");
        case LogLevel::debug:
            return QStringLiteral("[D]");
        case LogLevel::info:
            return QStringLiteral("[I]");
        case LogLevel::warning:
            return QStringLiteral("[W]");
        case LogLevel::error:
            return QStringLiteral("[E]");
        case LogLevel::fatal:
            return QStringLiteral("[FATAL]");
    }
    return {};
}

QStringList SupportPrinter::log(const LogEvent& event) const {
    using namespace std::chrono;
    const auto sinceEpoch = duration_cast<microseconds>(event.time.time_since_epoch()).count();
    // The date format stops at milliseconds, so the rest is split off: a count ending in 512345
    // prints "512" through zzz and then 345. The padding keeps the digits in place, as 7
    // microseconds must read "007".
    const qint64 msecs = sinceEpoch / 1000;
    const int micros = static_cast<int>(sinceEpoch % 1000);
    QString line =
        QDateTime::fromMSecsSinceEpoch(msecs).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"));
    if (micros != 0) line += QStringLiteral("%1").arg(micros, 3, 10, QLatin1Char('0'));
    line += QLatin1Char(' ') + label(event.level) + QLatin1Char(' ') + event.message;
    if (event.error) line += QStringLiteral("  ERROR: ") + *event.error;
    return {line};
}

QString keptLogText(const QString& text) {
    // 20000 characters become the first 16384 plus "… [+3616]", so a cut text ends slightly above
    // the limit.
    QString kept = text.size() <= maxKeptLogChars
                       ? text
                       : text.left(maxKeptLogChars) +
                             QStringLiteral("… [+%1]").arg(text.size() - maxKeptLogChars);
    // Texts built by appending have room past their end: kept for long, they hold only what
    // they say, so the stores' budgets are the memory they take.
    kept.squeeze();
    return kept;
}
