/*
 * Turns a failed request into a crash event and hands it to the registered CrashReporter; without
 * one nothing happens. An error with no answer is reported as a plain exception, while one with an
 * answer gets an event built from the request, the answer and the fields of its JSON body. Bodies
 * are attached only when fits() allows their size under the policies given at construction.
 */
#include "backend/api/failed_request_interceptor.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QUrlQuery>

#include "backend/crash/crash_reporter.h"
#include "support/di/registry.h"
#include "support/secret_mask.h"

bool FailedRequestInterceptor::fits(BodySize policy, qsizetype size) {
    // The limits are inclusive and count the raw bytes of the body, before decoding and masking:
    // 4000 bytes still fit small, 4001 need medium.
    switch (policy) {
        case BodySize::never:
            return false;
        case BodySize::small:
            return size <= 4000;
        case BodySize::medium:
            return size <= 10000;
        case BodySize::always:
            return true;
    }
    // Reached only by a value outside the enumerators, since each of them returns above.
    return false;
}

void FailedRequestInterceptor::onError(const HttpError& error) const {
    if (!di.isRegistered<CrashReporter>()) return;
    auto reporter = di.get<CrashReporter>();
    const auto& response = error.response();
    if (!response) {
        reporter->captureException(QStringLiteral("HttpError"), error.text());
        return;
    }
    const HttpRequest& request = error.request();
    const QUrl url = request.shownUrl();
    CrashEvent event;
    event.exceptionType = QStringLiteral("HttpError");
    event.exceptionValue = QStringLiteral("Failed ") + QString::fromLatin1(request.method) +
                           QLatin1Char(' ') + url.toString() + QStringLiteral(",  status code: ") +
                           QString::number(response->statusCode);
    event.mechanismType = QStringLiteral("HttpClientError");
    event.mechanismDescription = error.message();

    QJsonObject headers;
    for (const auto& [name, value] : request.headers) {
        const QString key = QString::fromLatin1(name);
        headers.insert(key, SecretMask::maskHeader(key, QString::fromUtf8(value)));
    }
    // The query is cut from the address because it has an entry of its own below.
    QJsonObject requestJson{{"url", url.toString(QUrl::RemoveQuery)},
                            {"method", QString::fromLatin1(request.method)},
                            {"headers", headers}};
    if (request.url.hasQuery()) requestJson.insert("query_string", request.url.query());
    if (!request.body.isEmpty() && fits(_requestBody, request.body.size()))
        requestJson.insert("data", SecretMask::maskText(QString::fromUtf8(request.body)));
    event.request = requestJson;

    QJsonObject responseJson{{"status_code", response->statusCode}};
    if (fits(_responseBody, response->body.size()))
        responseJson.insert("data", SecretMask::maskText(QString::fromUtf8(response->body)));
    // A missing header becomes an empty text, which does not parse as a number, so body_size is
    // left out rather than reported as 0.
    bool lengthOk = false;
    const qint64 length =
        response->header("content-length").value_or(QByteArray()).toLongLong(&lengthOk);
    if (lengthOk && length >= 0) responseJson.insert("body_size", length);
    event.responseContext = responseJson;
    event.transaction = url.path();

    // A body that is not JSON gives a null document, whose isObject() is false, so it adds no tags
    // and stops nothing.
    const QJsonDocument body = QJsonDocument::fromJson(response->body);
    if (body.isObject()) {
        const QJsonObject object = body.object();
        if (object.contains("detail"))
            event.tags.insert("error_message", object.value("detail").toVariant().toString());
        // A text in "code" wins; "error_code" is looked at when "code" is absent or not a text, so
        // {"code": 7, "error_code": "x"} is tagged x.
        if (object.value("code").isString())
            event.tags.insert("error_code", object.value("code").toString());
        else if (object.value("error_code").isString())
            event.tags.insert("error_code", object.value("error_code").toString());
    }
    event.tags.insert("status_code", QString::number(response->statusCode));
    reporter->captureEvent(event);
}
