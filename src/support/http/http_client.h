#pragma once

#include <qcoro/qcorotask.h>
#include <QNetworkAccessManager>
#include <chrono>
#include <functional>
#include <memory>
#include <vector>

#include "support/http/http_types.h"

class HttpClient;

// Sees every request, answer and failure of a client, in chain order.
class HttpInterceptor {
public:
    virtual ~HttpInterceptor() = default;
    virtual QCoro::Task<void> onRequest(HttpRequest& request) {
        Q_UNUSED(request);
        co_return;
    }
    virtual QCoro::Task<void> onResponse(const HttpResponse& response) {
        Q_UNUSED(response);
        co_return;
    }
    // An answer resolves the failed call; none passes the failure on; throwing an
    // HttpError passes that failure on instead.
    virtual QCoro::Task<std::optional<HttpResponse>> onError(HttpError error) {
        Q_UNUSED(error);
        co_return std::nullopt;
    }
};

// Calls the hook on each outgoing request (headers such as Authorization).
class RequestConfigureInterceptor : public HttpInterceptor {
public:
    explicit RequestConfigureInterceptor(std::function<void(HttpRequest&)> configure)
        : _configure(std::move(configure)) {}
    QCoro::Task<void> onRequest(HttpRequest& request) override;

private:
    std::function<void(HttpRequest&)> _configure;
};

// An HTTP client with fixed time-outs and an interceptor chain.
class HttpClient {
public:
    struct Options {
        std::chrono::milliseconds timeout{30000};
        qint64 maxResponseBytes = 16 * 1024 * 1024;
        // Off: a redirect answer is the answer (a failure, as it is not 2xx).
        bool followRedirects = true;
    };

    explicit HttpClient(Options options);
    HttpClient() : HttpClient(Options{}) {}

    void addInterceptor(std::shared_ptr<HttpInterceptor> interceptor) {
        _interceptors.push_back(std::move(interceptor));
    }
    const Options& options() const { return _options; }

    // The answer for 2xx; throws HttpError for everything else.
    QCoro::Task<HttpResponse> send(HttpRequest request);

private:
    QCoro::Task<HttpResponse> perform(HttpRequest request);

    Options _options;
    std::unique_ptr<QNetworkAccessManager> _network;
    std::vector<std::shared_ptr<HttpInterceptor>> _interceptors;
};

// Builds the clients of the REST clients: time-outs, the configure hook, the request log.
struct HttpClientBuilder {
    enum class LogType { none = 1, compact = 2 };

    static std::shared_ptr<HttpClient> instanceClient(
        std::function<void(HttpClient&)> configureClient,
        std::function<void(HttpRequest&)> configureRequest, LogType logType = LogType::compact,
        HttpClient::Options options = {});
};
