/*
 * Shows an alert as a route of the navigator and gives its result to the awaiting caller. Each
 * alert gets its own state object, which serves the QML content as its model and lives until the
 * route has closed. The error shortcut starts the same path without waiting for it.
 */
#include "alert_presenter.h"

#include <QQmlEngine>
#include <QUrl>

#include "async/unhandled.h"
#include "di/registry.h"
#include "logging/logger.h"
#include "tools/tools_navigator.h"

namespace {

QCoro::Task<void> showIgnoringResult(AlertPresenter* presenter, AlertSpec spec) {
    co_await presenter->show(std::move(spec));
}

}  // namespace

QUrl AlertPresenter::dialogFrameUrl() {
    return QUrl(QStringLiteral("qrc:/GuestScreen/Ui/service/WidgetGeneralDialog.qml"));
}

QCoro::Task<QVariant> AlertPresenter::show(AlertSpec spec, bool isCancelable) {
    // Logged before the spec is moved into the state, which leaves it unusable here.
    di.get<Logger>()->log(
        LogLevel::error,
        QStringLiteral("WidgetAlert: Создано окно ошибки. title[") +
            (spec.title.isEmpty() ? QStringLiteral("null") : spec.title) +
            QStringLiteral("] message[") + spec.message.value_or(QStringLiteral("null")) +
            QStringLiteral("] debugMessage[") + spec.debugMessage + QLatin1Char(']'));
    auto navigator = di.get<ToolsNavigator>();
    auto* state = new AlertState(std::move(spec));
    // The state has no parent, so this keeps the QML engine from collecting it while the alert is
    // open.
    QQmlEngine::setObjectOwnership(state, QQmlEngine::CppOwnership);
    // The route id is handed out while pushing; the alert needs it to close its own route.
    QObject::connect(
        navigator.get(), &ToolsNavigator::pushed, state,
        [state](int routeId) { state->setRouteId(routeId); }, Qt::SingleShotConnection);
    QVariantMap properties{
        {QStringLiteral("isCancelable"), isCancelable},
        {QStringLiteral("content"),
         QUrl(QStringLiteral("qrc:/GuestScreen/Ui/service/WidgetAlert.qml"))},
        {QStringLiteral("model"), QVariant::fromValue<QObject*>(state)},
    };
    const QUrl frame = dialogFrameUrl();
    const QVariant result = co_await navigator->push(routeName, frame, properties);
    state->onClosed();
    // Deferred to the event loop, as bindings of the closing page may still refer to the state.
    state->deleteLater();
    co_return result;
}

void AlertPresenter::showErrorAlert(const QString& title, const QString& debugMessage) {
    AlertSpec spec;
    spec.title = title;
    spec.debugMessage = debugMessage;
    spec.isError = true;
    // Returns without waiting for the alert to close; the task holds a bare pointer to this
    // presenter, which must stay alive meanwhile.
    runDetached(showIgnoringResult(this, std::move(spec)));
}
