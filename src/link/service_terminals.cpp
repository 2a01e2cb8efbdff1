/*
 * Connects this screen to the terminals service, subscribes it at the paired terminal and follows
 * the subscribe task to its end. The connect answer is kept in memory and in storage, and its
 * broker settings start the listener. A subscribe sends a task to the paired component, polls
 * while it is unfinished, and on success starts the ping timer and hands the returned context to
 * ServiceAppContext. A failed connect or subscribe throws, while a subscribe without a pairing
 * returns an empty result. The stored answer can be read only once the secrets are loaded, which
 * restore() waits for.
 */
#include "link/service_terminals.h"

#include <QCoroTimer>
#include <QElapsedTimer>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUuid>

#include "backend/api/request.h"
#include "backend/api/rest_clients.h"
#include "link/amqp/service_rabbit.h"
#include "link/service_app_context.h"
#include "link/service_connection_health.h"
#include "link/service_payloads.h"
#include "support/async/unhandled.h"
#include "support/config.h"
#include "support/logging/log.h"
#include "support/secret_mask.h"
#include "support/storage/stored_json.h"

using namespace std::chrono_literals;

namespace {

std::shared_ptr<ServiceConnectionHealth> health() {
    return di.get<ServiceConnectionHealth>();
}

// A string comes back bare, without JSON quotes, so it can be shown as a message; other values
// become their JSON text.
QString jsonText(const QJsonValue& value) {
    if (value.isString()) return value.toString();
    return QString::fromUtf8(OrderedJson::fromJsonValue(value).toJsonText());
}

}  // namespace

QString taskResultText(const std::optional<QJsonValue>& result) {
    return result ? jsonText(*result) : QStringLiteral("null");
}

namespace {

// A failed call may carry no exception, so the empty pointer is caught here and errorText() only
// gets a real one.
QString detailsText(const std::exception_ptr& error) {
    return error ? errorText(error) : QStringLiteral("null");
}

}  // namespace

void ServiceTerminals::init() {
    loadTerminalId();
    _connectData =
        readStoredJson(*di.get<ToolsStorage>(), keyStorage,
                       [](const QJsonObject& object) { return ConnectResponse::fromJson(object); });
    // Set even when nothing was stored, so a later restore() does not read again.
    _restored = true;
}

void ServiceTerminals::loadTerminalId() {
    // A plain preference: known at once, before the keyring answers.
    auto storage = di.get<ToolsStorage>();
    _terminalId = storage->getString(keyTerminalId);
    if (_terminalId.isEmpty()) {
        // Saved as soon as it is made, so the next start finds the same identity; otherwise the
        // back end would meet a new terminal each time.
        _terminalId = QUuid::createUuid().toString(QUuid::WithoutBraces);
        storage->putString(keyTerminalId, _terminalId);
    }
}

QCoro::Task<void> ServiceTerminals::restore() {
    if (_restored) co_return;
    // Done before the wait below, so terminalId() is usable while the secrets are still loading.
    if (_terminalId.isEmpty()) loadTerminalId();
    // The object may be destroyed while this coroutine is suspended; the watch is a local, so it
    // can be checked afterwards without touching a member.
    const std::weak_ptr<int> alive = _lifetime.watch();
    co_await di.get<ToolsStorage>()->secretsLoaded();
    // _restored is tested a second time because setData() may have run during the wait, and init()
    // would then replace a fresh connect answer with the older stored one.
    if (!alive.expired() && !_restored) init();
}

void ServiceTerminals::setData(std::optional<ConnectResponse> response) {
    // The answer holds the settings PIN and the broker configuration, so its text is masked before
    // it reaches the log.
    logI(QStringLiteral("Вызван ") +
         (response ? SecretMask::maskText(response->jsonText()) : QStringLiteral("null")));
    _connectData = std::move(response);
    // Newer than whatever the keyring still holds.
    _restored = true;
    writeStoredJson(*di.get<ToolsStorage>(), keyStorage, _connectData);
}

void ServiceTerminals::clear() {
    // Leaves _restored true, so a later restore() cannot bring the dropped answer back. The
    // terminal identity is kept; only the connect answer and the ping timer go.
    setData(std::nullopt);
    _pingValidation.stopSubscriptionTimer();
}

