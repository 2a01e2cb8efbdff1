#pragma once

#include <qcoro/qcorotask.h>
#include <QVariant>

#include "support/tools/error_alert_presenter.h"
#include "ui/dialogs/alert_state.h"

// Shows alerts in the general dialog frame as "alert" routes of the main navigator.
class AlertPresenter : public ErrorAlertPresenter {
public:
    static inline const QString routeName = QStringLiteral("alert");

    // Completes with the dialog's result once it closes.
    QCoro::Task<QVariant> show(AlertParams params, bool isCancelable = true);
    void showErrorAlert(const QString& title, const QString& debugMessage) override;

    // The frame and its content, shared with the other service dialogs.
    static QUrl dialogFrameUrl();
};
