/*
 * Runs the settings PIN dialog: SettingsPinDialog keeps one check for its whole life, and each
 * shown dialog gets a new SettingsPinState working on that check. Edits pass through a digit mask,
 * and a press hands the typed text to the check. The outcome either closes the route with "true"
 * or sets the error line. Because the check outlives the state, closing and reopening the dialog
 * does not shorten a lock.
 */
#include "ui/dialogs/settings_pin_dialog.h"

#include <QQmlEngine>
#include <QUrl>

#include "support/di/registry.h"
#include "support/logging/log.h"
#include "support/text_provider.h"
#include "support/tools/tools_navigator.h"
#include "ui/dialogs/alert_presenter.h"

SettingsPinState::SettingsPinState(SettingsPinCheck& check, QObject* parent)
    : QObject(parent),
      _check(check),
      _formatter({{QChar(u'#'), QRegularExpression(QStringLiteral("\\d"))}}),
      _digits(check.digits()) {
    // One mask place per admitted digit, so a six-digit PIN gives six places. The count is read
    // once here, so the PIN must be set on the check before the state is made.
    _formatter.updateMask(QString(_digits, QChar(u'#')));
    // While locked the line counts down, and clears once the wait is over.
    _lockTicks.setInterval(1000);
    connect(&_lockTicks, &QTimer::timeout, this, [this] {
        if (!locked()) {
            _lockTicks.stop();
            _errorText.clear();
        } else {
            _errorText = lockedText(_check.lockedForMs());
        }
        // Also the notify signal of the locked property, so the last tick tells the view that the
        // wait is over.
        emit errorChanged();
    });
    // A dialog opened during a running lock starts with the countdown.
    if (locked()) showLock();
}

QString SettingsPinState::lockedText(qint64 ms) {
    // Rounds up, so 29001 ms reads as 30 and the last millisecond as 1: the line does not show 0
    // while checks are still refused.
    const qint64 seconds = (ms + 999) / 1000;
    return appText(QStringLiteral("settingsPinLocked"),
                   QStringLiteral("Слишком много попыток. Подождите %1 с"))
        .arg(seconds);
}

void SettingsPinState::showLock() {
    _errorText = lockedText(_check.lockedForMs());
    _lockTicks.start();
    emit errorChanged();
}

QString SettingsPinState::edit(const QString& text, int cursor) {
    const TextEditValue before{_typed, _cursor, _cursor};
    // The formatter gets the old and the proposed state, with the cursor as an empty selection in
    // both. If the mask rejects the edit, the text stays and typedChanged is not emitted, so the
    // field has to take the returned text.
    const TextEditValue shown = _formatter.formatEditUpdate(before, {text, cursor, cursor});
    _cursor = shown.selectionStart;
    if (shown.text != _typed) {
        _typed = shown.text;
        emit typedChanged();
        // A change of the digits clears the wrong-PIN line, not the wait.
        if (!_errorText.isEmpty() && !locked()) {
            _errorText.clear();
            emit errorChanged();
        }
    }
    return _typed;
}

void SettingsPinState::onButtonTap() {
    // After an accepted PIN or a close, a late press must not count a try or pop the route again.
    if (!_shown) return;
    switch (_check.check(_typed)) {
        case SettingsPinCheck::Outcome::accepted:
            _shown = false;
            di.get<ToolsNavigator>()->popRoute(_routeId, QStringLiteral("true"));
            return;
        case SettingsPinCheck::Outcome::wrong:
            logI(QStringLiteral("Settings PIN: wrong PIN"));
            // The miss just counted may have started a lock. The fifth wrong PIN therefore comes
            // back as wrong, yet shows the countdown.
            if (locked()) {
                showLock();
            } else {
                _errorText =
                    appText(QStringLiteral("settingsPinErrorCode"), QStringLiteral("Неверный код"));
                emit errorChanged();
            }
            return;
        case SettingsPinCheck::Outcome::locked:
            showLock();
            return;
    }
}

SettingsPinDialog::SettingsPinDialog(std::function<qint64()> nowMs) : _check(std::move(nowMs)) {}

QCoro::Task<QVariant> SettingsPinDialog::show(const QString& pin) {
    // Must precede the state below, which reads the digit count from the check when constructed.
    _check.setPin(pin);
    const QUrl content(QStringLiteral("qrc:/GuestScreen/Dialogs/DialogSettingsPin.qml"));
    const QVariant result =
        co_await showInDialogFrame(routeName, content, new SettingsPinState(_check), true);
    co_return result;
}
