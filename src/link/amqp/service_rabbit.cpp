#include "service_rabbit.h"

#include <QCoroTimer>
#include <QTimer>

#include "async/unhandled.h"
#include "config.h"
#include "crash/crash_reporter.h"
#include "di/registry.h"
#include "logging/log.h"
#include "secret_mask.h"
#include "service_app_context.h"
#include "service_connection_health.h"
#include "service_payloads.h"
#include "service_terminals.h"

using namespace std::chrono_literals;

namespace {

std::shared_ptr<ServiceConnectionHealth> health() {
    return di.get<ServiceConnectionHealth>();
}

// "2026-12-15 07:00:00.000Z" for UTC and zoned values, without the "Z" for local ones.
QString dateTimeText(const std::optional<QDateTime>& value) {
    if (!value) return QStringLiteral("null");
    if (value->timeSpec() == Qt::LocalTime)
        return value->toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"));
    return value->toUTC().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz")) + QLatin1Char('Z');
}

QString text(const std::optional<QString>& value) {
    return value.value_or(QStringLiteral("null"));
}

}  // namespace

// The outcome of one start, shared by every caller that waits for it.
struct StartRun {
    AsyncEvent done;
    std::exception_ptr failure;
    void complete(std::exception_ptr error = nullptr) {
        if (done.isSet()) return;
        failure = error;
        done.set();
    }
};

int ServiceRabbit::startBudgetMs(const AmqpSettings& settings) {
    const int perAttempt =
        settings.socketTimeoutMs + settings.handshakeTimeoutMs + settings.rpcTimeoutMs;
    return settings.connectionAttempts * perAttempt +
           (settings.connectionAttempts - 1) * settings.attemptWaitMs + connectedPauseMs +
           2 * settings.rpcTimeoutMs + 1000;
}

QCoro::Task<void> ServiceRabbit::startListen(RabbitMQConfig config) {
    if (_startListenFuture) {
        logI(QStringLiteral("Rabbit startListen: ожидаем завершение предыдущего"));
        const auto running = _startListenFuture;
        co_await running->wait();
        co_return;
    }
    _startListenFuture = std::make_shared<AsyncEvent>();
    std::exception_ptr failure;
    try {
        co_await _startListenImpl(std::move(config));
    } catch (...) {
        failure = std::current_exception();
    }
    std::exchange(_startListenFuture, {})->set();
    if (failure) std::rethrow_exception(failure);
}

QCoro::Task<void> ServiceRabbit::_startListenImpl(RabbitMQConfig config) {
    _rabbitMqConfig = config;
    logI(QStringLiteral("Rabbit startListen запрошен host[") + config.host +
         QStringLiteral("] port[") + config.port + QStringLiteral("] vhost[") + config.vhost +
         QStringLiteral("] user[") + config.user + QLatin1Char(']'));
    ++_listenGeneration;
    co_await stopListen();
    _prevCreatedAt.reset();

    AmqpSettings settings;
    settings.host = config.host;
    settings.port = AmqpSettings::portOf(config.port);
    settings.vhost = config.vhost;
    settings.user = config.user;
    settings.password = config.password;
    settings.connectionName = di.get<Config>()->componentName();
    _client = std::make_unique<AmqpService>(settings);
    AmqpService* client = _client.get();
    auto run = std::make_shared<StartRun>();
    const auto isCurrent = [this, client] { return _client.get() == client; };

    client->connectedCallback = [this, run, client, isCurrent] {
        if (!isCurrent()) return;
        runDetached([](ServiceRabbit* self, std::shared_ptr<StartRun> run,
                       AmqpService* client) -> QCoro::Task<void> {
            co_await QCoro::sleepFor(std::chrono::milliseconds(connectedPauseMs));
            if (self->_client.get() != client) co_return;
            try {
                co_await self->onConnected(client->clientId());
                run->complete();
            } catch (...) {
                run->complete(std::current_exception());
            }
        }(this, run, client));
    };
    client->disconnectedCallback = [this, run, isCurrent] {
        if (!isCurrent()) return;
        onDisconnected();
        run->complete(std::make_exception_ptr(AmqpError(
            AmqpError::Kind::connectionClosed, QStringLiteral("Отключено от AMQP сервера."))));
    };
    client->errorCallback = [this, run, isCurrent,
                             id = client->clientId()](const AmqpError& error) {
        if (!isCurrent()) {
            logI(QStringLiteral("Rabbit: ошибка заменённого клиента client[%1] ").arg(id) +
                 error.text());
            return;
        }
        onError(error);
        run->complete(std::make_exception_ptr(error));
    };

    QTimer budget;
    budget.setSingleShot(true);
    QObject::connect(&budget, &QTimer::timeout, [run] {
        run->complete(std::make_exception_ptr(AmqpError(
            AmqpError::Kind::timeout, QStringLiteral("AMQP start did not complete in time"))));
    });
    budget.start(startBudgetMs(settings));
    runDetached(client->connect());
    co_await run->done.wait();
    if (run->failure) std::rethrow_exception(run->failure);
}

