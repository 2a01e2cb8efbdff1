/*
 * Turns consumer, ping and context events into one stale flag for the order on screen. Each event
 * sets its flags, then linkMayHaveChanged() keeps the moment the link went down and evaluate()
 * compares its age with the window. The timer repeats evaluate() while the link is down, since
 * time alone can make the order stale.
 */
#include "link/stale_link_guard.h"

#include "link/service_app_context.h"
#include "support/di/registry.h"
#include "support/logging/log.h"

StaleLinkGuard::StaleLinkGuard(std::chrono::milliseconds window, Clock clock)
    : _window(window),
      _clock(clock ? std::move(clock) : [] { return QDateTime::currentDateTimeUtc(); }) {
    // Once a second is enough for a notice measured in tens of seconds.
    _timer.setInterval(std::chrono::seconds(1));
    connect(&_timer, &QTimer::timeout, this, &StaleLinkGuard::evaluate);
    // Down from the start until a consumer runs.
    _downSince = _clock();
    _timer.start();
}

void StaleLinkGuard::markConsumerUp() {
    _consumer = true;
    linkMayHaveChanged();
}

void StaleLinkGuard::markConsumerDown() {
    _consumer = false;
    linkMayHaveChanged();
}

void StaleLinkGuard::markPingSucceeded() {
    _pingFailed = false;
    linkMayHaveChanged();
}

void StaleLinkGuard::markPingFailed() {
    _pingFailed = true;
    linkMayHaveChanged();
}

void StaleLinkGuard::markContextAccepted() {
    // A context that arrived is proof of a working link, whatever the last ping said.
    _consumer = true;
    _pingFailed = false;
    linkMayHaveChanged();
}

void StaleLinkGuard::linkMayHaveChanged() {
    const bool down = !_consumer || _pingFailed;
    // The first moment is kept: a consumer lost at 10:00:00 and a ping failing at 10:00:20 still
    // count from 10:00:00.
    if (down && !_downSince) {
        _downSince = _clock();
        _timer.start();
    } else if (!down) {
        _downSince.reset();
        _timer.stop();
    }
    evaluate();
}

void StaleLinkGuard::evaluate() {
    // With no order there is nothing to be stale, so the flag also drops when the order goes.
    const bool orderShown = di.isRegistered<ServiceAppContext>() &&
                            di.get<ServiceAppContext>()->context() &&
                            di.get<ServiceAppContext>()->context()->order.has_value();
    // Strictly longer: with a 60 s window, 60000 ms is not yet stale and 60001 ms is.
    const bool stale =
        orderShown && _downSince && _downSince->msecsTo(_clock()) > qint64(_window.count());
    if (stale == _stale) return;
    _stale = stale;
    logI(stale ? QStringLiteral("Заказ на экране может быть устаревшим: связь потеряна с ") +
                     _downSince->toString(Qt::ISODateWithMs)
               : QStringLiteral("Заказ на экране снова актуален"));
    emit staleChanged();
}
