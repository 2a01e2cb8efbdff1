/*
 * Keeps one AmqpService listening on this terminal's queue and passes its messages on.
 * startListen() replaces the client and waits on a SharedOutcome, which is settled by success, a
 * client failure, a stop or the time budget. watchClient() ties the client's signals to its id;
 * connected() leads, after a pause, to onConnected(), which checks the queue and starts the
 * consumer. Messages go through onMessage(), where address, pairing and creation time are checked
 * before applyContext() stores a context. _isConnected and health() follow these events, and the
 * generation numbers tell whether the consumer belongs to the current start.
 */
#include "link/amqp/service_rabbit.h"

#include <QCoroTimer>
#include <QTimer>

#include "backend/api/backend_clock.h"
#include "backend/crash/crash_reporter.h"
#include "link/amqp/ping_task_handler.h"
#include "link/service_app_context.h"
#include "link/service_connection_health.h"
#include "link/service_payloads.h"
#include "link/service_terminals.h"
#include "support/async/unhandled.h"
#include "support/config.h"
#include "support/di/registry.h"
#include "support/logging/log.h"
#include "support/secret_mask.h"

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

ServiceRabbit::ServiceRabbit() = default;
ServiceRabbit::~ServiceRabbit() = default;

// Adds up the limits of the steps, so that the client's own, more exact error normally comes
// before the budget's timeout. With the default settings it is 5 * 9000 + 4 * 1500 + 2 * 3000 +
// 1000 = 58000 ms, plus connectedPauseMs; the two extra RPC limits cover the queue check and the
// consumer.
int ServiceRabbit::startBudgetMs(const AmqpSettings& settings) {
    const int perAttempt =
        settings.socketTimeoutMs + settings.handshakeTimeoutMs + settings.rpcTimeoutMs;
    return settings.connectionAttempts * perAttempt +
           (settings.connectionAttempts - 1) * settings.attemptWaitMs + connectedPauseMs +
           2 * settings.rpcTimeoutMs + 1000;
}

QCoro::Task<void> ServiceRabbit::startListen(RabbitMQConfig config) {
    // A call made during a running start joins it and shares its outcome; the config passed with
    // that call is not used.
    if (_startListenFuture) {
        logI(QStringLiteral("Rabbit startListen: ожидаем завершение предыдущего"));
        // A local copy, because the member may be reset while this call still waits.
        const auto running = _startListenFuture;
        co_await running->wait();
        co_return;
    }
    const auto run = std::make_shared<SharedOutcome>();
    // Published before the first await, so that calls arriving meanwhile find it.
    _startListenFuture = run;
    // Exceptions are stored in run instead of leaving at once, so that joined callers learn of the
    // failure too.
    try {
        co_await _startListenImpl(std::move(config));
        run->complete();
    } catch (...) {
        run->complete(std::current_exception());
    }
    // Cleared only while it is still this run, so another start's entry is not removed.
    if (_startListenFuture == run) _startListenFuture.reset();
    // The first caller takes its result from the same place as those that joined.
    co_await run->wait();
}

QCoro::Task<void> ServiceRabbit::_startListenImpl(RabbitMQConfig config) {
    _rabbitMqConfig = config;
    logI(QStringLiteral("Rabbit startListen запрошен host[") + config.host +
         QStringLiteral("] port[") + config.port + QStringLiteral("] vhost[") + config.vhost +
         QStringLiteral("] user[") + config.user + QLatin1Char(']'));
    // From here on the old consumer's number no longer matches, so its events do not count as
    // those of the current one.
    ++_listenGeneration;
    // The old client is closed before a new one is made, so two do not consume from the queue side
    // by side.
    co_await stopListen();
    // The first context after a restart is not measured against one from the earlier session.
    _prevCreatedAt.reset();

    AmqpSettings settings;
    settings.host = config.host;
    settings.port = AmqpSettings::portOf(config.port);
    settings.vhost = config.vhost;
    settings.user = config.user;
    settings.password = config.password;
    settings.connectionName = di.get<Config>()->componentName();
    _client = std::make_unique<AmqpService>(settings);
    const auto run = std::make_shared<SharedOutcome>();
    // Lets stopListen() find and end this start while it is still waiting below.
    _clientStart = run;
    // Connected before connect() runs, so that no signal is missed.
    watchClient(_client.get(), run);

    // Lives in the coroutine's frame: when the start ends, the timer is destroyed and cannot fire
    // later.
    QTimer budget;
    budget.setSingleShot(true);
    QObject::connect(&budget, &QTimer::timeout, [run] {
        run->complete(std::make_exception_ptr(AmqpError(
            AmqpError::Kind::timeout, QStringLiteral("AMQP start did not complete in time"))));
    });
    budget.start(startBudgetMs(settings));
    // Not awaited, since the result comes back through the signals and run. The client's own
    // connect() ends before the queue is checked, so awaiting it would not be enough.
    runDetached(_client->connect());
    co_await run->wait();
}

