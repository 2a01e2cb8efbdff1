#pragma once

#include <qcoro/qcorotask.h>
#include <QUrl>
#include <memory>

#include "backend/api/backend_clock.h"
#include "backend/models/task_models.h"
#include "backend/models/terminal_models.h"
#include "support/http/http_client.h"

// OpenID Connect token endpoint.
class AuthRestClient {
public:
    explicit AuthRestClient(QUrl baseUrl, HttpClient::Options options = {});
    QCoro::Task<AuthData> getToken(QString password, QString realm, QString username);

private:
    QUrl _baseUrl;
    std::shared_ptr<HttpClient> _client;
};

// Pairing payloads by connect code.
class PayloadsRestClient {
public:
    explicit PayloadsRestClient(QUrl baseUrl, HttpClient::Options options = {});
    QCoro::Task<RootPayload> getPayload(QString code);

private:
    QUrl _baseUrl;
    std::shared_ptr<HttpClient> _client;
};

// Terminal registration and asynchronous tasks.
class TerminalsRestClient {
public:
    // `clock`, when given, learns the back end's time from every answer.
    explicit TerminalsRestClient(QUrl baseUrl, HttpClient::Options options = {},
                                 std::shared_ptr<BackendClock> clock = nullptr);
    QCoro::Task<ConnectResponse> sendConnect(QString component, ConnectData data,
                                             QString terminalId);
    QCoro::Task<TaskResponse> sendTask(QString component, TaskData data, QString terminalId);
    QCoro::Task<TaskResponse> getTask(QString taskId);
    QCoro::Task<TaskResponse> completeTask(QString result, QString status, QString taskId);

private:
    QUrl _baseUrl;
    std::shared_ptr<HttpClient> _client;
};

// Sets "Authorization: Bearer <token>" while the session holds an access token.
void addBearerToken(HttpRequest& request);
