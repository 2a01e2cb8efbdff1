/*
 * Takes the link from stored data to a subscribed terminal and turns the way it ended into a
 * Result. start() creates the shared FirstRun and detaches finish(), which awaits run() and then
 * releases the callers waiting in firstOutcome(). A direct call of run() takes the same steps but
 * leaves the result held in _first as it was.
 */
#include "link/link_bootstrap.h"

#include "backend/crash/crash_reporter.h"
#include "link/service_auth.h"
#include "link/service_payloads.h"
#include "link/service_terminals.h"
#include "support/async/unhandled.h"
#include "support/di/registry.h"
#include "support/logging/log.h"

// A true answer has a side effect: it starts the subscription timer, so the ping validation goes
// on although this run did not get through subscribe.
bool LinkBootstrap::skipErrorIfOperational() {
    const auto terminals = di.get<ServiceTerminals>();
    if (!terminals->isOperational()) return false;
    logI(QStringLiteral("checkConfig: контекст уже обновляется, bootstrap-ошибку пропускаем"));
    terminals->startSubscriptionTimer();
    return true;
}

void LinkBootstrap::start() {
    if (_first) return;
    // Set before the launch: a task runs at once up to its first suspension, and a start() made
    // from inside it must find _first filled.
    _first = std::make_shared<FirstRun>();
    runDetached(finish(shared_from_this(), _first));
}

QCoro::Task<void> LinkBootstrap::finish(std::shared_ptr<LinkBootstrap> bootstrap,
                                        std::shared_ptr<FirstRun> first) {
    first->result = co_await bootstrap->run();
    first->done.set();
}

QCoro::Task<LinkBootstrap::Result> LinkBootstrap::firstOutcome() {
    start();
    const auto first = _first;
    co_await first->done.wait();
    co_return first->result;
}

QCoro::Task<LinkBootstrap::Result> LinkBootstrap::run() {
    // The stored token pair and connect answer come from the keyring, read while the views
    // load.
    co_await di.get<ServiceAuth>()->restore();
    co_await di.get<ServiceTerminals>()->restore();
    if (!di.get<ServicePayloads>()->data()) {
        logI(QStringLiteral("checkConfig: нет данных подключения, ожидается диалог подключения"));
        co_return Result{Outcome::noPairing, {}};
    }
    if (skipErrorIfOperational()) co_return Result{Outcome::alreadyOperational, {}};

    QString failedStep;
    std::exception_ptr failure;
    const auto auth = di.get<ServiceAuth>();
    const auto terminals = di.get<ServiceTerminals>();
    auto linkStep = ServiceTerminals::LinkStep::connect;
    try {
        if (!auth->isContainsToken()) {
            failedStep = QStringLiteral("Failed get new token");
            co_await auth->getNewToken(true);
        }
        failedStep.clear();
        co_await terminals->connectAndSubscribe(
            {.withProgressDialog = true, .showDefaultErrors = false},
            ServiceTerminals::defaultSource, &linkStep);
        co_return Result{Outcome::linked, {}};
    } catch (...) {
        failure = std::current_exception();
    }
    // Empty means the token was in hand. If subscribe then throws, linkStep is subscribe and the
    // step reads "Failed subscribe to updates".
    if (failedStep.isEmpty())
        failedStep = linkStep == ServiceTerminals::LinkStep::connect
                         ? QStringLiteral("Failed connect to terminals")
                         : QStringLiteral("Failed subscribe to updates");
    const QString text = errorText(failure);
    logE(failedStep, text);
    if (di.isRegistered<CrashReporter>())
        di.get<CrashReporter>()->captureException(failedStep, text);
    // Asked again because contexts may have begun to flow during the calls; the failure is already
    // logged.
    if (skipErrorIfOperational()) co_return Result{Outcome::alreadyOperational, {}};
    co_return Result{Outcome::failed, text};
}
