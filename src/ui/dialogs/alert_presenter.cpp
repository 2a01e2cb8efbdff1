#include "ui/dialogs/alert_presenter.h"

#include <QQmlEngine>
#include <QUrl>

#include "support/async/unhandled.h"
#include "support/di/registry.h"
#include "support/logging/logger.h"
#include "support/tools/tools_navigator.h"

namespace {

QCoro::Task<void> showIgnoringResult(AlertPresenter* presenter, AlertParams params) {
    co_await presenter->show(std::move(params));
}

}  // namespace

QUrl AlertPresenter::dialogFrameUrl() {
    return QUrl(QStringLiteral("qrc:/GuestScreen/Dialogs/WidgetGeneralDialog.qml"));
}

QCoro::Task<QVariant> AlertPresenter::show(AlertParams params, bool isCancelable) {
    di.get<Logger>()->log(
        LogLevel::error,
        QStringLiteral("WidgetAlert: Создано окно ошибки. title[") +
            (params.title.isEmpty() ? QStringLiteral("null") : params.title) +
            QStringLiteral("] message[") + params.message.value_or(QStringLiteral("null")) +
            QStringLiteral("] debugMessage[") + params.debugMessage + QLatin1Char(']'));
    auto navigator = di.get<ToolsNavigator>();
    auto* state = new AlertState(std::move(params));
    QQmlEngine::setObjectOwnership(state, QQmlEngine::CppOwnership);
    // The route id is handed out while pushing; the alert needs it to close its own route.
    QObject::connect(
        navigator.get(), &ToolsNavigator::pushed, state,
        [state](int routeId) { state->setRouteId(routeId); }, Qt::SingleShotConnection);
    QVariantMap properties{
        {QStringLiteral("isCancelable"), isCancelable},
        {QStringLiteral("content"),
         QUrl(QStringLiteral("qrc:/GuestScreen/Dialogs/WidgetAlert.qml"))},
        {QStringLiteral("model"), QVariant::fromValue<QObject*>(state)},
    };
    const QUrl frame = dialogFrameUrl();
    const QVariant result = co_await navigator->push(routeName, frame, properties);
    state->onClosed();
    state->deleteLater();
    co_return result;
}

void AlertPresenter::showErrorAlert(const QString& title, const QString& debugMessage) {
    AlertParams params;
    params.title = title;
    params.debugMessage = debugMessage;
    params.isError = true;
    runDetached(showIgnoringResult(this, std::move(params)));
}
