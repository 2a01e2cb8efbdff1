/*
 * Runs one alert from its parameters to the closing of its route. The main button, the second
 * button, the countdown and a link that became operational all end in closeRoute(), where _shown
 * lets only the first of them pop the route. The result given there is what the code awaiting the
 * dialog receives.
 */
#include "ui/dialogs/alert_state.h"

#include "link/service_terminals.h"
#include "support/di/registry.h"
#include "support/events/app_events.h"
#include "support/text_provider.h"
#include "support/tools/tools_navigator.h"

AlertParams AlertParams::errorRetry(const QString& message, std::function<void()> retry) {
    AlertParams params;
    params.title = appText(QStringLiteral("errorUnknown"), QStringLiteral("Что-то пошло не так"));
    params.buttonText = appText(QStringLiteral("alertRepeat"), QStringLiteral("Повторить"));
    params.isError = true;
    params.debugMessage = message;
    params.onButtonTap = std::move(retry);
    params.autoTapButtonAfterMs = 10000;
    return params;
}

AlertParams AlertParams::confirm(QString title, QString message, QString acceptText) {
    AlertParams params;
    params.title = std::move(title);
    params.message = std::move(message);
    params.buttonText = std::move(acceptText);
    params.onButtonTapResult = QStringLiteral("true");
    params.secondaryButtonText = appText(QStringLiteral("buttonCancel"), QStringLiteral("Отмена"));
    return params;
}

bool AlertParams::isAccepted(const QVariant& result) {
    // The type is checked first because a boolean true also converts to the text "true".
    return result.typeId() == QMetaType::QString && result.toString() == QLatin1String("true");
}

AlertState::AlertState(AlertParams params, QObject* parent)
    : QObject(parent), _params(std::move(params)) {
    // Only alerts that press their own button watch the link; others wait for the user.
    if (_params.autoTapButtonAfterMs) {
        _contextSubscription = di.get<ToolsEventBus>()->subscribe<EventAppContextChanged>(
            [this](const EventAppContextChanged&) { dismissIfOperational(); });
    }
    // The countdown shows whole seconds; a coarse timer would run it up to 5 % fast.
    _autoTapTimer.setTimerType(Qt::PreciseTimer);
    _autoTapTimer.setInterval(1000);
    connect(&_autoTapTimer, &QTimer::timeout, this, &AlertState::onTick);
    startAutoTapTimer();
}

AlertState::~AlertState() {
    // The handler holds a raw this and must go before the object does.
    if (_contextSubscription) _contextSubscription->unsubscribe();
}

QString AlertState::buttonText() const {
    return _params.buttonText.value_or(
        appText(QStringLiteral("alertAccept"), QStringLiteral("Понятно")));
}

QString AlertState::countdownText() const {
    return _remainingSeconds ? formatAutoTapCountdown(*_remainingSeconds) : QString();
}

QString AlertState::formatAutoTapCountdown(int seconds) {
    // Minutes are not padded, seconds are: 10 gives "0:10", 75 gives "1:15".
    return QString::number(seconds / 60) + QLatin1Char(':') +
           QStringLiteral("%1").arg(seconds % 60, 2, 10, QLatin1Char('0'));
}

void AlertState::startAutoTapTimer() {
    if (!_params.autoTapButtonAfterMs) return;
    // Whole seconds, rounded down: 10000 ms gives 10, and so does 10500.
    _remainingSeconds = *_params.autoTapButtonAfterMs / 1000;
    emit countdownChanged();
    _autoTapTimer.start();
}

void AlertState::onTick() {
    if (!_shown || !_remainingSeconds) {
        _autoTapTimer.stop();
        return;
    }
    const int next = *_remainingSeconds - 1;
    // From 10, the tenth tick reaches 0 and presses the button, so "0:01" is the last text shown.
    if (next <= 0) {
        _autoTapTimer.stop();
        onButtonTap();
        return;
    }
    _remainingSeconds = next;
    emit countdownChanged();
}

void AlertState::stopCountdown() {
    _autoTapTimer.stop();
    if (_remainingSeconds) {
        _remainingSeconds.reset();
        emit countdownChanged();
    }
}

void AlertState::closeRoute(const QVariant& result) {
    if (!_shown) return;
    // Cleared before the pop, so anything that re-enters during it finds the alert already closed.
    _shown = false;
    di.get<ToolsNavigator>()->popRoute(_routeId, result);
}

void AlertState::onButtonTap() {
    if (!_shown) return;
    stopCountdown();
    // Closing may end this object's life; keep the action first.
    const auto action = _params.onButtonTap;
    // Without a configured result the variant is invalid, which isAccepted() treats as a refusal.
    closeRoute(_params.onButtonTapResult ? QVariant(*_params.onButtonTapResult) : QVariant());
    if (action) action();
}

void AlertState::onSecondaryButtonClicked() {
    closeRoute({});
}

void AlertState::onClosed() {
    // The route is already gone, so the flag is cleared without popping; a late press or tick then
    // does nothing.
    _shown = false;
    stopCountdown();
}

void AlertState::dismissIfOperational() {
    if (!_shown || !_params.autoTapButtonAfterMs) return;
    if (!di.get<ServiceTerminals>()->isOperational()) return;
    stopCountdown();
    // Closes without running onButtonTap, as the retry is no longer needed once the link works.
    closeRoute({});
}
