#pragma once

#include <QString>
#include <functional>

// Checks what is typed against the settings PIN. Trying every PIN is made slow: after five
// wrong PINs in a row the check refuses for 30 s, twice as long after each further wrong
// one, until a right PIN resets it (kept in memory only). A configured PIN of anything but
// digits never matches; the field admits as many digits as the PIN has, at most eight.
class SettingsPinCheck {
public:
    enum class Outcome { accepted, wrong, locked };

    static constexpr int missesBeforeLock = 5;
    static constexpr qint64 firstLockMs = 30000;
    static constexpr int maximumDigits = 8;

    // `nowMs` is a monotonic clock in milliseconds.
    explicit SettingsPinCheck(std::function<qint64()> nowMs = {});

    // The PIN to check against, from the terminal configuration.
    void setPin(const QString& pin);
    // Whether the configured PIN can ever match (digits only, one to eight of them).
    bool usable() const { return _usable; }
    // How many digits the field admits.
    int digits() const;

    Outcome check(const QString& typed);
    // How long checks stay refused, 0 when they are not.
    qint64 lockedForMs() const;

private:
    std::function<qint64()> _nowMs;
    QString _pin;
    bool _usable = false;
    int _misses = 0;
    qint64 _lockedUntilMs = 0;
    qint64 _lockMs = firstLockMs;
};
