#pragma once

#include <QByteArray>
#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

class QHttpServerRequest;
class QTcpSocket;

using HeaderList = QList<QPair<QByteArray, QByteArray>>;

// One request, copied out of Qt's parser: Qt reuses its request object for the next
// request on the same connection, and a delayed answer outlives the handler call.
struct StandRequest {
    QByteArray method;     // "GET", "POST", ...
    QString path;          // percent-encoded, without the query
    QString query;         // percent-encoded, without "?"
    QStringList segments;  // decoded path segments; empty ones dropped
    HeaderList headers;    // names in lower case, in arrival order
    QByteArray body;

    static StandRequest from(const QHttpServerRequest& request);

    // The first value under a lower-case name; empty when absent.
    QByteArray header(QByteArrayView name) const;
    // Path with query, as the client sent it.
    QString target() const;
    bool wantsClose() const;
    bool is(QByteArrayView expectedMethod) const { return method == expectedMethod; }
};

struct HttpReply {
    int status = 200;
    QByteArray contentType;
    QByteArray body;

    static HttpReply json(int status, const QByteArray& body);
    static HttpReply json(int status, const QJsonObject& object);
    static HttpReply json(int status, const QJsonArray& array);
    static HttpReply noContent();
    // {"detail": text}: the terminals and payloads services' error form.
    static HttpReply detail(int status, const QString& text);
    static HttpReply notFound() { return detail(404, QStringLiteral("Not Found")); }
    static HttpReply methodNotAllowed() {
        return detail(405, QStringLiteral("Method Not Allowed"));
    }
};

namespace Http {

QByteArray reasonPhrase(int status);

// Status line and headers up to the empty line. A negative length leaves Content-Length out.
QByteArray head(int status, const QByteArray& contentType, qint64 contentLength, bool close);

// Writes a whole answer; the connection stays open unless close is set.
void write(QTcpSocket* socket, const HttpReply& reply, bool close);

// Fields of an URL-encoded form; '+' is a space. A repeated field keeps its first value.
QHash<QString, QString> parseForm(const QByteArray& body);

// Lower-case name to value; repeated headers joined with ", ".
QJsonObject headersToJson(const HeaderList& headers);

// The request target for the log line, with secret query values masked.
QString maskedTarget(const StandRequest& request);

}  // namespace Http
