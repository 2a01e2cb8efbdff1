#pragma once

#include <qcoro/qcorotask.h>
#include <QDateTime>
#include <memory>
#include <optional>

#include "amqp/amqp_service.h"
#include "async/async_primitives.h"
#include "models/task_models.h"

// Receives the live context over the broker and judges every message.
class ServiceRabbit {
public:
    static constexpr int connectedPauseMs = 2000;

    bool isConnected() const { return _isConnected; }
    bool isRecovering() const { return _isRecovering; }
    const std::optional<QDateTime>& prevCreatedAt() const { return _prevCreatedAt; }
    int listenGeneration() const { return _listenGeneration; }

    // A second start waits for the one in flight. Fails when the connection or the
    // consumer cannot be set up, or when the start overruns its time budget.
    QCoro::Task<void> startListen(RabbitMQConfig config);
    QCoro::Task<void> stopListen();
    // Never fails; a recovery in flight is not waited for.
    QCoro::Task<void> recoverConnection();
    QCoro::Task<void> onDispose();

    void onMessage(const QByteArray& body);

    // Overall limit of one start: every connection attempt, the pause and the consumer.
    static int startBudgetMs(const AmqpSettings& settings);

private:
    QCoro::Task<void> _startListenImpl(RabbitMQConfig config);
    QCoro::Task<void> onConnected(int generation);
    void onError(const AmqpError& error);
    void onDisconnected();
    QString clientText() const;
    void ignore(const QString& reason);

    bool _isConnected = false;
    bool _isRecovering = false;
    bool _isDisposed = false;
    int _listenGeneration = 0;
    std::optional<QDateTime> _prevCreatedAt;
    std::optional<RabbitMQConfig> _rabbitMqConfig;
    std::unique_ptr<AmqpService> _client;
    std::shared_ptr<AsyncEvent> _startListenFuture;
    std::exception_ptr _startFailure;
};

// Completes the ping tasks that arrive over the broker.
class PingTaskHandler {
public:
    QCoro::Task<void> handle(CreateTaskData task);
};
