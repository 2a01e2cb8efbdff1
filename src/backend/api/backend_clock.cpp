/*
 * Estimates how far the local clock is from the back end's. The interceptor hands over the Date
 * header of an answer, also when the answer came with an error. addDateHeader turns it into an
 * offset sample, keeps a short window of samples and takes their median as the offset that now()
 * adds. A header that does not parse leaves the state as it was.
 */
#include "backend/api/backend_clock.h"

#include <QLocale>
#include <QTimeZone>
#include <algorithm>
#include <cstdlib>
#include <vector>

#include "support/logging/log.h"

BackendClock::BackendClock() : BackendClock([] { return QDateTime::currentDateTimeUtc(); }) {}

BackendClock::BackendClock(Clock localNow) : _localNow(std::move(localNow)) {}

std::optional<QDateTime> BackendClock::parseHttpDate(const QByteArray& value) {
    const QString text = QString::fromLatin1(value).trimmed();
    // IMF-fixdate only: the obsolete forms are not sent by any server we talk to.
    if (!text.endsWith(QLatin1String(" GMT"))) return std::nullopt;
    // Day and month names are English whatever the locale.
    QDateTime time =
        QLocale::c().toDateTime(text.chopped(4), QStringLiteral("ddd, dd MMM yyyy HH:mm:ss"));
    if (!time.isValid()) return std::nullopt;
    // The text was parsed without its zone, so the time came out as local; this relabels the same
    // clock reading as UTC instead of converting it.
    time.setTimeZone(QTimeZone::utc());
    return time;
}

void BackendClock::addDateHeader(const QByteArray& value) {
    const std::optional<QDateTime> date = parseHttpDate(value);
    if (!date) return;
    // The header has whole seconds: the back end's time lies within the second it names.
    const qint64 sample = _localNow().msecsTo(*date) + 500;
    // Negative when the local clock is ahead: local 14:00:10.0 against a header of 14:00:00 gives
    // -10000 + 500 = -9500 ms.
    _samples.push_back(sample);
    if (int(_samples.size()) > keptSamples) _samples.pop_front();
    std::vector<qint64> sorted(_samples.begin(), _samples.end());
    std::sort(sorted.begin(), sorted.end());
    // With an even count this is the upper middle: 100 and 900 give 900, and a late 5000 after
    // them still gives 900.
    _offsetMs = sorted[sorted.size() / 2];
    // Counts the raw sample, not the median, so one outlier among good samples raises the count
    // while the offset and the log stay put.
    if (std::abs(sample) > reportedOffsetMs) ++_farSamples;

    const bool isFar = std::abs(_offsetMs) > reportedOffsetMs;
    if (isFar == _isFar) return;
    _isFar = isFar;
    if (isFar)
        logW(QStringLiteral("Часы экрана расходятся с сервером offsetMs[") +
             QString::number(_offsetMs) +
             QStringLiteral("]: время контекстов сверяется с часами сервера"));
    else
        logI(QStringLiteral("Часы экрана снова совпадают с сервером offsetMs[") +
             QString::number(_offsetMs) + QLatin1Char(']'));
}

void BackendClockInterceptor::take(const HttpResponse& response) {
    if (const auto date = response.header("Date")) _clock->addDateHeader(*date);
}

QCoro::Task<void> BackendClockInterceptor::onResponse(const HttpResponse& response) {
    take(response);
    co_return;
}

QCoro::Task<std::optional<HttpResponse>> BackendClockInterceptor::onError(HttpError error) {
    if (error.response()) take(*error.response());
    co_return std::nullopt;
}
