#pragma once

#include <qcoro/qcorotask.h>
#include <QObject>
#include <QString>
#include <QTimer>
#include <QVariant>

#include "support/text/mask_text_input_formatter.h"
#include "ui/dialogs/settings_pin_check.h"

// One shown PIN dialog: the typed digits through the digit mask, the error line and the
// button's check. The view draws these and forwards edits and presses; the PIN itself
// never leaves this object.
class SettingsPinState : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString typed READ typed NOTIFY typedChanged)
    Q_PROPERTY(int digits READ digits CONSTANT)
    Q_PROPERTY(QString errorText READ errorText NOTIFY errorChanged)
    Q_PROPERTY(bool locked READ locked NOTIFY errorChanged)

public:
    SettingsPinState(SettingsPinCheck& check, QObject* parent = nullptr);

    QString typed() const { return _typed; }
    int digits() const { return _digits; }
    QString errorText() const { return _errorText; }
    bool locked() const { return _check.lockedForMs() > 0; }
    void setRouteId(int routeId) { _routeId = routeId; }

    // The field proposes `text` with the cursor at `cursor`; returns what it is to show.
    Q_INVOKABLE QString edit(const QString& text, int cursor);
    Q_INVOKABLE void onButtonTap();
    void onClosed() { _shown = false; }

    // "Подождите 30 с": the wait before the next try, in whole seconds.
    static QString lockedText(qint64 ms);

signals:
    void typedChanged();
    void errorChanged();

private:
    void showLock();

    SettingsPinCheck& _check;
    MaskTextInputFormatter _formatter;
    int _digits;
    QString _typed;
    int _cursor = 0;
    QString _errorText;
    int _routeId = 0;
    bool _shown = true;
    QTimer _lockTicks;
};

// Opens the PIN dialog as the "settings_pin" route. Wrong tries are counted here, across
// the dialogs shown, for as long as the program runs.
class SettingsPinDialog {
public:
    static inline const QString routeName = QStringLiteral("settings_pin");

    explicit SettingsPinDialog(std::function<qint64()> nowMs = {});

    // The text "true" after the right PIN; anything else when closed without it.
    QCoro::Task<QVariant> show(const QString& pin);

private:
    SettingsPinCheck _check;
};
