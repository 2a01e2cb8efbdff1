#pragma once

#include <memory>

#include "backend/api/failed_request_interceptor.h"
#include "support/async/async_primitives.h"
#include "support/http/http_client.h"

// On a 401, gets a new token and repeats the request once through a second client
// that has no refresh of its own. Failures are handled one at a time, so many
// concurrent 401s cost one token request.
class RefreshTokenInterceptor : public HttpInterceptor {
public:
    explicit RefreshTokenInterceptor(std::shared_ptr<HttpClient> repeatClient)
        : _repeatClient(std::move(repeatClient)) {}

    QCoro::Task<std::optional<HttpResponse>> onError(HttpError error) override;

private:
    QCoro::Task<std::optional<HttpResponse>> handle(HttpError error);
    QCoro::Task<std::optional<HttpResponse>> repeat(HttpRequest request,
                                                    std::optional<QString> authorization);

    std::shared_ptr<HttpClient> _repeatClient;
    FailedRequestInterceptor _reporter{FailedRequestInterceptor::BodySize::never,
                                       FailedRequestInterceptor::BodySize::always};
    AsyncMutex _queue;
};
