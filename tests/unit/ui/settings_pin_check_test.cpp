/*
 * Checks the PIN check behind the settings and the dialog state on top of it. The check compares
 * the typed text, counts misses and locks itself for a growing time; the dialog state filters
 * typing and turns the outcome into a message. Time comes from a clock function, so the tests move
 * through the waits by adding to a number. The lock belongs to the check, which several dialog
 * states can share.
 */
#include <gtest/gtest.h>

#include "common/test_support.h"
#include "support/di/registry.h"
#include "ui/dialogs/settings_pin_check.h"
#include "ui/dialogs/settings_pin_dialog.h"

namespace {

using Outcome = SettingsPinCheck::Outcome;

class SettingsPinCheckTest : public ::testing::Test {
protected:
    void SetUp() override { log = resetRegistryWithCapturingLogger(); }
    void TearDown() override { di.reset(); }

    // The clock in milliseconds, read by pin through its lambda. It stands still unless a test
    // adds to it, which makes the lock limits exact.
    qint64 now = 1000;
    SettingsPinCheck pin{[this] { return now; }};
    std::shared_ptr<CapturingOutput> log;
};

// The last wrong entry consists of full-width digits: they look like 1234 but are other
// characters, so they must not match.
TEST_F(SettingsPinCheckTest, OnlyTheWholeRightPinIsAccepted) {
    pin.setPin("1234");
    EXPECT_EQ(pin.digits(), 4);
    // Four wrong tries: a fifth would lock the check.
    for (const char* typed : {"123", "12345", "", "１２３４"})
        EXPECT_EQ(pin.check(QString::fromUtf8(typed)), Outcome::wrong) << typed;
    EXPECT_EQ(pin.check("1234"), Outcome::accepted);
}

// A usable PIN has one to eight plain digits. Anything else, such as nine digits, a letter, a
// leading space or nothing, can't be matched even by typing the very same text, and the field
// falls back to 4 digits.
TEST_F(SettingsPinCheckTest, FieldLengthFollowsThePinAndBadPinsNeverMatch) {
    const struct {
        const char* configured;
        bool usable;
        int digits;
    } cases[] = {
        {"1234", true, 4},  {"12345678", true, 8}, {"7", true, 1}, {"123456789", false, 4},
        {"12a4", false, 4}, {" 1234", false, 4},   {"", false, 4},
    };
    for (const auto& c : cases) {
        // Each case gets its own check, or the misses on the bad PINs would add up from case to
        // case.
        SettingsPinCheck check([this] { return now; });
        check.setPin(c.configured);
        EXPECT_EQ(check.usable(), c.usable) << c.configured;
        EXPECT_EQ(check.digits(), c.digits) << c.configured;
        EXPECT_EQ(check.check(c.configured) == Outcome::accepted, c.usable) << c.configured;
    }
    // The PIN never reaches the log, not even a bad one.
    for (const QString& line : log->lines) {
        EXPECT_FALSE(line.contains("12a4")) << line.toStdString();
        EXPECT_FALSE(line.contains("123456789")) << line.toStdString();
    }
    EXPECT_FALSE(log->lines.filter("never matches").isEmpty());
}

TEST_F(SettingsPinCheckTest, WrongPinsInARowLockTheCheckForLongerEachTime) {
    pin.setPin("2468");
    for (int i = 0; i < SettingsPinCheck::missesBeforeLock; ++i)
        EXPECT_EQ(pin.check("0000"), Outcome::wrong) << i;
    EXPECT_EQ(pin.lockedForMs(), 30000);
    // While locked even the right PIN is refused, and refusals do not count.
    EXPECT_EQ(pin.check("2468"), Outcome::locked);
    // The lock ends exactly at 30000 ms: one millisecond earlier the check still refuses.
    now += 29999;
    EXPECT_EQ(pin.check("0000"), Outcome::locked);
    now += 1;
    EXPECT_EQ(pin.lockedForMs(), 0);
    // After the first lock a single miss is enough for the next one, and the wait doubles from 30
    // s to 60 s and then to 120 s.
    EXPECT_EQ(pin.check("0000"), Outcome::wrong);
    EXPECT_EQ(pin.lockedForMs(), 60000);
    now += 60000;
    EXPECT_EQ(pin.check("0000"), Outcome::wrong);
    EXPECT_EQ(pin.lockedForMs(), 120000);
    now += 120000;
    // A right PIN resets it: five more misses before the next lock, of 30 s again.
    EXPECT_EQ(pin.check("2468"), Outcome::accepted);
    for (int i = 0; i < SettingsPinCheck::missesBeforeLock - 1; ++i)
        EXPECT_EQ(pin.check("1111"), Outcome::wrong);
    EXPECT_EQ(pin.lockedForMs(), 0);
    EXPECT_EQ(pin.check("1111"), Outcome::wrong);
    EXPECT_EQ(pin.lockedForMs(), 30000);
}

// The dialog's state: digits through the mask, the wrong-PIN line until the digits change,
// the wait while locked.
TEST_F(SettingsPinCheckTest, DialogStateTypesThroughTheMaskAndShowsWhyItRefused) {
    pin.setPin("2468");
    SettingsPinState state(pin);
    EXPECT_EQ(state.digits(), 4);
    // The second argument is the cursor position after the edit. Other characters are dropped and
    // digits beyond the PIN's length cut, so "2a" gives "2" and "24680" gives "2468".
    EXPECT_EQ(state.edit("2", 1), "2");
    EXPECT_EQ(state.edit("2a", 2), "2");
    EXPECT_EQ(state.edit("24680", 5), "2468");
    EXPECT_EQ(state.edit("246", 3), "246");
    state.onButtonTap();
    EXPECT_EQ(state.errorText(), QString::fromUtf8("Неверный код"));
    EXPECT_EQ(state.typed(), "246") << "the digits stay";
    state.edit("2469", 4);
    EXPECT_EQ(state.errorText(), "") << "a change of the digits clears the line";
    // The tap with "246" was the first miss, so one fewer than the limit is enough to reach the
    // lock.
    for (int i = 0; i < SettingsPinCheck::missesBeforeLock - 1; ++i) state.onButtonTap();
    EXPECT_TRUE(state.locked());
    EXPECT_EQ(state.errorText(), QString::fromUtf8("Слишком много попыток. Подождите 30 с"));
    state.edit("246", 3);
    EXPECT_TRUE(state.errorText().contains("30")) << "the wait stays while typing";
    // 30000 - 12500 leaves 17500 ms, shown as 18 s: the remainder is rounded up, so the text does
    // not promise an earlier end than the real one.
    now += 12500;
    EXPECT_EQ(SettingsPinState::lockedText(pin.lockedForMs()),
              QString::fromUtf8("Слишком много попыток. Подождите 18 с"));
    // A new dialog opened during the wait shows it at once.
    SettingsPinState next(pin);
    // This state has seen no tap of its own; it finds the lock in the shared check.
    EXPECT_TRUE(next.locked());
    EXPECT_FALSE(next.errorText().isEmpty());
}

}  // namespace
