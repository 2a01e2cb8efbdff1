/*
 * Sends the program's calls for sign-in, pairing payloads, and terminals with their tasks. Each
 * call builds its address from the base URL, sends the request through the client made in the
 * constructor and decodes the JSON body into a record. The sign-in client adds no token, while the
 * other two come from clientWithRefresh, which sets the bearer token and answers a 401 by
 * repeating with a new one. Failures to send or decode are not caught here and reach the awaiting
 * caller.
 */
#include "backend/api/rest_clients.h"

#include "backend/api/refresh_token_interceptor.h"
#include "backend/api/session_tokens.h"
#include "backend/crash/crash_http_integration.h"
#include "support/config.h"
#include "support/di/registry.h"
#include "support/http/compact_log_interceptor.h"

namespace {

using LogType = HttpClientBuilder::LogType;

template <class Record>
Record decode(const HttpResponse& response) {
    // A body the reader cannot accept throws a JsonReadError from here, so callers never get an
    // empty record in its place.
    return Record::fromJson(JsonReader::parse(response.body));
}

QByteArray json(const JsonSerializableModel& record) {
    return record.toJson().toJsonText();
}

// Token refresh placed by `addRefresh`; its repeat client never refreshes again.
std::shared_ptr<HttpClient> clientWithRefresh(HttpClient::Options options, bool refreshFirst) {
    auto repeatClient = HttpClientBuilder::instanceClient(
        [](HttpClient& client) { client.addInterceptor(std::make_shared<CrashHttpIntegration>()); },
        addBearerToken, LogType::compact, options);
    // Ownership runs one way: the outer client holds the interceptor, which holds the repeat
    // client. No shared_ptr cycle keeps them alive.
    auto refresh = std::make_shared<RefreshTokenInterceptor>(repeatClient);
    // This branch fixes the interceptor order by hand: refresh, token, log, crash integration. The
    // other one adds only refresh and the crash integration itself and leaves the placing of token
    // and log to HttpClientBuilder.
    if (refreshFirst) {
        auto client = std::make_shared<HttpClient>(options);
        client->addInterceptor(refresh);
        client->addInterceptor(std::make_shared<RequestConfigureInterceptor>(addBearerToken));
        client->addInterceptor(std::make_shared<CompactLogInterceptor>());
        client->addInterceptor(std::make_shared<CrashHttpIntegration>());
        return client;
    }
    return HttpClientBuilder::instanceClient(
        [refresh](HttpClient& client) {
            client.addInterceptor(refresh);
            client.addInterceptor(std::make_shared<CrashHttpIntegration>());
        },
        addBearerToken, LogType::compact, options);
}

}  // namespace

void addBearerToken(HttpRequest& request) {
    // Without a session store, or with no token in it, the request is left unchanged and the
    // server decides what to answer.
    if (!di.isRegistered<SessionTokens>()) return;
    if (const auto token = di.get<SessionTokens>()->accessToken())
        request.setHeader("Authorization", "Bearer " + token->toUtf8());
}

// The configurer is empty because the call that fetches a token cannot rely on having one. There
// is no refresh either: a 401 here speaks of the login sent, not of a stale token.
AuthRestClient::AuthRestClient(QUrl baseUrl, HttpClient::Options options)
    : _baseUrl(std::move(baseUrl)),
      _client(HttpClientBuilder::instanceClient(
          [](HttpClient& client) {
              client.addInterceptor(std::make_shared<CrashHttpIntegration>());
          },
          [](HttpRequest&) {}, LogType::compact, options)) {}

// Arguments come by value, here and in the other calls, so they live in the coroutine frame even
// if the caller's own strings are gone before the answer arrives.
QCoro::Task<AuthData> AuthRestClient::getToken(QString password, QString realm, QString username) {
    const QUrl url = joinUrl(_baseUrl, QStringLiteral("/realms/") + pathSegment(realm) +
                                           QStringLiteral("/protocol/openid-connect/token"));
    // Built before awaiting: g++ 12 cannot keep string literals inside a co_await.
    HttpRequest request =
        HttpRequest::form(QByteArrayLiteral("POST"), url,
                          {{QStringLiteral("grant_type"), QStringLiteral("password")},
                           {QStringLiteral("client_id"), QStringLiteral("services-cli")},
                           {QStringLiteral("username"), username},
                           {QStringLiteral("password"), password}});
    const HttpResponse response = co_await _client->send(std::move(request));
    co_return decode<AuthData>(response);
}

