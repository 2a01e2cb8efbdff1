#pragma once

#include "support/request/request_exception.h"

// Error answers: displayText from the body's "error" or "detail", key from "error_code".
class RequestExceptionMapper : public RequestExceptionMapperBase {
public:
    RequestException instanceException(const HttpResponse& response) const override;

    static std::optional<QString> apiErrorMessage(const QByteArray& body);
    static std::optional<QString> errorKey(const QByteArray& body);
};
