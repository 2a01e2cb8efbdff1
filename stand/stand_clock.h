#pragma once

#include <QByteArray>
#include <QDateTime>

// The stand's own time: the real clock moved by a shift a test sets, so that the screen's
// handling of a back end whose clock differs from its own can be seen.
namespace StandClock {

QDateTime now();
void setShiftSeconds(qint64 seconds);
// The time as an HTTP Date header value.
QByteArray httpDate();

}  // namespace StandClock
