/*
 * Sends errors that no caller awaits to the log and then to a replaceable reporter. runDetached()
 * catches whatever escapes its task and hands it over as an exception pointer.
 */
#include "support/async/unhandled.h"

#include "support/app_error.h"
#include "support/logging/log.h"

namespace {

UnhandledErrorReporter& reporter() {
    static UnhandledErrorReporter instance;
    return instance;
}

}  // namespace

void reportUnhandledError(const QString& error, const QString& trace) {
    QString message = QStringLiteral("Unhandled error: ") + error;
    if (!trace.isEmpty()) message += QLatin1Char('\n') + trace;
    logMessage(LogLevel::error, message);
    // Until a reporter is set, the log line is the only output.
    if (reporter()) reporter()(error, trace);
}

// Rethrowing reveals the type behind the pointer; null and anything other than an AppError give an
// empty trace.
QString errorTrace(std::exception_ptr error) {
    try {
        if (error) std::rethrow_exception(error);
    } catch (const AppError& appError) {
        return appError.trace().text();
    } catch (...) {
    }
    return {};
}

void reportUnhandledError(std::exception_ptr error) {
    reportUnhandledError(errorText(error), errorTrace(error));
}

void setUnhandledErrorReporter(UnhandledErrorReporter newReporter) {
    reporter() = std::move(newReporter);
}

void runDetached(QCoro::Task<void> task) {
    // The task is a parameter and not a capture, so it lives in the coroutine frame after the
    // temporary lambda is gone.
    [](QCoro::Task<void> running) -> QCoro::Task<void> {
        try {
            co_await std::move(running);
        } catch (...) {
            reportUnhandledError(std::current_exception());
        }
    }(std::move(task));
}
