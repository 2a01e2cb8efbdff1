#pragma once

#include "support/http/http_client.h"

// Debug option: delay the answers of requests whose URL contains a text.
struct SlowRequestsOption {
    QString urlText;
    int delayMs = 0;
    bool isActive() const { return !urlText.isEmpty() && delayMs > 0; }

    static SlowRequestsOption& current();
};

// One line per request, answer and failure, under the tag "Request"; secrets masked,
// bodies cut to a readable length.
class CompactLogInterceptor : public HttpInterceptor {
public:
    QCoro::Task<void> onRequest(HttpRequest& request) override;
    QCoro::Task<void> onResponse(const HttpResponse& response) override;
    QCoro::Task<std::optional<HttpResponse>> onError(HttpError error) override;

    static QString bodyText(const QByteArray& body);
};