// Every event names its client by its id, never by its address: a replaced client's
// late events change nothing.
void ServiceRabbit::watchClient(AmqpService* client, const std::shared_ptr<SharedOutcome>& run) {
    const int id = client->clientId();
    // The client is also the context object of these connections, so they end with it.
    QObject::connect(client, &AmqpService::connected, client,
                     [this, run, id] { runDetached(_onConnectedAfterPause(id, run)); });
    // Ends a start that is still waiting. Once the consumer runs, the same signal reports failures
    // of the stream.
    QObject::connect(client, &AmqpService::failed, client, [this, run, id](const AmqpError& error) {
        onClientFailed(id, error);
        if (isCurrentClient(id)) run->complete(std::make_exception_ptr(error));
    });
    // Follows failed() when the error is connection-level, so health is marked first with the
    // error and then as disconnected.
    QObject::connect(client, &AmqpService::disconnected, client, [this, run, id] {
        if (!isCurrentClient(id)) return;
        onDisconnected();
        run->complete(std::make_exception_ptr(AmqpError(
            AmqpError::Kind::connectionClosed, QStringLiteral("Отключено от AMQP сервера."))));
    });
    QObject::connect(client, &AmqpService::messageReceived, client,
                     [this, id](const QByteArray& body) {
                         if (isCurrentClient(id)) onMessage(body);
                     });
    QObject::connect(client, &AmqpService::messageDropped, client, [this, id](quint64 size) {
        if (!isCurrentClient(id)) return;
        logW(QStringLiteral("Игнор слишком большого rabbit-сообщения size[%1]").arg(size));
        // A dropped message still proves that the link delivers, so it counts as received as well
        // as ignored.
        health()->markRabbitMessageReceived();
        ignore(QStringLiteral("слишком_большое_сообщение"));
    });
    QObject::connect(client, &AmqpService::consumerCancelled, client,
                     [this, id] { onConsumerCancelled(id); });
}

QCoro::Task<void> ServiceRabbit::_onConnectedAfterPause(int clientId,
                                                        std::shared_ptr<SharedOutcome> run) {
    // This object may be destroyed during the pause. The weak pointer shows that without touching
    // a member, so it must be tested before isCurrentClient().
    const std::weak_ptr<int> alive = _lifetime;
    co_await QCoro::sleepFor(std::chrono::milliseconds(connectedPauseMs));
    // Leaves run alone: a client is replaced through stopListen(), which has already settled it.
    if (alive.expired() || !isCurrentClient(clientId)) co_return;
    try {
        co_await onConnected(clientId);
        run->complete();
    } catch (...) {
        // Hands a failed queue check or consumer start to the waiting startListen().
        run->complete(std::current_exception());
    }
}

QCoro::Task<void> ServiceRabbit::stopListen() {
    logI(QStringLiteral("Rabbit stopListen запрошен isConnected[") +
         (_isConnected ? QStringLiteral("true") : QStringLiteral("false")) + QLatin1Char(']'));
    // The steps up to the close run without a suspension, so other code on the event loop sees
    // them as one change.
    health()->markRabbitDisconnected();
    ++_listenGeneration;
    _consumerGeneration.reset();
    // Without this, a start cut off by the stop would wait until its budget ran out.
    if (const auto pending = _clientStart.lock())
        pending->complete(std::make_exception_ptr(
            AmqpError(AmqpError::Kind::connectionClosed, QStringLiteral("AMQP client stopped"))));
    if (_client) {
        // Moved out before the await, so that the member is free and a later start can put its own
        // client there while this one closes.
        std::unique_ptr<AmqpService> client = std::move(_client);
        // Cuts the handlers set up by watchClient(), so nothing the old client emits while closing
        // reaches this object.
        QObject::disconnect(client.get(), nullptr, nullptr, nullptr);
        // A failed close is only logged: the client is destroyed at the end of the block in either
        // case.
        try {
            co_await client->close();
        } catch (const std::exception& error) {
            logE(QStringLiteral("Rabbit stopListen: ошибка закрытия AMQP client"), error);
        }
    }
    _isConnected = false;
}