// Optional values are left out when empty rather than sent as blanks: an unnamed device on an
// unpaired screen sends just Device.os and Device.DeviceGuid. The Iiko attributes need a pairing
// payload.
QCoro::Task<QList<Attribute>> ServiceTerminals::_buildConnectAttributes() {
    QList<Attribute> attributes{{QStringLiteral("Device.os"), QStringLiteral("windows")}};
    const QString deviceName = di.get<ServiceDevice>()->getDeviceName();
    if (!deviceName.isEmpty()) attributes.append({QStringLiteral("Device.name"), deviceName});
    // No package information is read in this program, so no version attribute exists.
    logE(QStringLiteral("Connect: не удалось прочитать версию приложения"),
         QStringLiteral("version unavailable"));
    logI(QStringLiteral("Connect: версия приложения недоступна, атрибут App.*.Version пропущен"));
    if (!_terminalId.isEmpty())
        attributes.append({QStringLiteral("Device.DeviceGuid"), _terminalId});
    if (const auto& pairing = di.get<ServicePayloads>()->data()) {
        const TerminalInfo& info = pairing->payload.terminal_info;
        const auto append = [&](const QString& value, const char* key) {
            if (!value.isEmpty()) attributes.append({QLatin1String(key), value});
        };
        append(info.restaurant.address, "Iiko.Restaurant.Address");
        append(info.restaurant.company_name, "Iiko.Restaurant.CompanyName");
        append(info.restaurant.name, "Iiko.Restaurant.Name");
        append(info.terminal.name, "Iiko.Terminal.Name");
        append(info.terminal_group.id, "Iiko.Terminal.Group.Id");
        append(info.terminal_group.name, "Iiko.Terminal.Group.Name");
    }
    co_return attributes;
}

QCoro::Task<ConnectResponse> ServiceTerminals::sendConnect(CallOptions options) {
    const ConnectResponse response = co_await _sendConnectCall(options);
    // The answer is already stored at this point, so a listener that fails to start throws to the
    // caller but leaves connectData() filled.
    co_await di.get<ServiceRabbit>()->startListen(response.rabbit_mq_config);
    co_return response;
}

QCoro::Task<void> ServiceTerminals::connectAndSubscribe(CallOptions options, QString source,
                                                        LinkStep* failedStep) {
    *failedStep = LinkStep::connect;
    // The caller's options cover the connect only; the subscribe below is unattended, so it shows
    // no progress and no error display of its own.
    const ConnectResponse response = co_await _sendConnectCall(options);
    // The task begins running here, not at its co_await further down, which lets the listener
    // start while the subscribe is under way.
    QCoro::Task<void> listening = di.get<ServiceRabbit>()->startListen(response.rabbit_mq_config);
    std::exception_ptr subscribeFailure;
    try {
        co_await sendSubscribe(CallOptions::unattended(), source);
    } catch (...) {
        // Held back so that the listener's start is awaited in either case. If both fail, the
        // listener's exception leaves first and failedStep stays connect; it becomes subscribe
        // only when the listener started and the subscribe threw. An unpaired screen throws
        // nothing here and counts as done.
        subscribeFailure = std::current_exception();
    }
    co_await std::move(listening);
    if (subscribeFailure) {
        *failedStep = LinkStep::subscribe;
        std::rethrow_exception(subscribeFailure);
    }
}

QCoro::Task<ConnectResponse> ServiceTerminals::_sendConnectCall(CallOptions options) {
    ConnectData data;
    data.attributes = co_await _buildConnectAttributes();
    const QString component = di.get<Config>()->componentName();
    // Unattended calls never end the session: a passing token failure must not unpair the screen.
    Request<ConnectResponse> request(
        di.get<TerminalsRestClient>()->sendConnect(component, data, _terminalId),
        options.showDefaultErrors, options.showDefaultErrors);
    if (options.withProgressDialog) request.withProgressDialog();
    const auto details = co_await request.send();
    if (details.isError) throwFailureOf(details, QStringLiteral("Failed terminals connect"));
    // Stored before returning, so the settings PIN and config are current by the time a caller
    // starts the listener.
    setData(*details.data);
    co_return *details.data;
}

// Merges new config data into the connect answer held in memory; storage is not written here.
// Without a connect answer the data is only logged.
void ServiceTerminals::updateConfig(const TerminalConfigData& data) {
    logI(QStringLiteral("data [") + SecretMask::maskText(data.jsonText()) + QLatin1Char(']'));
    if (_connectData)
        _connectData = _connectData->copyWithConfig(_connectData->config.copyWithData(data));
}

