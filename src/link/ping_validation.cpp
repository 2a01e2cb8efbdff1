/*
 * A single-shot timer starts each validation: a ping task is posted, then its status is polled
 * until it finishes or taskTimeout runs out. The outcome is reported to ServiceConnectionHealth,
 * and a failed task, a missing consumer or a timeout also makes ServiceRabbit recover its
 * connection. The timer is set again after the validation has ended, so the period runs from the
 * end of one validation to the start of the next. Overlapping callers of sendPing() share one run
 * through _pingValidation.
 */
#include "link/ping_validation.h"

#include <QCoroTimer>
#include <QElapsedTimer>

#include "backend/api/request.h"
#include "backend/api/rest_clients.h"
#include "link/amqp/service_rabbit.h"
#include "link/service_connection_health.h"
#include "link/service_terminals.h"
#include "support/async/unhandled.h"
#include "support/config.h"
#include "support/logging/log.h"

using namespace std::chrono_literals;

namespace {

std::shared_ptr<ServiceConnectionHealth> health() {
    return di.get<ServiceConnectionHealth>();
}

}  // namespace

// Only a reference is kept, so the terminals service must outlive this object.
PingValidation::PingValidation(ServiceTerminals& terminals) : _terminals(terminals) {}

void PingValidation::stopSubscriptionTimer() {
    _subscriptionTimer.reset();
}

void PingValidation::startSubscriptionTimer() {
    // Dropping the old timer first makes a repeated call restart the wait; there are never two
    // timers running.
    _subscriptionTimer.reset();
    const auto period = di.get<Config>()->subscriptionPeriod();
    logI(QStringLiteral("Запуск таймера подписки через [") +
         QString::number(std::chrono::duration_cast<std::chrono::seconds>(period).count()) +
         QStringLiteral("] сек последнееОбновление[") +
         (_terminals.subscribedAt() ? _terminals.subscribedAt()->toString(Qt::ISODateWithMs)
                                    : QStringLiteral("null")) +
         QLatin1Char(']'));
    _subscriptionTimer = std::make_unique<QTimer>();
    // Single shot, so a validation that takes longer than the period cannot be overtaken by the
    // next firing.
    _subscriptionTimer->setSingleShot(true);
    QObject::connect(_subscriptionTimer.get(), &QTimer::timeout,
                     [this] { runDetached(_onSubscriptionTimerFire()); });
    _subscriptionTimer->start(period);
}

QCoro::Task<void> PingValidation::_onSubscriptionTimerFire() {
    // Returning here leaves the timer unarmed: checks resume only after another call of
    // startSubscriptionTimer().
    if (!_terminals.connectData()) {
        logE(QStringLiteral("_onSubscriptionTimerFire пропущен: connectData == null"));
        co_return;
    }
    try {
        co_await sendPing();
    } catch (const std::exception& error) {
        logE(QStringLiteral("_onSubscriptionTimerFire: ошибка ping-валидации"), error);
    }
    // Reached after a logged failure too, so one bad ping does not end the periodic checks.
    startSubscriptionTimer();
}

// The first caller does the work and publishes a SharedOutcome; callers that arrive before it
// finishes wait on that same outcome and post no ping of their own.
QCoro::Task<void> PingValidation::sendPing() {
    if (!_terminals.connectData()) {
        logI(QStringLiteral("sendPing пропущен: connectData == null"));
        co_return;
    }
    if (_pingValidation) {
        logI(QStringLiteral("sendPing: воркер валидации уже выполняется"));
        // The local copy keeps the outcome alive during the wait, since the first caller resets
        // the member when its run ends.
        const auto running = _pingValidation;
        co_await running->wait();  // its failure reaches this caller too
        co_return;
    }
    const auto run = std::make_shared<SharedOutcome>();
    _pingValidation = run;
    try {
        co_await _runPingValidation();
        run->complete();
    } catch (...) {
        // Stored rather than thrown at once, so that waiting callers are released with the same
        // failure and the member below is still cleared.
        run->complete(std::current_exception());
    }
    // Cleared so that the next call starts a new validation; the comparison makes sure only this
    // run's own entry is removed.
    if (_pingValidation == run) _pingValidation.reset();
    // The outcome is already complete here: this wait just passes it, failure included, to the
    // first caller.
    co_await run->wait();
}

QCoro::Task<TaskResponse> PingValidation::_postPingTask() {
    co_return co_await runBackgroundCall(di.get<TerminalsRestClient>()->sendTask(
                                             di.get<Config>()->componentName(),
                                             TaskData::guestScreenPing(), _terminals.terminalId()),
                                         QStringLiteral("Failed guest_screen_ping"));
}

