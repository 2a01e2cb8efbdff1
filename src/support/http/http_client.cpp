/*
 * Sends HTTP requests through a chain of interceptors and turns every outcome into either a 2xx
 * answer or an HttpError. send() runs the chain around perform(), which does the network exchange
 * and sorts out the failures. Request hooks, answer hooks and error hooks all run in the order in
 * which interceptors were added. The loops stay open across suspensions, so add interceptors
 * before sending, and keep the client alive until its calls end.
 */
#include "support/http/http_client.h"

#include <QCoroNetworkReply>
#include <QNetworkReply>
#include <QPointer>

#include "support/http/compact_log_interceptor.h"

QCoro::Task<void> RequestConfigureInterceptor::onRequest(HttpRequest& request) {
    _configure(request);
    co_return;
}

HttpClient::HttpClient(Options options)
    : _options(options), _network(std::make_unique<QNetworkAccessManager>()) {}

// An exception from a request hook leaves at once, without reaching onError. An HttpError from an
// answer hook is treated like a failed exchange.
QCoro::Task<HttpResponse> HttpClient::send(HttpRequest request) {
    for (const auto& interceptor : _interceptors) co_await interceptor->onRequest(request);
    // Carries the failure out of the catch block, because C++ does not allow co_await inside a
    // handler.
    std::optional<HttpError> failure;
    try {
        HttpResponse response = co_await perform(request);
        for (const auto& interceptor : _interceptors) co_await interceptor->onResponse(response);
        co_return response;
    } catch (const HttpError& error) {
        failure = error;
    }
    for (const auto& interceptor : _interceptors) {
        std::optional<HttpResponse> resolved;
        std::optional<HttpError> replaced;
        try {
            resolved = co_await interceptor->onError(*failure);
        } catch (const HttpError& error) {
            replaced = error;
        }
        // The first interceptor to supply an answer ends the chain: later ones see neither the
        // failure nor this answer, and onResponse is not run for it.
        if (resolved) co_return *resolved;
        // The next interceptor gets the new failure in place of the old one, and the last one
        // standing is thrown.
        if (replaced) failure = replaced;
    }
    throw *failure;
}

namespace {

HttpError::Kind kindOf(QNetworkReply::NetworkError error) {
    switch (error) {
        // A transfer time-out can surface as a cancelled operation, so both count as a time-out.
        // The abort for an oversized answer never gets here, as perform() handles it first.
        case QNetworkReply::TimeoutError:
        case QNetworkReply::OperationCanceledError:
            return HttpError::Kind::receiveTimeout;
        case QNetworkReply::SslHandshakeFailedError:
            return HttpError::Kind::badCertificate;
        case QNetworkReply::UnknownNetworkError:
            return HttpError::Kind::unknown;
        default:
            return HttpError::Kind::connectionError;
    }
}

}  // namespace

// Takes the request by value, so its copy lives in the coroutine's frame across the wait.
QCoro::Task<HttpResponse> HttpClient::perform(HttpRequest request) {
    QNetworkRequest networkRequest(request.url);
    for (const auto& [name, value] : request.headers) networkRequest.setRawHeader(name, value);
    // Limits the time without any progress, not the whole transfer: a slow download that keeps
    // moving is not cut off.
    networkRequest.setTransferTimeout(static_cast<int>(_options.timeout.count()));
    // Qt 6 follows redirects by itself, so a policy is needed only to turn that off; a 302 then
    // ends as badResponse.
    if (!_options.followRedirects)
        networkRequest.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                                    QNetworkRequest::ManualRedirectPolicy);
    QNetworkReply* reply =
        _network->sendCustomRequest(networkRequest, request.method, request.body);
    // Deleted when this call ends, whatever happens to its caller.
    std::unique_ptr<QNetworkReply, void (*)(QNetworkReply*)> owner(
        reply, [](QNetworkReply* r) { r->deleteLater(); });
    // Set before abort(), which finishes the reply and may resume the code below at once. It also
    // keeps abort() from being called twice. With the default limit of 16777216 bytes, one byte
    // more triggers it.
    bool tooLarge = false;
    QObject::connect(reply, &QNetworkReply::downloadProgress, reply,
                     [&, reply](qint64 received, qint64) {
                         if (received > _options.maxResponseBytes && !tooLarge) {
                             tooLarge = true;
                             reply->abort();
                         }
                     });
    co_await reply;

    HttpResponse response;
    response.request = request;
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    // 0 stands for no status line at all, as when the connection was refused.
    response.statusCode = status.isValid() ? status.toInt() : 0;
    for (const auto& [name, value] : reply->rawHeaderPairs())
        response.headers.append({name, value});
    if (!tooLarge) response.body = reply->readAll();

    if (tooLarge)
        throw HttpError(
            HttpError::Kind::connectionError, request,
            QStringLiteral("Answer larger than %1 bytes").arg(_options.maxResponseBytes));
    // The status is checked before the reply's own error, since Qt reports a 404 as an error too.
    // This way it becomes badResponse with its headers and body kept for the caller.
    const bool answered = response.statusCode > 0;
    if (answered && (response.statusCode < 200 || response.statusCode >= 300))
        throw HttpError(HttpError::Kind::badResponse, request,
                        QStringLiteral("Status code %1").arg(response.statusCode), response);
    if (reply->error() != QNetworkReply::NoError || !answered)
        // Includes an answer cut short: its status line arrived, its body did not.
        throw HttpError(kindOf(reply->error()), request, request.redactUrl(reply->errorString()));
    co_return response;
}

// The configure hook comes first, so the log shows the headers it sets; interceptors added by
// configureClient run after the logger. configureClient may be empty, but configureRequest is
// called on every request and must be set.
std::shared_ptr<HttpClient> HttpClientBuilder::instanceClient(
    std::function<void(HttpClient&)> configureClient,
    std::function<void(HttpRequest&)> configureRequest, LogType logType,
    HttpClient::Options options) {
    auto client = std::make_shared<HttpClient>(options);
    client->addInterceptor(
        std::make_shared<RequestConfigureInterceptor>(std::move(configureRequest)));
    if (logType == LogType::compact)
        client->addInterceptor(std::make_shared<CompactLogInterceptor>());
    if (configureClient) configureClient(*client);
    return client;
}