// The PIN from the connect answer wins; the configured default serves while there is no answer, no
// config data or no PIN in it.
QString ServiceTerminals::getSettingsPin() const {
    if (_connectData && _connectData->config.data && _connectData->config.data->settings_pin)
        return *_connectData->config.data->settings_pin;
    return di.get<Config>()->defaultSettingsPin();
}

// Needs all three at once: a connect answer, a connected broker and a context to show. A screen
// that has connected but not yet received a context is not operational.
bool ServiceTerminals::isOperational() const {
    return _connectData && di.get<ServiceRabbit>()->isConnected() &&
           di.get<ServiceAppContext>()->context();
}

void ServiceTerminals::onDispose() {
    _pingValidation.stopSubscriptionTimer();
}

// Subscribe and tasks.

QCoro::Task<std::optional<TaskResponse>> ServiceTerminals::sendSubscribe(CallOptions options,
                                                                         QString source) {
    const QString deviceName = di.get<ServiceDevice>()->getDeviceName();
    const auto& pairing = di.get<ServicePayloads>()->data();
    if (!pairing) {
        logE(QStringLiteral("sendSubscribe[") + source +
             QStringLiteral("] пропущен: pluginConnectionData == null"));
        health()->markSubscribeError(QStringLiteral("pluginConnectionData == null"), source);
        // Returns empty instead of throwing, so callers can tell an unpaired screen from a failed
        // subscribe.
        co_return std::nullopt;
    }
    // Copied, because pairing refers to the live payload, which may be replaced or cleared while
    // this coroutine waits for the answer.
    const Connection connection = pairing->payload.connection;
    QElapsedTimer started;
    started.start();
    logI(QStringLiteral("sendSubscribe[") + source + QStringLiteral("] старт terminalIdПлагина[") +
         connection.terminal_id + QStringLiteral("] componentПлагина[") +
         connection.component_name + QStringLiteral("] terminalIdЛокальный[") + _terminalId +
         QLatin1Char(']'));
    // Two identities meet here: the task names this screen by its own _terminalId, while the
    // request is addressed to the component and terminal from the pairing.
    const TaskData task =
        TaskData::guestScreenSubscribe(_terminalId, deviceName, di.get<Config>()->componentName());
    Request<TaskResponse> request(di.get<TerminalsRestClient>()->sendTask(
                                      connection.component_name, task, connection.terminal_id),
                                  options.showDefaultErrors, options.showDefaultErrors);
    if (options.withProgressDialog) request.withProgressDialog();
    const auto details = co_await request.send();
    const QString elapsed = QString::number(started.elapsed());
    if (details.isError) {
        const QString failure = detailsText(details.firstError());
        logE(QStringLiteral("sendSubscribe[") + source +
             QStringLiteral("] ошибка запроса elapsedMs[") + elapsed +
             QStringLiteral("] details[") + failure + QLatin1Char(']'));
        health()->markSubscribeError(failure, source);
        throwFailureOf(details, QStringLiteral("Failed terminals connect"));
    }
    std::exception_ptr failure;
    std::optional<TaskResponse> final;
    try {
        // The first answer often only says that the task was accepted, so its outcome is awaited
        // before being judged. Errors from polling, from a failed status and from applying the
        // context all reach the same handler below.
        final = co_await _resolveFinalTaskResponse(*details.data);
        logI(QStringLiteral("sendSubscribe[") + source +
             QStringLiteral("] финальный ответ status[") + QString::number(final->status) +
             QStringLiteral("] elapsedMs[") + elapsed + QLatin1Char(']'));
        co_await _handleSubscribeTaskResponse(*final, source);
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        logE(QStringLiteral("sendSubscribe[") + source +
                 QStringLiteral("] ошибка обработки elapsedMs[") + elapsed + QLatin1Char(']'),
             errorText(failure));
        health()->markSubscribeError(errorText(failure), source);
        std::rethrow_exception(failure);
    }
    co_return final;
}

