/*
 * A minimal HTTP server for tests on a free loopback port. It listens from construction, so url()
 * is valid at once, and it sends the prepared reply without parsing the request. ok() builds such
 * a reply.
 */
#pragma once

#include <QTcpServer>
#include <QTcpSocket>

// Answers every connection with one fixed reply and keeps the first bytes it received.
class TinyHttpServer : public QTcpServer {
public:
    explicit TinyHttpServer(QByteArray reply) : _reply(std::move(reply)) {
        listen(QHostAddress::LocalHost);
        connect(this, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* socket = nextPendingConnection()) {
                // The socket is the context object, so the handler goes away with it.
                // disconnectFromHost closes only after the written reply has been sent.
                connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
                    received += socket->readAll();
                    socket->write(_reply);
                    socket->disconnectFromHost();
                });
                connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            }
        });
    }
    static QByteArray ok(const QByteArray& body, int status = 200, const char* reason = "OK",
                         const QByteArray& contentType = "application/json") {
        // The length is counted in bytes, not characters: ok("{}") announces 2.
        return "HTTP/1.1 " + QByteArray::number(status) + " " + reason +
               "\r\nContent-Type: " + contentType +
               "\r\nConnection: close\r\nContent-Length: " + QByteArray::number(body.size()) +
               "\r\n\r\n" + body;
    }
    QString url(const QString& path = {}) const {
        return QStringLiteral("http://127.0.0.1:%1").arg(serverPort()) + path;
    }
    // Bytes from all connections are appended here in order of arrival.
    QByteArray received;

private:
    QByteArray _reply;
};
