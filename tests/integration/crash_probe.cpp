// Crashes on request and reports the crash on its next start, the way the guest screen
// does: the crash is captured by the program's own capture, the report goes through its
// own reporter, and the stack is resolved against this same executable.
//
//   crash_probe crash segv|abort|throw DUMP
//   crash_probe report DUMP DSN
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>
#include <cstdio>
#include <cstdlib>

#include "backend/crash/crash_reporter.h"
#include "common/test_support.h"
#include "shell/error_hooks.h"
#include "shell/native_crash.h"
#include "support/app_error.h"
#include "support/async/unhandled.h"
#include "support/di/registry.h"
#include "support/logging/logger.h"

namespace {

[[gnu::noinline]] void throwPastEveryHandler() {
    throw AppError(QStringLiteral("probe: nothing catches this"));
}

// Named so that the report can be checked for a frame of this program's own code.
[[gnu::noinline]] void crashProbeFaultInOwnCode(const QString& kind) {
    if (kind == u"segv") {
        volatile int* nowhere = nullptr;
        *nowhere = 1;
    } else if (kind == u"abort") {
        std::abort();
    } else if (kind == u"throw") {
        // An exception leaving a function that promised none ends in std::terminate.
        [&]() noexcept { throwPastEveryHandler(); }();
    }
}

int report(const QString& dump, const QString& dsn) {
    syncWait(registerLogger(false, std::nullopt, {}));
    di.registerLazySingleton<CrashReporter>([] { return std::make_shared<CrashReporter>(); });
    di.get<CrashReporter>()->init(dsn);
    syncWait(NativeCrash::reportPrevious(dump));
    QElapsedTimer waited;
    waited.start();
    while (di.get<CrashReporter>()->isSending() && waited.elapsed() < 10000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    return di.get<CrashReporter>()->isSending() ? 1 : 0;
}

}  // namespace

int main(int argc, char* argv[]) {
    QCoreApplication application(argc, argv);
    const QStringList args = application.arguments();
    if (args.size() == 4 && args[1] == u"crash") {
        NativeCrash::capture(args[3]);
        installErrorHooks();
        crashProbeFaultInOwnCode(args[2]);
        return 0;
    }
    if (args.size() == 4 && args[1] == u"report") return report(args[2], args[3]);
    std::fprintf(stderr, "usage: crash_probe crash segv|abort|throw DUMP | report DUMP DSN\n");
    return 2;
}