QCoro::Task<void> ServiceRabbit::stopListen() {
    logI(QStringLiteral("Rabbit stopListen запрошен isConnected[") +
         (_isConnected ? QStringLiteral("true") : QStringLiteral("false")) + QLatin1Char(']'));
    health()->markRabbitDisconnected();
    ++_listenGeneration;
    if (_client) {
        std::unique_ptr<AmqpService> client = std::move(_client);
        client->connectedCallback = {};
        client->disconnectedCallback = {};
        client->errorCallback = {};
        try {
            co_await client->close();
        } catch (const std::exception& error) {
            logE(QStringLiteral("Rabbit stopListen: ошибка закрытия AMQP client"), error);
        }
    }
    _isConnected = false;
}

QString ServiceRabbit::clientText() const {
    if (!_client) return QStringLiteral("null, channel: null");
    const auto channel = _client->channelId();
    return QString::number(_client->clientId()) + QStringLiteral(", channel: ") +
           (channel ? QString::number(*channel) : QStringLiteral("null"));
}

QCoro::Task<void> ServiceRabbit::onConnected(int clientId) {
    Q_UNUSED(clientId);
    AmqpService* client = _client.get();
    logI(QStringLiteral("Подключено к AMQP серверу. client: ") + clientText());
    health()->markRabbitConnected();
    _isConnected = true;
    const QString queueName = di.get<ServiceTerminals>()->terminalId() + QLatin1Char('-') +
                              di.get<Config>()->componentName();
    const QString channel = QString::number(client->channelId().value_or(0));
    try {
        if (!client->hasChannel()) logI(QStringLiteral("Missing channel"));
        co_await client->declareQueuePassive(queueName);
        if (_client.get() != client) co_return;
        logI(QStringLiteral("onQueue Channel ") + channel + QStringLiteral(" name ") + queueName);
        const int generation = ++_listenGeneration;
        // Handlers are named locals: g++ 12 destroys a lambda twice when it is a
        // temporary inside a co_await expression.
        AmqpService::MessageHandler onMessageHandler = [this](const QByteArray& body) {
            onMessage(body);
        };
        std::function<void(const AmqpError&)> onStreamError = [this, generation,
                                                               queueName](const AmqpError& error) {
            if (_listenGeneration != generation) return;
            logE(QStringLiteral("Ошибка потока Rabbit consumer queue[") + queueName +
                     QLatin1Char(']'),
                 error);
            health()->markRabbitError(error.text());
            _isConnected = false;
        };
        std::function<void()> onDone = [this, generation, queueName] {
            if (_listenGeneration != generation) return;
            logI(QStringLiteral("Rabbit consumer завершен queue[") + queueName + QLatin1Char(']'));
            health()->markRabbitDisconnected();
            _isConnected = false;
        };
        co_await client->consume(queueName, queueName, std::move(onMessageHandler),
                                 std::move(onStreamError), std::move(onDone));
        logI(QStringLiteral("onConsumer Channel ") + channel + QStringLiteral(" queue ") +
             queueName);
    } catch (const std::exception& error) {
        logE(QStringLiteral("Error: ") + errorText(error));
        // Without a consumer nothing arrives: the link must not count as operational.
        _isConnected = false;
        throw;
    }
}

