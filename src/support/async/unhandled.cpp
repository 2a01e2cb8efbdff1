#include "unhandled.h"

#include <execinfo.h>

#include "di/registry.h"
#include "logging/log.h"
#include "logging/logger.h"

namespace {

std::function<void(const QString&)>& reporter() {
    static std::function<void(const QString&)> instance;
    return instance;
}

QString stackTrace() {
    void* frames[48];
    const int count = backtrace(frames, 48);
    char** symbols = backtrace_symbols(frames, count);
    QStringList lines;
    for (int i = 1; symbols && i < count; ++i) lines << QString::fromLocal8Bit(symbols[i]);
    free(symbols);
    return lines.join(QLatin1Char('\n'));
}

}  // namespace

void reportUnhandledError(const QString& error) {
    const QString message =
        QStringLiteral("Unhandled error: ") + error + QLatin1Char('\n') + stackTrace();
    try {
        di.get<Logger>()->log(LogLevel::error, message);
    } catch (const std::exception&) {
        std::fprintf(stderr, "%s\n", qUtf8Printable(message));
    }
    if (reporter()) reporter()(error);
}

void reportUnhandledError(std::exception_ptr error) {
    reportUnhandledError(errorText(error));
}

void setUnhandledErrorReporter(std::function<void(const QString&)> newReporter) {
    reporter() = std::move(newReporter);
}

void runDetached(QCoro::Task<void> task) {
    [](QCoro::Task<void> running) -> QCoro::Task<void> {
        try {
            co_await std::move(running);
        } catch (...) {
            reportUnhandledError(std::current_exception());
        }
    }(std::move(task));
}
