/*
 * Carries a crash from one run to the next. capture has CrashCapture write a dump when the process
 * dies, and reportPrevious in a later run takes that file, logs it and hands it to the reporter.
 * Both have to be given the same path, which the shared default ensures.
 */
#include "shell/native_crash.h"

#include <QCoroFuture>
#include <QDir>
#include <QStandardPaths>
#include <QtConcurrent>

#include "backend/crash/crash_reporter.h"
#include "shell/platform/crash_capture.h"
#include "support/di/registry.h"
#include "support/logging/log.h"

QString NativeCrash::dumpPath() {
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation);
    // The folder is made ahead of time, because the crash handler opens the file but does not
    // create folders.
    QDir().mkpath(folder);
    return QDir(folder).filePath(QStringLiteral("crash.dump"));
}

void NativeCrash::capture(const QString& path) {
    CrashCapture::install(path);
}

QCoro::Task<void> NativeCrash::reportPrevious(QString path) {
    // The future is made before the co_await: g++ 12 destroys a lambda's captures twice
    // when the lambda is a temporary of the awaited expression.
    QFuture<std::optional<CrashCapture::Dump>> reading =
        QtConcurrent::run([path] { return CrashCapture::takeDump(path); });
    // The coroutine resumes on the thread that awaited, so the log and the registry are not used
    // from the worker.
    const std::optional<CrashCapture::Dump> dump = co_await reading;
    if (!dump) co_return;
    logE(QStringLiteral("Предыдущий запуск завершился аварийно: ") + dump->reason +
         QLatin1Char('\n') + dump->stackTrace);
    // takeDump has already removed the file, so without a reporter the log line above is all that
    // remains of the crash.
    if (!di.isRegistered<CrashReporter>()) co_return;
    CrashEvent event;
    event.exceptionType = QStringLiteral("NativeCrash");
    event.exceptionValue = dump->reason;
    event.mechanismType = QStringLiteral("signalhandler");
    event.handled = false;
    event.stackTrace = dump->stackTrace;
    di.get<CrashReporter>()->captureEvent(event);
}
