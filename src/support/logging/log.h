#pragma once

#include <QString>
#include <exception>
#include <optional>
#include "support/logging/source_location.h"

#include "support/logging/log_event.h"

// Every line names its caller, taken from the call site at compile time.
void logAt(LogLevel level, const QString& text, std::optional<QString> error,
           const SourceLocation& caller);

// A line without a caller part. Like every logging call it never throws.
void logMessage(LogLevel level, const QString& message,
                std::optional<QString> error = std::nullopt);

// The text form of an error object for the " ERROR: " part of a line.
QString errorText(const std::exception& error);
QString errorText(std::exception_ptr error);

inline void logT(const QString& text, SourceLocation caller = SourceLocation::current()) {
    logAt(LogLevel::trace, text, std::nullopt, caller);
}
inline void logD(const QString& text, SourceLocation caller = SourceLocation::current()) {
    logAt(LogLevel::debug, text, std::nullopt, caller);
}
inline void logI(const QString& text, SourceLocation caller = SourceLocation::current()) {
    logAt(LogLevel::info, text, std::nullopt, caller);
}
inline void logW(const QString& text, SourceLocation caller = SourceLocation::current()) {
    logAt(LogLevel::warning, text, std::nullopt, caller);
}
inline void logE(const QString& text, SourceLocation caller = SourceLocation::current()) {
    logAt(LogLevel::error, text, std::nullopt, caller);
}
inline void logE(const QString& text, const std::exception& error,
                 SourceLocation caller = SourceLocation::current()) {
    logAt(LogLevel::error, text, errorText(error), caller);
}
inline void logE(const QString& text, const QString& error,
                 SourceLocation caller = SourceLocation::current()) {
    logAt(LogLevel::error, text, error, caller);
}
