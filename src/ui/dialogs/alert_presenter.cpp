/*
 * Opens alerts in the shared dialog frame and logs each one first. show() wraps the parameters in
 * an AlertState and waits in showInDialogFrame, which deletes the state after the route closes.
 * showErrorAlert() starts the same path for callers that cannot wait, dropping the result.
 */
#include "ui/dialogs/alert_presenter.h"

#include <QQmlEngine>
#include <QUrl>

#include "support/async/unhandled.h"
#include "support/di/registry.h"
#include "support/logging/logger.h"
#include "support/tools/tools_navigator.h"

namespace {

// The parameters are taken by value, so they live in the coroutine frame after showErrorAlert has
// returned.
QCoro::Task<void> showIgnoringResult(AlertPresenter* presenter, AlertParams params) {
    co_await presenter->show(std::move(params));
}

}  // namespace

QUrl AlertPresenter::dialogFrameUrl() {
    return QUrl(QStringLiteral("qrc:/GuestScreen/Dialogs/WidgetGeneralDialog.qml"));
}

QCoro::Task<QVariant> AlertPresenter::show(AlertParams params, bool isCancelable, QString route) {
    di.get<Logger>()->log(
        LogLevel::error,
        QStringLiteral("WidgetAlert: Создано окно ошибки. title[") +
            (params.title.isEmpty() ? QStringLiteral("null") : params.title) +
            QStringLiteral("] message[") + params.message.value_or(QStringLiteral("null")) +
            QStringLiteral("] debugMessage[") + params.debugMessage + QLatin1Char(']'));
    const QUrl content(QStringLiteral("qrc:/GuestScreen/Dialogs/WidgetAlert.qml"));
    // The parameters are moved out here, so the logging above has to come first.
    const QVariant result =
        co_await showInDialogFrame(route, content, new AlertState(std::move(params)), isCancelable);
    co_return result;
}

void AlertPresenter::showErrorAlert(const QString& title, const QString& debugMessage) {
    AlertParams params;
    params.title = title;
    params.debugMessage = debugMessage;
    params.isError = true;
    runDetached(showIgnoringResult(this, std::move(params)));
}
