/*
 * Copies a parsed request into a plain value, builds replies, and puts them on a socket as
 * HTTP/1.1 text. StandRequest::from() sets up what the other methods count on: header names in
 * lower case, path and query still encoded, segments decoded. The JSON builders of HttpReply meet
 * in one overload that sets the content type, and Http::write() sends head() and then the body.
 * Other helpers read forms, turn headers into JSON and mask secrets in a target.
 */
#include "http_exchange.h"
#include "stand_clock.h"

#include <QHttpServerRequest>
#include <QJsonDocument>
#include <QTcpSocket>
#include <QUrl>
#include <QUrlQuery>

namespace {

QByteArray methodText(QHttpServerRequest::Method method) {
    switch (method) {
        case QHttpServerRequest::Method::Get:
            return "GET";
        case QHttpServerRequest::Method::Put:
            return "PUT";
        case QHttpServerRequest::Method::Delete:
            return "DELETE";
        case QHttpServerRequest::Method::Post:
            return "POST";
        case QHttpServerRequest::Method::Head:
            return "HEAD";
        case QHttpServerRequest::Method::Options:
            return "OPTIONS";
        case QHttpServerRequest::Method::Patch:
            return "PATCH";
        case QHttpServerRequest::Method::Connect:
            return "CONNECT";
        case QHttpServerRequest::Method::Trace:
            return "TRACE";
        default:
            return "UNKNOWN";
    }
}

// Whole names are compared, ignoring case: "Token" counts as secret, "token_type" does not.
bool isSecretName(const QString& name) {
    static const QStringList secrets = {"password", "access_token", "refresh_token", "token",
                                        "client_secret"};
    return secrets.contains(name.toLower());
}

}  // namespace

StandRequest StandRequest::from(const QHttpServerRequest& request) {
    StandRequest copy;
    copy.method = methodText(request.method());
    const QUrl url = request.url();
    copy.path = url.path(QUrl::FullyEncoded);
    if (copy.path.isEmpty()) copy.path = QStringLiteral("/");
    copy.query = url.query(QUrl::FullyEncoded);
    // Split before decoding so that an encoded '/' stays inside its segment.
    for (const QString& segment : copy.path.split(u'/', Qt::SkipEmptyParts))
        copy.segments.append(QUrl::fromPercentEncoding(segment.toUtf8()));
    // header() compares names exactly, so they must be lowered here. Repeated headers stay as
    // separate entries.
    for (const auto& [name, value] : request.headers())
        copy.headers.append({name.toLower(), value});
    copy.body = request.body();
    return copy;
}

QByteArray StandRequest::header(QByteArrayView name) const {
    for (const auto& [key, value] : headers)
        if (key == name) return value;
    return {};
}

QString StandRequest::target() const {
    return query.isEmpty() ? path : path + u'?' + query;
}

// The value is compared as a whole after trimming and lowering, so " Close " counts; a missing
// header means no.
bool StandRequest::wantsClose() const {
    return header("connection").trimmed().toLower() == "close";
}

HttpReply HttpReply::json(int status, const QByteArray& body) {
    return {status, "application/json", body};
}

HttpReply HttpReply::json(int status, const QJsonObject& object) {
    return json(status, QJsonDocument(object).toJson(QJsonDocument::Compact));
}

HttpReply HttpReply::json(int status, const QJsonArray& array) {
    return json(status, QJsonDocument(array).toJson(QJsonDocument::Compact));
}

HttpReply HttpReply::noContent() {
    return {204, {}, {}};
}

HttpReply HttpReply::detail(int status, const QString& text) {
    return json(status, QJsonObject{{"detail", text}});
}

