/*
 * Answers a 401 by getting a fresh access token and sending the request again. onError passes over
 * other errors, takes the queue and runs handle, which compares the token the request was sent
 * with to the one held now. If they differ, the request is simply repeated; if not, SessionTokens
 * is asked for a new token first. Only when that fails and the held token still has not changed is
 * the failure reported and no answer returned.
 */
#include "backend/api/refresh_token_interceptor.h"

#include "backend/api/session_tokens.h"
#include "backend/crash/crash_reporter.h"
#include "support/di/registry.h"
#include "support/logging/log.h"
#include "support/request/request_exception.h"

namespace {

std::optional<QString> currentAuthorization() {
    const auto token = di.get<SessionTokens>()->accessToken();
    if (!token) return std::nullopt;
    return QStringLiteral("Bearer ") + *token;
}

std::optional<QString> authorizationOf(const HttpRequest& request) {
    const auto header = request.header("Authorization");
    if (!header) return std::nullopt;
    return QString::fromUtf8(*header);
}

// A refused grant means the stored pair is no good any more.
bool refusesTheTokenPair(const std::exception_ptr& failure) {
    // These statuses count as a refusal of the grant. A 500 or a lost connection says nothing
    // about the stored pair, so it is kept then.
    const auto refused = [](int status) { return status == 422 || status == 401 || status == 404; };
    try {
        std::rethrow_exception(failure);
    } catch (const RequestException& api) {
        return refused(api.response.statusCode);
    } catch (const HttpError& http) {
        return http.kind() == HttpError::Kind::badResponse && http.response() &&
               refused(http.response()->statusCode);
    } catch (...) {
    }
    return false;
}

}  // namespace

QCoro::Task<std::optional<HttpResponse>> RefreshTokenInterceptor::onError(HttpError error) {
    if (!error.response() || error.response()->statusCode != 401) co_return std::nullopt;
    co_await _queue.lock();
    std::optional<HttpResponse> result;
    // The exception is carried out of the try block so that the queue is unlocked on both paths
    // before it goes on; a lock left held would stall every later 401.
    std::exception_ptr failure;
    try {
        result = co_await handle(error);
    } catch (...) {
        failure = std::current_exception();
    }
    _queue.unlock();
    if (failure) std::rethrow_exception(failure);
    co_return result;
}

QCoro::Task<std::optional<HttpResponse>> RefreshTokenInterceptor::handle(HttpError error) {
    // error is taken by value and lives in the coroutine frame, which keeps this reference good
    // across the awaits below.
    const HttpRequest& request = error.request();
    const QString url = request.shownUrl().toString();
    logD(QStringLiteral("[RefreshTokenInterceptor] on error ") + url);
    const std::optional<QString> current = currentAuthorization();
    // Say two requests sent with token A both get a 401: once the first one's turn has brought in
    // token B, the second finds A != B and repeats with B.
    if (current && authorizationOf(request) != current) {
        logI(QStringLiteral(
                 "[RefreshTokenInterceptor] Repeat request on error, because token changed ") +
             url);
        co_return co_await repeat(request, current);
    }
    // With no token pair held the password grant still works: it needs no stored token.
    logI(QStringLiteral("[RefreshTokenInterceptor] Try refresh token on error ") + url);
    std::optional<QString> token;
    // Kept for later because a catch handler may not contain a co_await, and the repeat below
    // needs one.
    std::exception_ptr refreshFailure;
    try {
        token = co_await di.get<SessionTokens>()->obtainNewAccessToken();
    } catch (...) {
        refreshFailure = std::current_exception();
    }
    if (token) {
        logI(QStringLiteral("[RefreshTokenInterceptor] Repeat request after refresh token ") + url);
        co_return co_await repeat(request, QStringLiteral("Bearer ") + *token);
    }
    logAt(LogLevel::debug, QStringLiteral("[RefreshTokenInterceptor] Failed refresh token"),
          errorText(refreshFailure), SourceLocation::current());
    // Read again because the held token may have changed while the refresh was awaited.
    const std::optional<QString> now = currentAuthorization();
    if (now && now != authorizationOf(request)) {
        logI(QStringLiteral("[RefreshTokenInterceptor] Repeat request on error after failed "
                            "refresh, because token "
                            "changed ") +
             url);
        co_return co_await repeat(request, now);
    }
    logI(QStringLiteral("[RefreshTokenInterceptor] Failed refresh token ") + url);
    // Rethrown only to learn its type: an HTTP failure reports the original 401, any other one
    // reports the refresh error itself.
    bool isHttpFailure = false;
    try {
        std::rethrow_exception(refreshFailure);
    } catch (const RequestException&) {
        isHttpFailure = true;
    } catch (const HttpError&) {
        isHttpFailure = true;
    } catch (...) {
    }
    if (isHttpFailure)
        _reporter.onError(error);
    else if (di.isRegistered<CrashReporter>())
        di.get<CrashReporter>()->captureException(QStringLiteral("RefreshTokenError"),
                                                  errorText(refreshFailure));
    if (refusesTheTokenPair(refreshFailure)) di.get<SessionTokens>()->clearTokenPair();
    co_return std::nullopt;
}

// Takes the request by value, so the new header goes into a copy. A failure of the repeat is not
// caught in handle and reaches the caller of onError in place of the first error.
QCoro::Task<std::optional<HttpResponse>> RefreshTokenInterceptor::repeat(
    HttpRequest request, std::optional<QString> authorization) {
    if (authorization) request.setHeader("Authorization", authorization->toUtf8());
    co_return co_await _repeatClient->send(request);
}
