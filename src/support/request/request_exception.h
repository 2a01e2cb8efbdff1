#pragma once

#include <optional>

#include "support/app_error.h"
#include "support/http/http_types.h"

// An API failure: the server answered with an error status.
class RequestException : public AppError {
public:
    RequestException(HttpResponse response, QString displayText, std::optional<QString> key)
        : AppError(QStringLiteral("RequestException displayText[") + displayText +
                   QStringLiteral("] key[") + key.value_or(QStringLiteral("null")) +
                   QLatin1Char(']')),
          response(std::move(response)),
          displayText(std::move(displayText)),
          key(std::move(key)) {}

    HttpResponse response;
    QString displayText;
    std::optional<QString> key;
};

// A request whose caller stopped waiting (its progress overlay was cancelled).
class RequestSkipped : public AppError {
public:
    RequestSkipped() : AppError(QStringLiteral("Was Skip")) {}
};

// Turns an error answer into a RequestException.
class RequestExceptionMapperBase {
public:
    virtual ~RequestExceptionMapperBase() = default;
    virtual RequestException instanceException(const HttpResponse& response) const = 0;
};

// Outcome of one request: data on success, else exactly one of the error fields.
template <class T>
struct ResponseDetails {
    std::optional<T> data;
    std::exception_ptr networkError;
    std::exception_ptr unhandledError;
    std::optional<RequestException> apiException;
    bool isError = true;

    // The error to fail an awaiting caller with: API, network, unhandled.
    std::exception_ptr firstError() const {
        if (apiException) return std::make_exception_ptr(*apiException);
        if (networkError) return networkError;
        return unhandledError;
    }
};