// Only the succeeded status counts as subscribed. Any other one is logged, counted and thrown as
// FailedSubscribeError, whose message may be empty when the result explains nothing.
QCoro::Task<void> ServiceTerminals::_handleSubscribeTaskResponse(TaskResponse response,
                                                                 QString source) {
    if (response.is(TaskStatus::succeeded)) {
        health()->markSubscribeSuccess(source);
        updateSubscribedAt();
        // Started before the result is looked at: a success without an object as its result still
        // begins ping validation and leaves the current context as it was.
        startSubscriptionTimer();
        if (response.result && response.result->isObject()) {
            const AppContext context = AppContext::fromJson(response.result->toObject());
            di.get<ServiceAppContext>()->setContext(context);
            const auto& opened = context.orderOpened;
            logI(QStringLiteral("sendSubscribe[") + source +
                 QStringLiteral("] контекст применен terminalIdКонтекста[") +
                 context.terminalId.value_or(QStringLiteral("null")) +
                 QStringLiteral("] currentIikoScreen[") +
                 context.currentIikoScreen.value_or(QStringLiteral("null")) +
                 QStringLiteral("] orderOpened[") +
                 (opened ? (*opened ? QStringLiteral("true") : QStringLiteral("false"))
                         : QStringLiteral("null")) +
                 QLatin1Char(']'));
        }
        co_return;
    }
    const std::optional<QString> message = _extractTaskErrorMessage(response.result);
    const QString described = QStringLiteral("status[") + QString::number(response.status) +
                              QStringLiteral("] result[") + taskResultText(response.result) +
                              QLatin1Char(']');
    logE(QStringLiteral("sendSubscribe[") + source + QStringLiteral("] завершился неуспешно ") +
         described);
    health()->markSubscribeError(described, source);
    throw FailedSubscribeError(message);
}

// Polls only an unfinished task and passes a final one through, whether it succeeded or not. A
// status that is neither is thrown, so it cannot be taken for an outcome.
QCoro::Task<TaskResponse> ServiceTerminals::_resolveFinalTaskResponse(TaskResponse response) {
    if (response.is(TaskStatus::notFinished)) co_return co_await _pollTaskUntilFinal(response.id);
    if (response.isFinal()) co_return response;
    throw FailedSubscribeError(QStringLiteral("Неожиданный статус задачи: ") +
                               QString::number(response.status));
}

QCoro::Task<TaskResponse> ServiceTerminals::_pollTaskUntilFinal(QString taskId) {
    QElapsedTimer since;
    since.start();
    // The limit of 60 seconds is tested before each fetch, not during it: a fetch begun at 59.5 s
    // may finish at 61 s and its final answer is still returned. An exception from a fetch ends
    // the polling at once.
    while (since.elapsed() < 60000) {
        const TaskResponse task = co_await _fetchTask(taskId);
        if (task.isFinal()) co_return task;
        co_await QCoro::sleepFor(1s);
    }
    throw FailedSubscribeError(QStringLiteral("Таймаут ожидания задачи taskId[") + taskId +
                               QLatin1Char(']'));
}

QCoro::Task<TaskResponse> ServiceTerminals::_fetchTask(QString taskId) {
    co_return co_await runBackgroundCall(di.get<TerminalsRestClient>()->getTask(taskId),
                                         QStringLiteral("Failed get task"));
}

// Finds the text to show for a failed task. {"message":"busy"} gives busy, {"message":null} gives
// nothing, and an object without that key gives its whole JSON text. A plain string is returned as
// it is.
std::optional<QString> ServiceTerminals::_extractTaskErrorMessage(
    const std::optional<QJsonValue>& result) {
    if (!result || result->isNull() || result->isUndefined()) return std::nullopt;
    if (result->isString()) return result->toString();
    if (result->isObject() && result->toObject().contains(QLatin1String("message"))) {
        const QJsonValue message = result->toObject().value(QLatin1String("message"));
        if (message.isNull()) return std::nullopt;
        return jsonText(message);
    }
    return jsonText(*result);
}

QCoro::Task<void> ServiceTerminals::completeGuestScreenPingTask(QString taskId) {
    co_await runBackgroundCall(di.get<TerminalsRestClient>()->completeTask(
                                   QStringLiteral("{}"), QStringLiteral("1"), taskId),
                               QStringLiteral("Failed complete task"));
}

// Ping validation.

void ServiceTerminals::startSubscriptionTimer() {
    // Reached after each successful subscribe; clear() and onDispose() stop the same timer.
    _pingValidation.startSubscriptionTimer();
}

bool ServiceTerminals::isSubscriptionTimerActive() const {
    return _pingValidation.isSubscriptionTimerActive();
}

QCoro::Task<void> ServiceTerminals::sendPing() {
    co_await _pingValidation.sendPing();
}
