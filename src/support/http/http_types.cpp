/*
 * Builds requests, reads and edits their headers, and produces the forms of them that may be shown
 * in logs. The static makers fix the body, its Content-Type and its kind together, so that the
 * three agree. A request with a secret path segment is shown through shownUrl() and redactUrl(),
 * while the real URL stays in url for sending. HttpError carries the request and, where there was
 * one, the answer. joinUrl() and pathSegment() work as a pair: segments are encoded first and then
 * joined to a base.
 */
#include "support/http/http_types.h"

#include <QUrlQuery>
#include <QUuid>

#include "support/secret_mask.h"

// Returns a copy of the first match; later headers of the same name are not looked at.
std::optional<QByteArray> findHeader(const HttpHeaders& headers, const QByteArray& name) {
    for (const auto& [key, value] : headers)
        if (key.compare(name, Qt::CaseInsensitive) == 0) return value;
    return std::nullopt;
}

std::optional<QByteArray> HttpRequest::header(const QByteArray& name) const {
    return findHeader(headers, name);
}

// Replaces every header of that name in any case, so setting "authorization" drops an earlier
// "Authorization". The new one goes to the end of the list.
void HttpRequest::setHeader(const QByteArray& name, const QByteArray& value) {
    removeHeader(name);
    headers.append({name, value});
}

void HttpRequest::removeHeader(const QByteArray& name) {
    headers.removeIf(
        [&](const auto& header) { return header.first.compare(name, Qt::CaseInsensitive) == 0; });
}

QUrl HttpRequest::shownUrl() const {
    // Needed beyond speed: a path starting with "/" splits into an empty first segment, which an
    // empty secret would match.
    if (secretSegment.isEmpty()) return url;
    const QStringList segments = url.path(QUrl::FullyEncoded).split(QLatin1Char('/'));
    QStringList shown;
    for (const QString& segment : segments)
        shown << (segment == secretSegment ? QStringLiteral("***") : segment);
    QUrl result = url;
    // The path is already encoded; tolerant mode keeps its %XX sequences instead of encoding the
    // percent signs again.
    result.setPath(shown.join(QLatin1Char('/')), QUrl::TolerantMode);
    return result;
}

// Meant for texts made elsewhere, such as Qt's error strings, which may quote the URL encoded or
// in a more readable form.
QString HttpRequest::redactUrl(QString text) const {
    if (secretSegment.isEmpty()) return text;
    const QString shown = shownUrl().toString();
    for (const QString& written : {url.toString(QUrl::FullyEncoded), url.toString(),
                                   url.toDisplayString(), url.toString(QUrl::FullyDecoded)})
        text.replace(written, shown);
    return text;
}

// Takes the bytes as they are and does not check that they are JSON. The members are filled by
// position, here and in the makers below, so reordering HttpRequest's fields breaks them.
HttpRequest HttpRequest::json(QByteArray method, QUrl url, const QByteArray& json) {
    HttpRequest request{std::move(method),
                        std::move(url),
                        {{"Content-Type", "application/json"}},
                        json,
                        HttpBodyKind::json,
                        {}};
    return request;
}

// Encoding names and values keeps "&" and "=" free as separators: ("a b", "c&d") and ("x", "1")
// give "a%20b=c%26d&x=1". A space becomes %20, not "+".
HttpRequest HttpRequest::form(QByteArray method, QUrl url,
                              const QList<QPair<QString, QString>>& fields) {
    QByteArray body;
    for (const auto& [name, value] : fields) {
        if (!body.isEmpty()) body += '&';
        body += QUrl::toPercentEncoding(name) + '=' + QUrl::toPercentEncoding(value);
    }
    return HttpRequest{std::move(method),
                       std::move(url),
                       {{"Content-Type", "application/x-www-form-urlencoded"}},
                       body,
                       HttpBodyKind::form,
                       {}};
}