void ServiceRabbit::onError(const AmqpError& error) {
    logE(QStringLiteral("An error occurred: ") + error.text() + QStringLiteral(" client: ") +
         clientText());
    health()->markRabbitError(error.text());
    _isConnected = false;
}

void ServiceRabbit::onDisconnected() {
    logI(QStringLiteral("Отключено от AMQP сервера. client: ") + clientText());
    health()->markRabbitDisconnected();
    _isConnected = false;
}

void ServiceRabbit::ignore(const QString& reason) {
    health()->markRabbitIgnored(reason);
}

void ServiceRabbit::onMessage(const QByteArray& body) {
    const QString bodyText = SecretMask::maskBody(body);
    logD(QStringLiteral("Received ") + bodyText);
    health()->markRabbitMessageReceived();
    try {
        const RabbitMessage message = RabbitMessage::fromBytes(body);
        const CreateTaskData* task = message.createTask();
        const UpdateConfigData* update = message.updateConfig();
        const QString messageTerminal = task     ? task->terminal_id
                                        : update ? update->terminal_id
                                                 : QString();
        const QString messageComponent = task     ? task->component_key
                                         : update ? update->key
                                                  : QString();
        const QString localTerminal = di.get<ServiceTerminals>()->terminalId();
        const QString component = di.get<Config>()->componentName();
        if (messageTerminal != localTerminal || messageComponent != component) {
            logT(QStringLiteral(
                     "Игнор сообщения: не совпали terminalId или componentKey messageTerminalId[") +
                 messageTerminal + QStringLiteral("] expectedTerminalId[") + localTerminal +
                 QStringLiteral("] messageComponentKey[") + messageComponent +
                 QStringLiteral("] expectedComponentKey[") + component + QLatin1Char(']'));
            ignore(QStringLiteral("несовпадение_terminal_или_component"));
            return;
        }
        if (message.isConfigUpdate() && update) {
            di.get<ServiceTerminals>()->updateConfig(update->data);
            return;
        }
        if (task && task->isGsUpdateContext()) {
            const AppContext& context = task->payload;
            const auto& pairing = di.get<ServicePayloads>()->data();
            const std::optional<QString> paired =
                pairing ? std::optional(pairing->payload.connection.terminal_id) : std::nullopt;
            if (!paired || !context.terminalId || *paired != *context.terminalId) {
                logI(QStringLiteral("Игнор сообщения от другого терминала. messageTerminalId[") +
                     messageTerminal + QStringLiteral("] contextTerminalId[") +
                     text(context.terminalId) + QStringLiteral("] payloadTerminalId[") +
                     text(paired) + QLatin1Char(']'));
                ignore(QStringLiteral("несовпадение_payload_terminal"));
                return;
            }
            std::optional<QDateTime> prev = _prevCreatedAt;
            const std::optional<QDateTime>& created = task->created_at;
            const QDateTime now = QDateTime::currentDateTime();
            const QDateTime horizon = now.addSecs(300);
            if (prev && *prev > horizon) {
                logE(
                    QStringLiteral("Сброс некорректного prevCreatedAt из будущего prevCreatedAt[") +
                    dateTimeText(prev) + QStringLiteral("] now[") + dateTimeText(now) +
                    QLatin1Char(']'));
                _prevCreatedAt.reset();
                prev.reset();
            }
            if (created && *created > horizon) {
                logE(QStringLiteral(
                         "Игнор сообщения с подозрительным createdAt из будущего newCreatedAt[") +
                     dateTimeText(created) + QStringLiteral("] now[") + dateTimeText(now) +
                     QLatin1Char(']'));
                ignore(QStringLiteral("createdAt_из_будущего"));
                return;
            }
            if (prev && created && *created < *prev) {
                const qint64 deltaMs = created->msecsTo(*prev);
                const QString times = QStringLiteral("prevCreatedAt[") + dateTimeText(prev) +
                                      QStringLiteral("] newCreatedAt[") + dateTimeText(created) +
                                      QStringLiteral("] deltaMs[") + QString::number(deltaMs) +
                                      QLatin1Char(']');
                if (deltaMs > 10000) {
                    logI(QStringLiteral("Игнор старого сообщения. ") + times);
                    ignore(QStringLiteral("старое_сообщение"));
                    return;
                }
                logI(QStringLiteral("Принимаем слегка несортированное сообщение ") + times);
            }
            if (!created)
                logI(QStringLiteral("Применяем контекст без createdAt prevCreatedAt[") +
                     dateTimeText(prev) + QStringLiteral("] contextTerminalId[") +
                     text(context.terminalId) + QLatin1Char(']'));
            _prevCreatedAt = created;
            const std::optional<bool>& opened = context.orderOpened;
            logI(QStringLiteral("Применяем app context createdAt[") + dateTimeText(created) +
                 QStringLiteral("] currentIikoScreen[") + text(context.currentIikoScreen) +
                 QStringLiteral("] orderOpened[") +
                 (opened ? (*opened ? QStringLiteral("true") : QStringLiteral("false"))
                         : QStringLiteral("null")) +
                 QStringLiteral("] orderId[") +
                 (context.order ? context.order->id : QStringLiteral("null")) +
                 QStringLiteral("] orderNumber[") +
                 (context.order ? text(context.order->number) : QStringLiteral("null")) +
                 QLatin1Char(']'));
            di.get<ServiceAppContext>()->setContext(context);
            di.get<ServiceTerminals>()->updateSubscribedAt();
            health()->markContextUpdated(created);
            return;
        }
        if (task && task->isGuestScreenPing()) {
            runDetached(di.get<PingTaskHandler>()->handle(*task));
            return;
        }
        logT(QStringLiteral("Игнор rabbit-сообщения с неподдерживаемым методом method[") +
             message.method + QLatin1Char(']'));
        ignore(QStringLiteral("неподдерживаемый_метод"));
    } catch (const std::exception& error) {
        logE(QStringLiteral("Failed decode payload [") + bodyText + QLatin1Char(']'), error);
        health()->markRabbitDecodeError(errorText(error));
        if (di.isRegistered<CrashReporter>())
            di.get<CrashReporter>()->captureException(QStringLiteral("RabbitDecodeError"),
                                                      errorText(error));
    }
}