PayloadsRestClient::PayloadsRestClient(QUrl baseUrl, HttpClient::Options options)
    : _baseUrl(std::move(baseUrl)), _client(clientWithRefresh(options, true)) {}

QCoro::Task<RootPayload> PayloadsRestClient::getPayload(QString code) {
    // The same escaped segment serves the address and secretSegment, so the secret matches the
    // text that stands in the URL. It has to be set before send, when the interceptors get to see
    // the request.
    const QString segment = pathSegment(code);
    const QUrl url = joinUrl(_baseUrl, QStringLiteral("/api/v1/payload/") + segment);
    HttpRequest request{QByteArrayLiteral("GET"), url, {}, {}, HttpBodyKind::none, {}};
    // The code pairs a screen: it stays out of the logs and reports.
    request.secretSegment = segment;
    const HttpResponse response = co_await _client->send(std::move(request));
    co_return decode<RootPayload>(response);
}

TerminalsRestClient::TerminalsRestClient(QUrl baseUrl, HttpClient::Options options,
                                         std::shared_ptr<BackendClock> clock)
    : _baseUrl(std::move(baseUrl)), _client(clientWithRefresh(options, false)) {
    // Added once the client is built. Without a clock the client works the same and no Date
    // headers are sampled.
    if (clock) _client->addInterceptor(std::make_shared<BackendClockInterceptor>(std::move(clock)));
}

QCoro::Task<ConnectResponse> TerminalsRestClient::sendConnect(QString component, ConnectData data,
                                                              QString terminalId) {
    Q_UNUSED(component);  // the connect path always names this program's component
    // Looked up with no isRegistered check, so Config has to be in the registry by the time of the
    // first connect.
    const QString componentName = di.get<Config>()->componentName();
    const QUrl url =
        joinUrl(_baseUrl, QStringLiteral("/api/v1/terminals/") + pathSegment(terminalId) +
                              QStringLiteral("/components/") + pathSegment(componentName) +
                              QStringLiteral("/connect"));
    HttpRequest request = HttpRequest::json(QByteArrayLiteral("PUT"), url, json(data));
    const HttpResponse response = co_await _client->send(std::move(request));
    co_return decode<ConnectResponse>(response);
}

QCoro::Task<TaskResponse> TerminalsRestClient::sendTask(QString component, TaskData data,
                                                        QString terminalId) {
    // Uses the caller's component, unlike sendConnect, so a task can go to another component of
    // the terminal: terminal t1 and component menu give
    // /api/v1/terminals/t1/components/menu/tasks.
    const QUrl url =
        joinUrl(_baseUrl, QStringLiteral("/api/v1/terminals/") + pathSegment(terminalId) +
                              QStringLiteral("/components/") + pathSegment(component) +
                              QStringLiteral("/tasks"));
    HttpRequest request = HttpRequest::json(QByteArrayLiteral("POST"), url, json(data));
    const HttpResponse response = co_await _client->send(std::move(request));
    co_return decode<TaskResponse>(response);
}

// Reads the task's state once; waiting for a task to finish is left to the caller, who asks again
// with the same id.
QCoro::Task<TaskResponse> TerminalsRestClient::getTask(QString taskId) {
    const QUrl url = joinUrl(_baseUrl, QStringLiteral("/api/v1/tasks/") + pathSegment(taskId));
    HttpRequest request{QByteArrayLiteral("GET"), url, {}, {}, HttpBodyKind::none, {}};
    const HttpResponse response = co_await _client->send(std::move(request));
    co_return decode<TaskResponse>(response);
}

QCoro::Task<TaskResponse> TerminalsRestClient::completeTask(QString result, QString status,
                                                            QString taskId) {
    Q_UNUSED(result);  // completion always reports an empty result object
    // The address is the one getTask reads; only the method and the form body make it a
    // completion.
    const QUrl url = joinUrl(_baseUrl, QStringLiteral("/api/v1/tasks/") + pathSegment(taskId));
    // The status goes out as given, with no check against the known ones, so the caller must pass
    // a value the server accepts.
    HttpRequest request = HttpRequest::multipart(
        QByteArrayLiteral("PUT"), url,
        {{QStringLiteral("status"), status}, {QStringLiteral("result"), QStringLiteral("{}")}});
    const HttpResponse response = co_await _client->send(std::move(request));
    co_return decode<TaskResponse>(response);
}
