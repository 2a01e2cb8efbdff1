#pragma once

#include <qcoro/qcorotask.h>
#include <QDateTime>
#include <memory>
#include <optional>

#include "backend/models/task_models.h"
#include "link/amqp/amqp_service.h"
#include "support/async/shared_outcome.h"

// Receives the live context over the broker and judges every message.
class ServiceRabbit {
public:
    static constexpr int connectedPauseMs = 2000;

    ServiceRabbit();
    ~ServiceRabbit();

    bool isConnected() const { return _isConnected; }
    bool isRecovering() const { return _isRecovering; }
    const std::optional<QDateTime>& prevCreatedAt() const { return _prevCreatedAt; }
    int listenGeneration() const { return _listenGeneration; }

    // A second start waits for the one in flight and gets its outcome. Fails when the
    // connection or the consumer cannot be set up, or when the start overruns its budget.
    QCoro::Task<void> startListen(RabbitMQConfig config);
    QCoro::Task<void> stopListen();
    // Never fails; a recovery in flight is not waited for.
    QCoro::Task<void> recoverConnection();
    QCoro::Task<void> onDispose();

    // The consumer's handler: decode, judge, apply. Never fails.
    void onMessage(const QByteArray& body);

    // Overall limit of one start: every connection attempt, the pause and the consumer.
    static int startBudgetMs(const AmqpSettings& settings);

private:
    QCoro::Task<void> _startListenImpl(RabbitMQConfig config);
    void watchClient(AmqpService* client, const std::shared_ptr<SharedOutcome>& run);
    QCoro::Task<void> _onConnectedAfterPause(int clientId, std::shared_ptr<SharedOutcome> run);
    QCoro::Task<void> onConnected(int clientId);
    bool isCurrentClient(int clientId) const { return _client && _client->clientId() == clientId; }
    void onClientFailed(int clientId, const AmqpError& error);
    void onConsumerCancelled(int clientId);
    void onError(const AmqpError& error);
    void onDisconnected();
    QString clientText() const;

    // The steps of one message.
    bool isAddressedToUs(const RabbitMessage& message) const;
    bool isFromPairedTerminal(const CreateTaskData& task) const;
    bool isAcceptedByCreationTime(const CreateTaskData& task);
    void applyContext(const CreateTaskData& task);
    void ignore(const QString& reason) const;

    bool _isConnected = false;
    bool _isRecovering = false;
    bool _isDisposed = false;
    int _listenGeneration = 0;
    // The generation given to the running consumer.
    std::optional<int> _consumerGeneration;
    QString _consumerQueue;
    std::optional<QDateTime> _prevCreatedAt;
    std::optional<RabbitMQConfig> _rabbitMqConfig;
    std::unique_ptr<AmqpService> _client;
    std::shared_ptr<SharedOutcome> _startListenFuture;
    // The pending result of the current client's start; a stop fails it at once.
    std::weak_ptr<SharedOutcome> _clientStart;
    // Detached steps hold it weakly: they stop once the service is gone.
    std::shared_ptr<int> _lifetime = std::make_shared<int>(0);
};
