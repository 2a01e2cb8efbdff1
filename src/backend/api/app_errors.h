#pragma once

#include <optional>

#include "support/app_error.h"

// A JSON string literal: in double quotes, with escapes.
QString jsonStringLiteral(const QString& text);

// An API failure without details.
class ApiUnknownError : public AppError {
public:
    explicit ApiUnknownError(const QString& message)
        : AppError(QStringLiteral("Unknown error: ") + jsonStringLiteral(message)) {}
};

// A failed subscribe or task wait.
class FailedSubscribeError : public AppError {
public:
    explicit FailedSubscribeError(const std::optional<QString>& message = std::nullopt)
        : AppError(message ? QStringLiteral("FailedSubscribeError: ") + jsonStringLiteral(*message)
                           : QStringLiteral("FailedSubscribeError")) {}
};
