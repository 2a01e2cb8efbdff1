/*
 * Turns each response or error the interceptor is shown into one breadcrumb with method, shown URL
 * and status code, and lets the outcome pass on unchanged.
 */
#include "backend/crash/crash_http_integration.h"

#include "backend/crash/crash_reporter.h"
#include "support/di/registry.h"

namespace {

void record(const HttpRequest& request, int statusCode) {
    if (di.isRegistered<CrashReporter>())
        di.get<CrashReporter>()->addHttpBreadcrumb(QString::fromLatin1(request.method),
                                                   request.shownUrl(), statusCode);
}

}  // namespace

QCoro::Task<void> CrashHttpIntegration::onResponse(const HttpResponse& response) {
    record(response.request, response.statusCode);
    co_return;
}

QCoro::Task<std::optional<HttpResponse>> CrashHttpIntegration::onError(HttpError error) {
    // Status 0 marks a request that ended without any response.
    record(error.request(), error.response() ? error.response()->statusCode : 0);
    co_return std::nullopt;
}
