#pragma once

#include <QString>
#include <exception>
#include <optional>
#include <source_location>

#include "log_event.h"

// Every line names its caller, taken from the call site at compile time.
void logAt(LogLevel level, const QString& text, std::optional<QString> error,
           const std::source_location& caller);

// The text form of an error object for the " ERROR: " part of a line.
QString errorText(const std::exception& error);
QString errorText(std::exception_ptr error);

inline void logT(const QString& text,
                 std::source_location caller = std::source_location::current()) {
    logAt(LogLevel::trace, text, std::nullopt, caller);
}
inline void logD(const QString& text,
                 std::source_location caller = std::source_location::current()) {
    logAt(LogLevel::debug, text, std::nullopt, caller);
}
inline void logI(const QString& text,
                 std::source_location caller = std::source_location::current()) {
    logAt(LogLevel::info, text, std::nullopt, caller);
}
inline void logW(const QString& text,
                 std::source_location caller = std::source_location::current()) {
    logAt(LogLevel::warning, text, std::nullopt, caller);
}
inline void logE(const QString& text,
                 std::source_location caller = std::source_location::current()) {
    logAt(LogLevel::error, text, std::nullopt, caller);
}
inline void logE(const QString& text, const std::exception& error,
                 std::source_location caller = std::source_location::current()) {
    logAt(LogLevel::error, text, errorText(error), caller);
}
inline void logE(const QString& text, const QString& error,
                 std::source_location caller = std::source_location::current()) {
    logAt(LogLevel::error, text, error, caller);
}
