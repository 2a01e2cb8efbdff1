/*
 * Builds log lines, hands them to the Logger held in the registry, and turns exceptions into text.
 * logAt puts the caller in front and goes on to logMessage, the one function here that reaches the
 * Logger; the errorText overloads supply the error part of a line.
 */
#include "support/logging/log.h"

#include <cstdio>

#include "support/app_error.h"
#include "support/di/registry.h"
#include "support/logging/caller_name.h"
#include "support/logging/logger.h"

void logAt(LogLevel level, const QString& text, std::optional<QString> error,
           const SourceLocation& caller) {
    logMessage(level,
               QLatin1Char('[') + callerNameFromSignature(caller.function_name()) +
                   QStringLiteral("] ") + text,
               std::move(error));
}

void logMessage(LogLevel level, const QString& message, std::optional<QString> error) {
    try {
        di.get<Logger>()->log(level, message, std::move(error));
    } catch (...) {
        // No logger yet (very early start or a test without one): never fail the caller.
        std::fprintf(stderr, "%s\n", qUtf8Printable(message));
    }
}

QString errorText(const std::exception& error) {
    if (const auto* appError = dynamic_cast<const AppError*>(&error)) return appError->text();
    return QString::fromUtf8(error.what());
}

// Rethrows to get at the typed exception, since an exception_ptr can't be inspected directly. A
// null pointer and a thrown value that isn't a std::exception both end in "unknown error".
QString errorText(std::exception_ptr error) {
    try {
        if (error) std::rethrow_exception(error);
    } catch (const std::exception& caught) {
        return errorText(caught);
    } catch (...) {
    }
    return QStringLiteral("unknown error");
}
