#include "preview_clock.h"

void PreviewClock::advanceBy(qint64 ms) {
    _now += ms;
    // Qt stops the driver once nothing animates, and takes the time since its start as the
    // first step of the next animation: ticking a stopped driver would start it early and
    // hand that animation all the time moved on since.
    if (isRunning()) advance();
}

qint64 PreviewClock::elapsed() const {
    return isRunning() ? _now - _startedAt : 0;
}

void PreviewClock::start() {
    _startedAt = _now;
    QAnimationDriver::start();
}
