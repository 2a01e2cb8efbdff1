/*
 * Moves the real UTC clock by an atomic shift in whole seconds, 0 until set.
 */
#include "stand_clock.h"

#include <QLocale>
#include <atomic>

namespace {

std::atomic<qint64> shift{0};

}  // namespace

namespace StandClock {

QDateTime now() {
    return QDateTime::currentDateTimeUtc().addSecs(shift.load());
}

void setShiftSeconds(qint64 seconds) {
    shift.store(seconds);
}

QByteArray httpDate() {
    // The C locale keeps day and month names English.
    return QLocale::c().toString(now(), u"ddd, dd MMM yyyy HH:mm:ss").toLatin1() + " GMT";
}

}  // namespace StandClock
