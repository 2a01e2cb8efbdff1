#pragma once

#include <QDateTime>
#include <QObject>
#include <QTimer>
#include <chrono>
#include <functional>
#include <optional>

// Whether the order on screen may be out of date: the live link has been down (no consumer,
// or the last ping validation failed) for longer than one validation period plus its
// timeout. The order stays visible; the views say it is being updated and show no amount
// to pay as current. The next accepted context ends it.
class StaleLinkGuard : public QObject {
    Q_OBJECT

public:
    using Clock = std::function<QDateTime()>;

    explicit StaleLinkGuard(std::chrono::milliseconds window, Clock clock = {});

    void markConsumerUp();
    void markConsumerDown();
    void markPingSucceeded();
    void markPingFailed();
    void markContextAccepted();

    bool isStale() const { return _stale; }
    // Decides again at the clock's time; a timer calls it while the link is down.
    void evaluate();

signals:
    void staleChanged();

private:
    void linkMayHaveChanged();

    std::chrono::milliseconds _window;
    Clock _clock;
    QTimer _timer;
    bool _consumer = false;
    bool _pingFailed = false;
    std::optional<QDateTime> _downSince;
    bool _stale = false;
};
