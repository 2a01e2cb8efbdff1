/*
 * Takes a connect code from the user through to a connected terminal. A press runs submit(), then
 * handleCode(), which gets a token if there is none and fetches the payload for the code, then
 * onResponsePayload(), which asks for confirmation, connects and opens the status dialog. The
 * dialog can close during any of these waits, so the steps are static-style coroutines holding a
 * QPointer, and they check it and _shown before going on.
 */
#include "ui/dialogs/connect_dialog.h"

#include <QUrl>

#include "backend/api/request.h"
#include "backend/api/rest_clients.h"
#include "backend/crash/crash_reporter.h"
#include "link/service_auth.h"
#include "link/service_payloads.h"
#include "link/service_terminals.h"
#include "support/async/unhandled.h"
#include "support/di/registry.h"
#include "support/logging/log.h"
#include "support/text_provider.h"
#include "support/tools/tools_navigator.h"
#include "ui/dialogs/alert_presenter.h"
#include "ui/dialogs/status_dialog.h"

namespace {

// A code that cannot name a payload: nothing to send.
bool isUnusableCode(const QString& code) {
    return code.isEmpty() || code == QLatin1String(".") || code == QLatin1String("..");
}

}  // namespace

void ConnectState::setCode(const QString& code) {
    if (code == _code) return;
    _code = code;
    emit codeChanged();
    // An edited code has not been tried yet, so the error mark of the previous one goes.
    setCodeError(false);
}

void ConnectState::setCodeError(bool isCodeError) {
    if (_isCodeError == isCodeError) return;
    _isCodeError = isCodeError;
    emit codeErrorChanged();
}

QString ConnectState::confirmMessage(const RootPayload& payload) {
    return fillPlaceholder(
               appText(QStringLiteral("connectConfirmMessage"),
                       QStringLiteral("Вы хотите подключить терминал в\u00a0ресторане %s?")),
               payload.payload.terminal_info.restaurant.name)
        .trimmed();
}

void ConnectState::onButtonTap() {
    if (_code.isEmpty() || _busy || !_shown) return;
    // Set before the coroutine starts, so a second press during a request is ignored.
    _busy = true;
    runDetached(submit(QPointer(this), _code.trimmed()));
}

QCoro::Task<void> ConnectState::submit(QPointer<ConnectState> self, QString code) {
    std::exception_ptr failure;
    try {
        co_await handleCode(self, std::move(code));
    } catch (...) {
        failure = std::current_exception();
    }
    // Done for success and failure alike, before the rethrow; otherwise one failed attempt would
    // block the button for good.
    if (self) self->_busy = false;
    // A failed connect reaches the unhandled-error hooks; the dialog stays usable.
    if (failure) std::rethrow_exception(failure);
}

QCoro::Task<void> ConnectState::handleCode(QPointer<ConnectState> self, QString code) {
    // A code of spaces passes the empty check in onButtonTap, is trimmed to nothing and is caught
    // here. Nothing has been awaited yet, so self needs no check.
    if (isUnusableCode(code)) {
        self->setCodeError(true);
        co_return;
    }
    const auto auth = di.get<ServiceAuth>();
    if (!auth->isContainsToken()) {
        std::exception_ptr failure;
        try {
            co_await auth->getNewToken(true);
        } catch (...) {
            failure = std::current_exception();
        }
        if (failure) {
            const QString text = errorText(failure);
            logE(QStringLiteral("Failed get new token"), text);
            if (di.isRegistered<CrashReporter>())
                di.get<CrashReporter>()->captureException(QStringLiteral("Failed get new token"),
                                                          text);
            // The failure is reported but not rethrown, and the code is not marked wrong; submit
            // frees the button for another try.
            co_return;
        }
        if (!self || !self->_shown) co_return;
    }
    Request<RootPayload> request(di.get<PayloadsRestClient>()->getPayload(code), false, true);
    request.withProgressDialog();
    bool unknownCode = false;
    // The handler writes to a local by reference, which is valid because the coroutine frame lives
    // until send() has finished. Only a 404 means that the code is unknown.
    request.onErrorApi([&unknownCode](const RequestException&) { unknownCode = true; }, 404);
    const auto details = co_await request.send();
    if (!self || !self->_shown) co_return;
    if (unknownCode) {
        logI(QStringLiteral("Connect: код не найден"));
        self->setCodeError(true);
        co_return;
    }
    // Any other failure: the request runner has shown its message.
    if (details.isError) co_return;
    // The data is read only after the error check, and passed by value so the next coroutine owns
    // its copy.
    co_await onResponsePayload(self, *details.data);
}

QCoro::Task<void> ConnectState::onResponsePayload(QPointer<ConnectState> self,
                                                  RootPayload payload) {
    AlertParams confirm = AlertParams::confirm(
        appText(QStringLiteral("connectConfirmTitle"), QStringLiteral("Подключение")),
        confirmMessage(payload),
        appText(QStringLiteral("connectConfirmAccept"), QStringLiteral("Да, подключить")));
    const QVariant answer = co_await di.get<AlertPresenter>()->show(std::move(confirm));
    // Closing the question in any way but its main button gives another result and ends here, with
    // the connect dialog still open.
    if (!self || !self->_shown || !AlertParams::isAccepted(answer)) co_return;

    logI(QStringLiteral("Connect: подключение подтверждено, ресторан [") +
         payload.payload.terminal_info.restaurant.name + QLatin1Char(']'));
    // Stored only after acceptance, so a declined question leaves the previous data in place.
    di.get<ServicePayloads>()->setData(payload);
    const auto terminals = di.get<ServiceTerminals>();
    // If this throws, neither the subscription nor the status dialog follows, and the error
    // travels up to submit.
    co_await terminals->sendConnect({.withProgressDialog = true, .showDefaultErrors = true});
    if (!self || !self->_shown) co_return;
    // Its failure shows its own message, over the status card.
    runDetached([](std::shared_ptr<ServiceTerminals> service) -> QCoro::Task<void> {
        // The service comes in as a parameter, so this detached coroutine keeps its own reference
        // after the caller has ended.
        co_await service->sendSubscribe({.withProgressDialog = true, .showDefaultErrors = true});
    }(terminals));
    // Comes before the status dialog is opened, so that the new dialog is not among the entries
    // cleared.
    di.get<ToolsNavigator>()->clearBackStack();
    runDetached(StatusDialog::show());
}

QCoro::Task<QVariant> ConnectDialog::show(bool isCancelable) {
    const QUrl content(QStringLiteral("qrc:/GuestScreen/Dialogs/DialogConnect.qml"));
    const QVariant result =
        co_await showInDialogFrame(routeName, content, new ConnectState, isCancelable);
    co_return result;
}