QCoro::Task<void> PingValidation::_runPingValidation() {
    QElapsedTimer started;
    started.start();
    logI(QStringLiteral("PingValidationWorker старт terminalId[") + _terminals.terminalId() +
         QStringLiteral("] componentKey[") + di.get<Config>()->componentName() + QLatin1Char(']'));
    std::optional<TaskResponse> posted;
    try {
        // A POST that throws counts as a ping error and ends the validation, but does not trigger
        // a broker recovery.
        posted = co_await _postPingTask();
    } catch (const std::exception& error) {
        health()->markPingError(errorText(error));
        logE(QStringLiteral("PingValidationWorker: ошибка POST guest_screen_ping"), error);
        co_return;
    }
    // Refers into posted, which lives in the coroutine frame and so stays valid across the awaits
    // below.
    const TaskResponse& task = *posted;
    logI(QStringLiteral("PingValidationWorker POST taskId[") + task.id +
         QStringLiteral("] status[") + QString::number(task.status) +
         QStringLiteral("] elapsedMs[") + QString::number(started.elapsed()) + QLatin1Char(']'));
    // Shared by both places where a task can turn out failed. It is a coroutine taking its task by
    // reference, so it must be awaited while that task is alive, as both callers do; it captures
    // nothing and so does not depend on the lambda object. The extracted error message is
    // preferred, with the whole result text as the fallback.
    const auto failedTask = [](const TaskResponse& failed, const char* line) -> QCoro::Task<void> {
        health()->markPingError(ServiceTerminals::_extractTaskErrorMessage(failed.result)
                                    .value_or(taskResultText(failed.result)));
        logE(QLatin1String(line) + failed.id + QStringLiteral("] result[") +
             taskResultText(failed.result) + QLatin1Char(']'));
        co_await di.get<ServiceRabbit>()->recoverConnection();
    };
    if (task.is(TaskStatus::failed)) {
        co_await failedTask(task, "PingValidationWorker: задача отклонена при создании taskId[");
        co_return;
    }
    // The task may already be complete in the POST reply, in which case no polling is needed.
    if (task.is(TaskStatus::succeeded)) {
        health()->markPingSuccess();
        logI(QStringLiteral("PingValidationWorker: успех сразу после POST taskId[") + task.id +
             QLatin1Char(']'));
        co_return;
    }
    // Only an unfinished task is worth polling. Any other status left at this point is reported as
    // an error, without a recovery.
    if (!task.is(TaskStatus::notFinished)) {
        health()->markPingError(QStringLiteral("неожиданный status[") +
                                QString::number(task.status) + QLatin1Char(']'));
        co_return;
    }
    if (!di.get<ServiceRabbit>()->isConnected()) {
        // No consumer can take the ping: waiting out its timeout would only delay the recovery.
        health()->markPingError(QStringLiteral("no_consumer"));
        logE(
            QStringLiteral("PingValidationWorker: нет потребителя, восстанавливаем сразу taskId[") +
            task.id + QLatin1Char(']'));
        co_await di.get<ServiceRabbit>()->recoverConnection();
        co_return;
    }
    // Started after the POST has answered, so a slow POST does not use up the time allowed for
    // completion.
    QElapsedTimer sincePost;
    sincePost.start();
    while (true) {
        // Checked before each read, never during one, so a success that arrives in a read begun at
        // 9.5 s still counts even if the answer comes after 10 s. With instant reads the polls
        // fall at about 0, 1, 2 and so on up to 9 s, and the check at about 10 s ends the loop.
        if (sincePost.elapsed() >= taskTimeout.count()) {
            logE(QStringLiteral("PingValidationWorker: таймаут, статус всё ещё InProcess taskId[") +
                 task.id + QLatin1Char(']'));
            health()->markPingError(QStringLiteral("validation_timeout_in_process"));
            co_await di.get<ServiceRabbit>()->recoverConnection();
            co_return;
        }
        // Stays empty when the GET throws: the error is logged and the loop tries again, so a
        // passing read error alone does not fail the validation.
        std::optional<TaskResponse> read;
        try {
            read = co_await _terminals._fetchTask(task.id);
        } catch (const std::exception& error) {
            logE(QStringLiteral("PingValidationWorker: ошибка GET taskId[") + task.id +
                     QLatin1Char(']'),
                 error);
        }
        if (read) {
            logI(QStringLiteral("PingValidationWorker GET taskId[") + task.id +
                 QStringLiteral("] status[") + QString::number(read->status) + QLatin1Char(']'));
            if (read->is(TaskStatus::succeeded)) {
                health()->markPingSuccess();
                logI(QStringLiteral("PingValidationWorker: валидация успешна taskId[") + task.id +
                     QLatin1Char(']'));
                co_return;
            }
            if (read->is(TaskStatus::failed)) {
                co_await failedTask(*read,
                                    "PingValidationWorker: задача завершилась с ошибкой taskId[");
                co_return;
            }
        }
        // Also reached after a failed read or a status that is neither succeeded nor failed, so
        // retries are spaced as well and the timeout bounds them all.
        co_await QCoro::sleepFor(1s);
    }
}
