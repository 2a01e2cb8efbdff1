#pragma once

#include <qcoro/qcorotask.h>
#include <QObject>
#include <QSocketNotifier>
#include <QTimer>
#include <functional>
#include <memory>
#include <optional>

#include "app_error.h"

struct AmqpConnection;

struct AmqpSettings {
    QString host;
    int port = 5672;
    QString vhost;
    QString user;
    QString password;
    int connectionAttempts = 5;
    int attemptWaitMs = 1500;
    int heartbeatSeconds = 5;
    int frameMax = 4096;
    int channelMax = 0;
    QString connectionName;
    // Limits of the blocking steps, so nothing waits forever on a frozen broker.
    int socketTimeoutMs = 3000;
    int handshakeTimeoutMs = 3000;
    int rpcTimeoutMs = 3000;
    int closeTimeoutMs = 5000;

    // 5672 when the text is not a decimal port.
    static int portOf(const QString& text);
};

class AmqpError : public AppError {
public:
    enum class Kind {
        connectionFailed,
        connectionClosed,
        channelClosed,
        notFound,
        protocol,
        socket,
        timeout,
        other
    };
    AmqpError(Kind kind, const QString& text) : AppError(text), _kind(kind) {}
    Kind kind() const { return _kind; }
    // Failures of the connection itself, which also mean "disconnected".
    bool isConnectionLevel() const {
        return _kind != Kind::socket && _kind != Kind::timeout && _kind != Kind::other;
    }

private:
    Kind _kind;
};

// One broker connection on rabbitmq-c. The blocking steps (TCP connect, login,
// channel, queue declaration, consumer set-up, close) run on a worker thread; the
// event loop then reads deliveries and heartbeats without ever blocking.
class AmqpService : public QObject {
    Q_OBJECT

public:
    using MessageHandler = std::function<void(const QByteArray&)>;

    explicit AmqpService(AmqpSettings settings);
    ~AmqpService() override;

    std::function<void()> connectedCallback;
    std::function<void()> disconnectedCallback;
    std::function<void(const AmqpError&)> errorCallback;

    // Connects with its attempts, then calls connectedCallback; never fails.
    QCoro::Task<void> connect();
    // Throws AmqpError when the queue does not exist.
    QCoro::Task<void> declareQueuePassive(QString queue);
    // Consumes with automatic acknowledgement; events arrive on the event loop.
    QCoro::Task<void> consume(QString queue, QString consumerTag, MessageHandler onMessage,
                              std::function<void(const AmqpError&)> onStreamError,
                              std::function<void()> onDone);
    // Bounded: a frozen broker gets its socket dropped.
    QCoro::Task<void> close();

    bool hasChannel() const { return _channelOpen; }
    int clientId() const { return _clientId; }
    std::optional<int> channelId() const;
    const AmqpSettings& settings() const { return _settings; }

    static QString randomConnectionName(const QString& name);

private:
    void startPump();
    void stopPump();
    void pump();
    void fail(const AmqpError& error);

    AmqpSettings _settings;
    int _clientId;
    std::shared_ptr<AmqpConnection> _connection;
    bool _channelOpen = false;
    bool _busy = false;  // a worker owns the connection
    std::unique_ptr<QSocketNotifier> _notifier;
    QTimer _heartbeat;
    MessageHandler _onMessage;
    std::function<void(const AmqpError&)> _onStreamError;
    std::function<void()> _onDone;
};
