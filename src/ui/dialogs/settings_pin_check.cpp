/*
 * Compares typed text with the configured PIN and slows down guessing with a growing lock. Each
 * check first looks at the lock, then at the PIN, then counts a miss. Misses, lock end and next
 * lock length carry over between calls, and only an accepted PIN resets them: setPin leaves them
 * as they are.
 */
#include "ui/dialogs/settings_pin_check.h"

#include <QElapsedTimer>
#include <QRegularExpression>
#include <algorithm>

#include "support/logging/log.h"

namespace {

qint64 monotonicMs() {
    static QElapsedTimer clock;
    if (!clock.isValid()) clock.start();
    return clock.elapsed();
}

}  // namespace

SettingsPinCheck::SettingsPinCheck(std::function<qint64()> nowMs)
    : _nowMs(nowMs ? std::move(nowMs) : monotonicMs) {}

void SettingsPinCheck::setPin(const QString& pin) {
    if (pin == _pin) return;
    _pin = pin;
    static const QRegularExpression digitsOnly(QStringLiteral("^\\d{1,8}$"));
    _usable = digitsOnly.match(pin).hasMatch();
    // The PIN itself never goes to the log.
    if (!_usable && !pin.isEmpty())
        logE(QStringLiteral("Settings PIN of %1 characters is not 1 to 8 digits: it never matches")
                 .arg(pin.size()));
}

int SettingsPinCheck::digits() const {
    return _usable ? int(_pin.size()) : 4;
}

qint64 SettingsPinCheck::lockedForMs() const {
    return std::max<qint64>(0, _lockedUntilMs - _nowMs());
}

SettingsPinCheck::Outcome SettingsPinCheck::check(const QString& typed) {
    // Comes first, so during a lock even the right PIN is refused and the try is not counted.
    if (lockedForMs() > 0) return Outcome::locked;
    if (_usable && typed == _pin) {
        _misses = 0;
        _lockMs = firstLockMs;
        _lockedUntilMs = 0;
        return Outcome::accepted;
    }
    ++_misses;
    // The count stays at five or more after a lock runs out, so one further miss locks again: the
    // fifth miss gives 30 s, the sixth 60 s, the seventh 120 s.
    if (_misses >= missesBeforeLock) {
        _lockedUntilMs = _nowMs() + _lockMs;
        _lockMs *= 2;
    }
    return Outcome::wrong;
}
