#pragma once

#include <qcoro/qcorotask.h>
#include <QString>

// Crashes of the process itself: captured while they happen, reported at the next start.
namespace NativeCrash {

// Where a crash's dump goes: the program's own data folder.
QString dumpPath();
// Installs the capture for this run; main calls it before anything else can crash.
void capture(const QString& path = dumpPath());
// Sends the dump an earlier run left to the crash server, once, and logs it. The stack is
// resolved on a worker thread: the screen does not wait for it.
QCoro::Task<void> reportPrevious(QString path = dumpPath());

}  // namespace NativeCrash