// Fills the rest of a log line ending in "client: ", for example "3, channel: 301".
QString ServiceRabbit::clientText() const {
    if (!_client) return QStringLiteral("null, channel: null");
    const auto channel = _client->channelId();
    return QString::number(_client->clientId()) + QStringLiteral(", channel: ") +
           (channel ? QString::number(*channel) : QStringLiteral("null"));
}

QCoro::Task<void> ServiceRabbit::onConnected(int clientId) {
    // A plain pointer into _client, which may dangle after an await; the checks below therefore
    // return before it is used again.
    AmqpService* client = _client.get();
    logI(QStringLiteral("Подключено к AMQP серверу. client: ") + clientText());
    health()->markRabbitConnected();
    // Set before the consumer exists and taken back in the catch block if the queue check or the
    // consumer fails.
    _isConnected = true;
    // The queue has to exist already: the passive declare below checks for it and does not create
    // it.
    const QString queueName = di.get<ServiceTerminals>()->terminalId() + QLatin1Char('-') +
                              di.get<Config>()->componentName();
    // Read before the awaits, so the later log lines need not ask the client.
    const QString channel = QString::number(client->channelId().value_or(0));
    try {
        if (!client->hasChannel()) logI(QStringLiteral("Missing channel"));
        co_await client->declareQueuePassive(queueName);
        if (!isCurrentClient(clientId)) co_return;
        logI(QStringLiteral("onQueue Channel ") + channel + QStringLiteral(" name ") + queueName);
        co_await client->consume(queueName, queueName);
        // consume() also returns normally when its service was destroyed meanwhile, so a replaced
        // client must be caught here, before it is recorded as the current consumer.
        if (!isCurrentClient(clientId)) co_return;
        // Makes both numbers equal, which marks the consumer as live: from 4, both become 5. The
        // next stopListen() moves the counter to 6 and clears the consumer's number.
        _consumerGeneration = ++_listenGeneration;
        _consumerQueue = queueName;
        logI(QStringLiteral("onConsumer Channel ") + channel + QStringLiteral(" queue ") +
             queueName);
    } catch (const std::exception& error) {
        logE(QStringLiteral("Error: ") + errorText(error));
        // Without a consumer nothing arrives: the link must not count as operational.
        _isConnected = false;
        // Passed on so that _onConnectedAfterPause() can settle the start with this error.
        throw;
    }
}

void ServiceRabbit::onClientFailed(int clientId, const AmqpError& error) {
    // A replaced client's error is logged and changes neither health nor _isConnected.
    if (!isCurrentClient(clientId)) {
        logI(QStringLiteral("Rabbit: ошибка заменённого клиента client[%1] ").arg(clientId) +
             error.text());
        return;
    }
    // Equal only while a consumer is live, which separates a broken stream from a failed start; an
    // empty number matches no generation. onError() below handles both cases.
    if (_consumerGeneration == _listenGeneration) {
        logE(QStringLiteral("Ошибка потока Rabbit consumer queue[") + _consumerQueue +
                 QLatin1Char(']'),
             error);
        health()->markRabbitError(error.text());
        _isConnected = false;
    }
    onError(error);
}

