#pragma once

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QVariant>

class QQmlEngine;
class QJSEngine;

// What the debug overlay of every screen needs: whether debugging is on, and the ways to the
// debug screen and to the data viewer.
class DebugToolsBridge : public QObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(DebugTools)
    QML_SINGLETON
    Q_PROPERTY(bool debugEnabled READ debugEnabled NOTIFY debugEnabledChanged)

public:
    DebugToolsBridge();
    ~DebugToolsBridge() override;
    static DebugToolsBridge* create(QQmlEngine*, QJSEngine*) { return new DebugToolsBridge; }

    bool debugEnabled() const;
    // Behind the settings PIN.
    Q_INVOKABLE void openDebugScreen();
    // A payload that only names its screen.
    Q_INVOKABLE QVariant payload(const QString& title) const;
    // `payload` holds a screen's DebugPayload; anything else shows nothing.
    Q_INVOKABLE void showData(const QVariant& payload);

signals:
    void debugEnabledChanged();

private:
    int _listenerId = -1;
};
