#pragma once

#include "support/http/http_client.h"

// Records each request as a breadcrumb for crash reports; changes nothing.
class CrashHttpIntegration : public HttpInterceptor {
public:
    QCoro::Task<void> onResponse(const HttpResponse& response) override;
    QCoro::Task<std::optional<HttpResponse>> onError(HttpError error) override;
};