namespace Http {

QByteArray reasonPhrase(int status) {
    switch (status) {
        case 200:
            return "OK";
        case 201:
            return "Created";
        case 202:
            return "Accepted";
        case 204:
            return "No Content";
        case 301:
            return "Moved Permanently";
        case 302:
            return "Found";
        case 304:
            return "Not Modified";
        case 400:
            return "Bad Request";
        case 401:
            return "Unauthorized";
        case 403:
            return "Forbidden";
        case 404:
            return "Not Found";
        case 405:
            return "Method Not Allowed";
        case 408:
            return "Request Timeout";
        case 409:
            return "Conflict";
        case 413:
            return "Payload Too Large";
        case 415:
            return "Unsupported Media Type";
        case 422:
            return "Unprocessable Entity";
        case 429:
            return "Too Many Requests";
        case 500:
            return "Internal Server Error";
        case 501:
            return "Not Implemented";
        case 502:
            return "Bad Gateway";
        case 503:
            return "Service Unavailable";
        case 504:
            return "Gateway Timeout";
        default:
            return "Status";
    }
}

// The extra CRLF at the end marks where the body starts. An empty contentType leaves its header
// out, while a length of 0 is still written, since only negative lengths are omitted.
QByteArray head(int status, const QByteArray& contentType, qint64 contentLength, bool close) {
    QByteArray text =
        "HTTP/1.1 " + QByteArray::number(status) + ' ' + reasonPhrase(status) + "\r\n";
    text += "Date: " + StandClock::httpDate() + "\r\n";
    if (!contentType.isEmpty()) text += "Content-Type: " + contentType + "\r\n";
    if (contentLength >= 0) text += "Content-Length: " + QByteArray::number(contentLength) + "\r\n";
    text += close ? "Connection: close\r\n" : "Connection: keep-alive\r\n";
    text += "\r\n";
    return text;
}

// On a connection that stays open, Content-Length tells the client where this answer ends, so it
// is taken from the very body written below. For 204 the length passed to head() is -1, and a body
// set in the reply is dropped.
void write(QTcpSocket* socket, const HttpReply& reply, bool close) {
    // 1xx, 204 and 304 carry neither a body nor its length.
    const bool bodiless = reply.status < 200 || reply.status == 204 || reply.status == 304;
    socket->write(head(reply.status, bodiless ? QByteArray() : reply.contentType,
                       bodiless ? -1 : reply.body.size(), close));
    if (!bodiless) socket->write(reply.body);
    // Closes only after the queued bytes have been sent; abort() would discard them.
    if (close) socket->disconnectFromHost();
}

// Splits on '&' and '=' before decoding, so an encoded %26 or %3D stays part of its name or value.
// A field without '=' gets an empty value, and empty pairs, as in "a=1&&b=2", are skipped.
QHash<QString, QString> parseForm(const QByteArray& body) {
    QHash<QString, QString> fields;
    for (const QByteArray& pair : body.split('&')) {
        if (pair.isEmpty()) continue;
        // Only the first '=' separates: "a=b=c" gives the value "b=c".
        const qsizetype equals = pair.indexOf('=');
        QByteArray name = equals < 0 ? pair : pair.left(equals);
        QByteArray value = equals < 0 ? QByteArray() : pair.mid(equals + 1);
        // Has to come before percent-decoding, or a real plus sent as %2B would turn into a space:
        // "1%2B2+3" becomes "1+2 3".
        name.replace('+', ' ');
        value.replace('+', ' ');
        const QString key = QUrl::fromPercentEncoding(name);
        if (!fields.contains(key)) fields.insert(key, QUrl::fromPercentEncoding(value));
    }
    return fields;
}

QJsonObject headersToJson(const HeaderList& headers) {
    QJsonObject object;
    for (const auto& [name, value] : headers) {
        const QString key = QString::fromLatin1(name);
        const QString text = QString::fromUtf8(value);
        const QString known = object.value(key).toString();
        // A second value is appended to the first: "a" then "b" gives "a, b". An empty earlier
        // value is replaced, which avoids a leading comma.
        object.insert(key, known.isEmpty() ? text : known + QStringLiteral(", ") + text);
    }
    return object;
}

QString maskedTarget(const StandRequest& request) {
    if (request.query.isEmpty()) return request.path;
    QStringList items;
    for (const QString& item : request.query.split(u'&')) {
        const qsizetype equals = item.indexOf(u'=');
        const QString name = equals < 0 ? item : item.left(equals);
        // Decoded for the comparison only, so "%74oken=x" is caught as well and comes out as
        // "%74oken=***". An item without '=' has no value to hide and is kept.
        const bool secret = isSecretName(QUrl::fromPercentEncoding(name.toUtf8()));
        items.append(secret && equals >= 0 ? name + QStringLiteral("=***") : item);
    }
    return request.path + u'?' + items.join(u'&');
}

}  // namespace Http
