#pragma once

#include <qcoro/qcorotask.h>
#include <QObject>
#include <QSocketNotifier>
#include <QTimer>
#include <memory>
#include <optional>

#include "support/app_error.h"

struct AmqpConnection;
struct amqp_frame_t_;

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
    // Larger deliveries are skipped unread: a giant body must not fill memory or the loop.
    quint64 maxMessageBytes = 8 * 1024 * 1024;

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

// One delivery being assembled from its method, header and body frames.
struct AmqpPendingDelivery {
    bool active = false;
    bool headerSeen = false;
    quint64 expected = 0;
    quint64 received = 0;
    bool oversized = false;
    QByteArray body;
};

// One broker connection on rabbitmq-c. The blocking steps (TCP connect, login,
// channel, queue declaration, consumer set-up, close) run on the link's own worker
// threads; the event loop then reads deliveries frame by frame and never waits: a
// message spread over many frames is assembled across pumps.
class AmqpService : public QObject {
    Q_OBJECT

public:
    explicit AmqpService(AmqpSettings settings);
    ~AmqpService() override;

    // Connects with its attempts, then emits connected() or failed(); never throws.
    QCoro::Task<void> connect();
    // Throws AmqpError when the queue does not exist.
    QCoro::Task<void> declareQueuePassive(QString queue);
    // Consumes with automatic acknowledgement; deliveries arrive as messageReceived().
    QCoro::Task<void> consume(QString queue, QString consumerTag);
    // Bounded: a frozen broker gets its socket dropped.
    QCoro::Task<void> close();

    bool hasChannel() const { return _channelOpen; }
    // Unique for the process's life, never reused: identifies this client in callbacks.
    int clientId() const { return _clientId; }
    std::optional<int> channelId() const;
    const AmqpSettings& settings() const { return _settings; }

    static QString randomConnectionName(const QString& name);

signals:
    void connected();
    // Any failure: of the start, of the stream or of the connection.
    void failed(const AmqpError& error);
    // After failed() when the connection itself is gone.
    void disconnected();
    void messageReceived(const QByteArray& body);
    // A delivery larger than the settings allow, skipped without being kept.
    void messageDropped(quint64 size);
    // The broker cancelled the consumer (the queue was deleted).
    void consumerCancelled();

private:
    void startPump();
    void stopPump();
    void pump();
    // False when the connection is gone.
    bool handleFrame(const amqp_frame_t_& frame);
    void finishDelivery();
    void fail(const AmqpError& error);

    AmqpSettings _settings;
    int _clientId;
    std::shared_ptr<AmqpConnection> _connection;
    bool _channelOpen = false;
    bool _busy = false;  // a worker owns the connection
    std::unique_ptr<QSocketNotifier> _notifier;
    QTimer _heartbeat;
    QTimer _resume;  // pumps again when frames wait in the library's own buffer
    AmqpPendingDelivery _delivery;
};
