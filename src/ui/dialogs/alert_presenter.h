#pragma once

#include <qcoro/qcorotask.h>
#include <QQmlEngine>
#include <QUrl>
#include <QVariant>

#include "support/di/registry.h"
#include "support/tools/tools_navigator.h"

#include "support/tools/error_alert_presenter.h"
#include "ui/dialogs/alert_state.h"

// Shows alerts in the general dialog frame as "alert" routes of the main navigator.
class AlertPresenter : public ErrorAlertPresenter {
public:
    static inline const QString routeName = QStringLiteral("alert");

    // Completes with the dialog's result once it closes.
    QCoro::Task<QVariant> show(AlertParams params, bool isCancelable = true,
                               QString route = routeName);
    void showErrorAlert(const QString& title, const QString& debugMessage) override;

    // The frame and its content, shared with the other service dialogs.
    static QUrl dialogFrameUrl();
};

// Shows a service dialog: `content` drawn from `state` in the general dialog frame, pushed
// as route `routeName`. The state learns its route id (to close its own route) and is told
// when the route went, then deleted; completes with the dialog's result.
template <class State>
QCoro::Task<QVariant> showInDialogFrame(QString routeName, QUrl content, State* state,
                                        bool isCancelable) {
    auto navigator = di.get<ToolsNavigator>();
    QQmlEngine::setObjectOwnership(state, QQmlEngine::CppOwnership);
    // The route id is handed out while pushing.
    QObject::connect(
        navigator.get(), &ToolsNavigator::pushed, state,
        [state](int routeId) { state->setRouteId(routeId); }, Qt::SingleShotConnection);
    const QVariantMap properties{
        {QStringLiteral("isCancelable"), isCancelable},
        {QStringLiteral("content"), content},
        {QStringLiteral("model"), QVariant::fromValue<QObject*>(state)},
    };
    const QUrl frame = AlertPresenter::dialogFrameUrl();
    const QVariant result = co_await navigator->push(routeName, frame, properties);
    state->onClosed();
    state->deleteLater();
    co_return result;
}
