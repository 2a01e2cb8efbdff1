#pragma once

#include "support/http/http_types.h"

// Reports a failed request to the crash server, with bodies by size policy.
class FailedRequestInterceptor {
public:
    enum class BodySize { never, small, medium, always };

    FailedRequestInterceptor(BodySize requestBody, BodySize responseBody)
        : _requestBody(requestBody), _responseBody(responseBody) {}

    void onError(const HttpError& error) const;

    static bool fits(BodySize policy, qsizetype size);

private:
    BodySize _requestBody;
    BodySize _responseBody;
};
