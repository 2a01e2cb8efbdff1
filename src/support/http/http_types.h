#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QUrl>
#include <optional>

#include "support/app_error.h"

using HttpHeaders = QList<QPair<QByteArray, QByteArray>>;

// Header names compare ignoring case.
std::optional<QByteArray> findHeader(const HttpHeaders& headers, const QByteArray& name);

// What a request body was built from, for the request log.
enum class HttpBodyKind { none, json, form, multipart };

struct HttpRequest {
    QByteArray method = "GET";
    QUrl url;
    HttpHeaders headers;
    QByteArray body;
    HttpBodyKind bodyKind = HttpBodyKind::none;
    // One encoded path segment that no log line or report may show (a connect code).
    QString secretSegment;

    // The URL as logs and reports show it: the secret segment as "***".
    QUrl shownUrl() const;
    // `text` with the URL in any of its written forms replaced by the shown one.
    QString redactUrl(QString text) const;

    std::optional<QByteArray> header(const QByteArray& name) const;
    void setHeader(const QByteArray& name, const QByteArray& value);
    void removeHeader(const QByteArray& name);

    static HttpRequest json(QByteArray method, QUrl url, const QByteArray& json);
    // Fields in the given order, URL-encoded.
    static HttpRequest form(QByteArray method, QUrl url,
                            const QList<QPair<QString, QString>>& fields);
    static HttpRequest multipart(QByteArray method, QUrl url,
                                 const QList<QPair<QString, QString>>& fields);
};

struct HttpResponse {
    int statusCode = 0;
    HttpHeaders headers;
    QByteArray body;
    HttpRequest request;

    std::optional<QByteArray> header(const QByteArray& name) const;
};

// A failed call: no answer (connection, time-out, …) or an answer with an error status.
class HttpError : public AppError {
public:
    enum class Kind {
        connectionTimeout,
        receiveTimeout,
        badCertificate,
        badResponse,
        cancel,
        connectionError,
        unknown
    };

    HttpError(Kind kind, HttpRequest request, QString message,
              std::optional<HttpResponse> response = std::nullopt);

    Kind kind() const { return _kind; }
    const HttpRequest& request() const { return _request; }
    const std::optional<HttpResponse>& response() const { return _response; }
    const QString& message() const { return _message; }
    static QString kindName(Kind kind);

private:
    Kind _kind;
    HttpRequest _request;
    QString _message;
    std::optional<HttpResponse> _response;
};

// "name: value; name: value", secrets masked.
QString formatHeaders(const HttpHeaders& headers);
// Base URL and path joined with exactly one "/" (a path prefix of the base is kept).
QUrl joinUrl(const QUrl& base, const QString& encodedPath);
// One path segment, percent-encoded so that no value can reach another path.
// Throws AppError for "", "." and "..".
QString pathSegment(const QString& value);