QCoro::Task<void> ServiceRabbit::recoverConnection() {
    if (_isDisposed || _isRecovering) co_return;
    _isRecovering = true;
    logI(QStringLiteral("Rabbit recoverConnection: HTTP connect + subscribe"));
    _prevCreatedAt.reset();
    try {
        auto terminals = di.get<ServiceTerminals>();
        co_await terminals->sendConnect(false, false);
        co_await terminals->sendSubscribe(false, QStringLiteral("rabbit_reconnect"));
    } catch (const std::exception& error) {
        logE(QStringLiteral("Rabbit recoverConnection: ошибка"), error);
    }
    _isRecovering = false;
}

QCoro::Task<void> ServiceRabbit::onDispose() {
    _isDisposed = true;
    co_await stopListen();
}

QCoro::Task<void> PingTaskHandler::handle(CreateTaskData task) {
    if (task.id.isEmpty()) {
        logE(QStringLiteral("PingTaskHandler: пустой taskId"));
        co_return;
    }
    logI(QStringLiteral("PingTaskHandler: обработка guest_screen_ping taskId[") + task.id +
         QLatin1Char(']'));
    try {
        co_await di.get<ServiceTerminals>()->completeGuestScreenPingTask(task.id);
        logI(QStringLiteral("PingTaskHandler: задача завершена taskId[") + task.id +
             QLatin1Char(']'));
    } catch (const std::exception& error) {
        logE(QStringLiteral("PingTaskHandler: не удалось завершить задачу taskId[") + task.id +
                 QLatin1Char(']'),
             error);
    }
}
