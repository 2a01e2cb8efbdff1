#pragma once

#include <QByteArray>
#include <QDateTime>
#include <deque>
#include <functional>
#include <memory>

#include "support/http/http_client.h"

// The back end's time as this screen sees it: the offset of its answers' Date headers from
// the local clock, the median of the last few so that one delayed answer does not move it.
// Live contexts are judged against it: a screen whose clock runs minutes behind would
// otherwise take every context for one from the future and freeze on an old order.
class BackendClock {
public:
    using Clock = std::function<QDateTime()>;
    static constexpr int keptSamples = 5;
    // Beyond this the offset is logged (once per crossing) and counted.
    static constexpr qint64 reportedOffsetMs = 30000;

    BackendClock();
    explicit BackendClock(Clock localNow);

    // An answer's Date header ("Wed, 16 Dec 2026 14:00:00 GMT"); anything else is ignored.
    void addDateHeader(const QByteArray& value);
    // Back-end time minus local time.
    qint64 offsetMs() const { return _offsetMs; }
    // The local time corrected by the offset.
    QDateTime now() const { return _localNow().addMSecs(_offsetMs); }
    // Answers whose offset was beyond `reportedOffsetMs`, since the start.
    int farSamples() const { return _farSamples; }

    static std::optional<QDateTime> parseHttpDate(const QByteArray& value);

private:
    Clock _localNow;
    std::deque<qint64> _samples;
    qint64 _offsetMs = 0;
    bool _isFar = false;
    int _farSamples = 0;
};

// Feeds a BackendClock from every answer of a client, failed ones included.
class BackendClockInterceptor : public HttpInterceptor {
public:
    explicit BackendClockInterceptor(std::shared_ptr<BackendClock> clock)
        : _clock(std::move(clock)) {}
    QCoro::Task<void> onResponse(const HttpResponse& response) override;
    QCoro::Task<std::optional<HttpResponse>> onError(HttpError error) override;

private:
    void take(const HttpResponse& response);
    std::shared_ptr<BackendClock> _clock;
};