void ServiceRabbit::onConsumerCancelled(int clientId) {
    // Needs both the current client and a live consumer, or a late cancel would mark a newer link
    // as down.
    if (!isCurrentClient(clientId) || _consumerGeneration != _listenGeneration) return;
    logI(QStringLiteral("Rabbit consumer завершен queue[") + _consumerQueue + QLatin1Char(']'));
    health()->markRabbitDisconnected();
    _isConnected = false;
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

void ServiceRabbit::ignore(const QString& reason) const {
    health()->markRabbitIgnored(reason);
}

void ServiceRabbit::onMessage(const QByteArray& body) {
    // The log lines use the masked text; the decoder below gets the original body.
    const QString bodyText = SecretMask::maskBody(body);
    logD(QStringLiteral("Received ") + bodyText);
    // Counted before decoding, so ignored and malformed messages also show that the link works.
    health()->markRabbitMessageReceived();
    try {
        const RabbitMessage message = RabbitMessage::fromBytes(body);
        // The check itself logs and records why a message was refused, so nothing is added here.
        if (!isAddressedToUs(message)) return;
        if (message.isConfigUpdate() && message.updateConfig()) {
            di.get<ServiceTerminals>()->updateConfig(message.updateConfig()->data);
            return;
        }
        // Points into message and is valid only inside this block; work that goes on longer needs
        // a copy.
        const CreateTaskData* task = message.createTask();
        if (task && task->isGsUpdateContext()) {
            // The order matters: a context from another terminal is turned away before the time
            // check, which can reset _prevCreatedAt.
            if (isFromPairedTerminal(*task) && isAcceptedByCreationTime(*task)) applyContext(*task);
            return;
        }
        if (task && task->isGuestScreenPing()) {
            // Started detached, so a slow completion does not hold up the messages behind it.
            runDetached(di.get<PingTaskHandler>()->handle(*task));
            return;
        }
        // Reached by messages that passed the address check but match none of the branches above.
        logT(QStringLiteral("Игнор rabbit-сообщения с неподдерживаемым методом method[") +
             message.method + QLatin1Char(']'));
        ignore(QStringLiteral("неподдерживаемый_метод"));
    } catch (const std::exception& error) {
        // The exception ends here, so one bad message does not break the listener: the error is
        // logged and recorded, and the next message is handled as usual.
        logE(QStringLiteral("Failed decode payload [") + bodyText + QLatin1Char(']'), error);
        health()->markRabbitDecodeError(errorText(error));
        // The crash reporter is optional, so its registration is checked first.
        if (di.isRegistered<CrashReporter>())
            di.get<CrashReporter>()->captureException(QStringLiteral("RabbitDecodeError"),
                                                      errorText(error));
    }
}

bool ServiceRabbit::isAddressedToUs(const RabbitMessage& message) const {
    const CreateTaskData* task = message.createTask();
    const UpdateConfigData* update = message.updateConfig();
    // Tasks and config updates keep their address in different fields; a message that is neither
    // is compared with empty ids.
    const QString messageTerminal = task     ? task->terminal_id
                                    : update ? update->terminal_id
                                             : QString();
    const QString messageComponent = task ? task->component_key : update ? update->key : QString();
    const QString localTerminal = di.get<ServiceTerminals>()->terminalId();
    const QString component = di.get<Config>()->componentName();
    // Both parts have to match, since several components may belong to one terminal.
    if (messageTerminal == localTerminal && messageComponent == component) return true;
    logT(QStringLiteral(
             "Игнор сообщения: не совпали terminalId или componentKey messageTerminalId[") +
         messageTerminal + QStringLiteral("] expectedTerminalId[") + localTerminal +
         QStringLiteral("] messageComponentKey[") + messageComponent +
         QStringLiteral("] expectedComponentKey[") + component + QLatin1Char(']'));
    ignore(QStringLiteral("несовпадение_terminal_или_component"));
    return false;
}

// Compares the terminal named inside the context with the paired one, whereas isAddressedToUs()
// looked at the task's own terminal. If either is unknown, the context is refused.
bool ServiceRabbit::isFromPairedTerminal(const CreateTaskData& task) const {
    const AppContext& context = task.payload;
    const auto& pairing = di.get<ServicePayloads>()->data();
    const std::optional<QString> paired =
        pairing ? std::optional(pairing->payload.connection.terminal_id) : std::nullopt;
    if (paired && context.terminalId && *paired == *context.terminalId) return true;
    logI(QStringLiteral("Игнор сообщения от другого терминала. messageTerminalId[") +
         task.terminal_id + QStringLiteral("] contextTerminalId[") + text(context.terminalId) +
         QStringLiteral("] payloadTerminalId[") + text(paired) + QLatin1Char(']'));
    ignore(QStringLiteral("несовпадение_payload_terminal"));
    return false;
}

// Live contexts may arrive a little out of order; older ones than 10 s before the last
// accepted one, and ones from the far future, are not shown.
bool ServiceRabbit::isAcceptedByCreationTime(const CreateTaskData& task) {
    std::optional<QDateTime> prev = _prevCreatedAt;
    const std::optional<QDateTime>& created = task.created_at;
    // The back end's time: the screen's own clock may be minutes off.
    const QDateTime now = di.get<BackendClock>()->now().toLocalTime();
    // Times up to five minutes ahead of the back end's clock are tolerated.
    const QDateTime horizon = now.addSecs(300);
    // Kept, such a reference would make genuine contexts look old and have them refused.
    if (prev && *prev > horizon) {
        logE(QStringLiteral("Сброс некорректного prevCreatedAt из будущего prevCreatedAt[") +
             dateTimeText(prev) + QStringLiteral("] now[") + dateTimeText(now) + QLatin1Char(']'));
        _prevCreatedAt.reset();
        prev.reset();
    }
    // Refused before it can become the new reference in applyContext().
    if (created && *created > horizon) {
        logE(
            QStringLiteral("Игнор сообщения с подозрительным createdAt из будущего newCreatedAt[") +
            dateTimeText(created) + QStringLiteral("] now[") + dateTimeText(now) +
            QLatin1Char(']'));
        ignore(QStringLiteral("createdAt_из_будущего"));
        return false;
    }
    // Skipped when either time is missing, as there is nothing to compare.
    if (prev && created && *created < *prev) {
        const qint64 deltaMs = created->msecsTo(*prev);
        const QString times = QStringLiteral("prevCreatedAt[") + dateTimeText(prev) +
                              QStringLiteral("] newCreatedAt[") + dateTimeText(created) +
                              QStringLiteral("] deltaMs[") + QString::number(deltaMs) +
                              QLatin1Char(']');
        // With 12:00:00 accepted last, 11:59:50 still passes, since exactly 10000 ms is allowed,
        // and 11:59:49 is ignored.
        if (deltaMs > 10000) {
            logI(QStringLiteral("Игнор старого сообщения. ") + times);
            ignore(QStringLiteral("старое_сообщение"));
            return false;
        }
        logI(QStringLiteral("Принимаем слегка несортированное сообщение ") + times);
    }
    // A context without a time is accepted, since its age cannot be judged.
    if (!created)
        logI(QStringLiteral("Применяем контекст без createdAt prevCreatedAt[") +
             dateTimeText(prev) + QStringLiteral("] contextTerminalId[") +
             text(task.payload.terminalId) + QLatin1Char(']'));
    return true;
}

void ServiceRabbit::applyContext(const CreateTaskData& task) {
    const AppContext& context = task.payload;
    const std::optional<QDateTime>& created = task.created_at;
    // Takes this context's time even if it is earlier or missing. After 12:00:00, an accepted
    // 11:59:55 moves the oldest allowed time to 11:59:45; a missing one leaves the next context
    // without a comparison.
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
         (context.order ? text(context.order->number) : QStringLiteral("null")) + QLatin1Char(']'));
    di.get<ServiceAppContext>()->setContext(context);
    di.get<ServiceTerminals>()->updateSubscribedAt();
    health()->markContextUpdated(created);
}

QCoro::Task<void> ServiceRabbit::recoverConnection() {
    // A second call during a recovery returns at once instead of waiting for it, and after
    // disposal none is started.
    if (_isDisposed || _isRecovering) co_return;
    _isRecovering = true;
    logI(QStringLiteral("Rabbit recoverConnection: HTTP connect + subscribe"));
    // The first context after the recovery is accepted without comparison to those before the
    // break.
    _prevCreatedAt.reset();
    try {
        // Lives in the coroutine's frame, so the pointer passed below stays valid across the
        // await.
        auto step = ServiceTerminals::LinkStep::connect;
        co_await di.get<ServiceTerminals>()->connectAndSubscribe(
            CallOptions::unattended(), QStringLiteral("rabbit_reconnect"), &step);
    } catch (const std::exception& error) {
        logE(QStringLiteral("Rabbit recoverConnection: ошибка"), error);
    }
    // Reached after a caught error as well, so that a failed recovery does not block the next one.
    _isRecovering = false;
}

QCoro::Task<void> ServiceRabbit::onDispose() {
    // Set before the await, so a recovery requested while the client closes is refused.
    _isDisposed = true;
    co_await stopListen();
}