HttpRequest HttpRequest::multipart(QByteArray method, QUrl url,
                                   const QList<QPair<QString, QString>>& fields) {
    // A fresh random boundary of "gs-" and 32 hex digits, so that a field's value will practically
    // never contain it. The header must name the same one.
    const QByteArray boundary = "gs-" + QUuid::createUuid().toByteArray(QUuid::Id128);
    QByteArray body;
    for (const auto& [name, value] : fields)
        body += "--" + boundary + "\r\nContent-Disposition: form-data; name=\"" + name.toUtf8() +
                "\"\r\n\r\n" + value.toUtf8() + "\r\n";
    // The two trailing dashes mark the end of the body. Without fields this line is all there is.
    body += "--" + boundary + "--\r\n";
    return HttpRequest{std::move(method),
                       std::move(url),
                       {{"Content-Type", "multipart/form-data; boundary=" + boundary}},
                       body,
                       HttpBodyKind::multipart,
                       {}};
}

std::optional<QByteArray> HttpResponse::header(const QByteArray& name) const {
    return findHeader(headers, name);
}

// The base is built before the members, so the message is still whole when the full text is made,
// for example "HttpError [badResponse]: Status code 404". message() gives only the part after the
// colon.
HttpError::HttpError(Kind kind, HttpRequest request, QString message,
                     std::optional<HttpResponse> response)
    : AppError(QStringLiteral("HttpError [") + kindName(kind) + QStringLiteral("]: ") + message),
      _kind(kind),
      _request(std::move(request)),
      _message(std::move(message)),
      _response(std::move(response)) {}

QString HttpError::kindName(Kind kind) {
    switch (kind) {
        case Kind::connectionTimeout:
            return QStringLiteral("connectionTimeout");
        case Kind::receiveTimeout:
            return QStringLiteral("receiveTimeout");
        case Kind::badCertificate:
            return QStringLiteral("badCertificate");
        case Kind::badResponse:
            return QStringLiteral("badResponse");
        case Kind::cancel:
            return QStringLiteral("cancel");
        case Kind::connectionError:
            return QStringLiteral("connectionError");
        case Kind::unknown:
            return QStringLiteral("unknown");
    }
    // Reached only by a value outside the enum. With no default case, compilers can warn when a
    // new kind lacks a name.
    return {};
}

// Keeps order and repeated headers. The name goes to the masking along with the value, so it can
// decide by header.
QString formatHeaders(const HttpHeaders& headers) {
    QStringList parts;
    for (const auto& [name, value] : headers) {
        const QString key = QString::fromLatin1(name);
        parts << key + QStringLiteral(": ") + SecretMask::maskHeader(key, QString::fromUtf8(value));
    }
    return parts.join(QStringLiteral("; "));
}

// Slashes are trimmed on both sides and one is put back: base path "/api/" and "/v1/menu" give
// "/api/v1/menu". The path must be encoded already, since strict parsing makes a malformed result
// an invalid URL.
QUrl joinUrl(const QUrl& base, const QString& encodedPath) {
    QString prefix = base.toString(QUrl::FullyEncoded);
    while (prefix.endsWith(QLatin1Char('/'))) prefix.chop(1);
    QString path = encodedPath;
    while (path.startsWith(QLatin1Char('/'))) path.remove(0, 1);
    return QUrl::fromEncoded((prefix + QLatin1Char('/') + path).toUtf8(), QUrl::StrictMode);
}

// A slash inside the value is encoded, so "a/b" becomes "a%2Fb" and stays one segment. Dots are
// not changed by percent-encoding, hence "." and ".." are refused outright.
QString pathSegment(const QString& value) {
    if (value.isEmpty() || value == QLatin1String(".") || value == QLatin1String(".."))
        throw AppError(QStringLiteral("Refused path value [") + value + QLatin1Char(']'));
    return QString::fromLatin1(QUrl::toPercentEncoding(value));
}
