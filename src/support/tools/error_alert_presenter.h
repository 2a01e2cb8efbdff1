#pragma once

#include <QString>

// Shows the error dialog of a failed request; registered by the views.
class ErrorAlertPresenter {
public:
    virtual ~ErrorAlertPresenter() = default;
    virtual void showErrorAlert(const QString& title, const QString& debugMessage) = 0;
};
