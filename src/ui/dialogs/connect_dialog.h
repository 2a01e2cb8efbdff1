#pragma once

#include <qcoro/qcorotask.h>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariant>

#include "backend/models/terminal_models.h"

// One shown connect dialog: the typed code, the wrong-code line, and the road from a code
// to a paired screen (token, payload, confirmation, store, connect, subscribe, status card).
// The view draws these and forwards edits and presses.
class ConnectState : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString code READ code NOTIFY codeChanged)
    Q_PROPERTY(bool isCodeError READ isCodeError NOTIFY codeErrorChanged)
    Q_PROPERTY(bool canSubmit READ canSubmit NOTIFY codeChanged)

public:
    using QObject::QObject;

    QString code() const { return _code; }
    bool isCodeError() const { return _isCodeError; }
    bool canSubmit() const { return !_code.isEmpty(); }
    bool isShown() const { return _shown; }
    void setRouteId(int routeId) { _routeId = routeId; }
    void onClosed() { _shown = false; }

    // Every change of the text clears the wrong-code line.
    Q_INVOKABLE void setCode(const QString& code);
    // Ignored while the previous press is still on its way.
    Q_INVOKABLE void onButtonTap();

    // The confirmation naming the restaurant, trimmed as a whole.
    static QString confirmMessage(const RootPayload& payload);

signals:
    void codeChanged();
    void codeErrorChanged();

private:
    static QCoro::Task<void> submit(QPointer<ConnectState> self, QString code);
    static QCoro::Task<void> handleCode(QPointer<ConnectState> self, QString code);
    static QCoro::Task<void> onResponsePayload(QPointer<ConnectState> self, RootPayload payload);
    void setCodeError(bool isCodeError);

    QString _code;
    bool _isCodeError = false;
    bool _busy = false;
    bool _shown = true;
    int _routeId = 0;
};

// Opens the connect dialog as the "connect" route.
class ConnectDialog {
public:
    static inline const QString routeName = QStringLiteral("connect");

    static QCoro::Task<QVariant> show(bool isCancelable);
};
