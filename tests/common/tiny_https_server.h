#pragma once

#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslKey>
#include <QSslServer>
#include <QSslSocket>

#include "common/test_support.h"

// A loopback HTTPS server with the test certificate (tests/fixtures/tls); answers every
// request with one reply. Clients trust it while a TrustLoopbackCertificate lives.
class TinyHttpsServer : public QSslServer {
public:
    explicit TinyHttpsServer(QByteArray body) : _body(std::move(body)) {
        QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
        tls.setLocalCertificate(QSslCertificate(fixture("tls/loopback.crt")));
        tls.setPrivateKey(QSslKey(fixture("tls/loopback.key"), QSsl::Rsa));
        tls.setPeerVerifyMode(QSslSocket::VerifyNone);
        setSslConfiguration(tls);
        listen(QHostAddress::LocalHost);
        connect(this, &QTcpServer::pendingConnectionAvailable, this, [this] {
            while (QTcpSocket* socket = nextPendingConnection()) {
                connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
                    requests << socket->readAll();
                    socket->write(
                        "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\n"
                        "Connection: close\r\nContent-Length: " +
                        QByteArray::number(_body.size()) + "\r\n\r\n" + _body);
                    socket->disconnectFromHost();
                });
                connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            }
        });
    }
    // The address of `path` on this server, written with http: the configuration client
    // upgrades it to https.
    QString plainUrl(const QString& path) const {
        return QStringLiteral("http://127.0.0.1:%1%2").arg(serverPort()).arg(path);
    }

    QList<QByteArray> requests;

private:
    QByteArray _body;
};

// The test certificate trusted by every client of the process while this lives.
class TrustLoopbackCertificate {
public:
    TrustLoopbackCertificate() : _default(QSslConfiguration::defaultConfiguration()) {
        QSslConfiguration trusting = _default;
        trusting.addCaCertificate(QSslCertificate(fixture("tls/loopback.crt")));
        QSslConfiguration::setDefaultConfiguration(trusting);
    }
    ~TrustLoopbackCertificate() { QSslConfiguration::setDefaultConfiguration(_default); }
    TrustLoopbackCertificate(const TrustLoopbackCertificate&) = delete;
    TrustLoopbackCertificate& operator=(const TrustLoopbackCertificate&) = delete;

private:
    QSslConfiguration _default;
};
