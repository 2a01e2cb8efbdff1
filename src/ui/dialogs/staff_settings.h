#pragma once

#include <QtQml/qqmlregistration.h>
#include <qcoro/qcorotask.h>
#include <QObject>

// The staff's way into the settings from the service mode's settings icon: the settings PIN
// first when the terminal configuration sets one.
class StaffSettings : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    using QObject::QObject;

    Q_INVOKABLE void openSettings();
    // True when the settings may open: no PIN is set, or the right one was typed.
    static QCoro::Task<bool> passSettingsPin();
};
