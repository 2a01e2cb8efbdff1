/*
 * Checks two UI helpers without a window: ToolsNavigator, whose push() is awaited until that route
 * closes, and ToolsProgressIndicator, whose entries share one overlay.
 */
#include <gtest/gtest.h>
#include <QSignalSpy>

#include "common/test_support.h"
#include "support/async/unhandled.h"
#include "support/tools/tools_navigator.h"
#include "support/tools/tools_progress_indicator.h"

namespace {

TEST(ToolsNavigator, RoutesCompleteWithTheirResultAndOnlyTheirOwnRouteCloses) {
    ToolsNavigator navigator;
    QSignalSpy pushed(&navigator, &ToolsNavigator::pushed);
    std::optional<QVariant> alert, pin;
    // The result is assigned only after push() completes, so has_value() tells whether the route
    // has closed.
    const auto open = [&](QString name, std::optional<QVariant>& out) -> QCoro::Task<void> {
        out = co_await navigator.push(name, QUrl("qrc:/x.qml"));
    };
    runDetached(open("alert", alert));
    runDetached(open("settings_pin", pin));
    EXPECT_EQ(navigator.routeNames(), QStringList({"alert", "settings_pin"}));
    // First argument of the first pushed signal: the id of the alert's route.
    const int alertId = pushed.at(0).at(0).toInt();

    navigator.popRoute(alertId, "closed");  // the alert closes itself under the PIN dialog
    ASSERT_TRUE(waitUntil([&] { return alert.has_value(); }));
    EXPECT_EQ(alert->toString(), "closed");
    EXPECT_EQ(navigator.routeNames(), QStringList{"settings_pin"});
    navigator.popRoute(alertId, "again");  // already gone: nothing else is popped
    EXPECT_EQ(navigator.routeNames(), QStringList{"settings_pin"});

    navigator.clearBackStack();
    ASSERT_TRUE(waitUntil([&] { return pin.has_value(); }));
    // A cleared route still completes its push(), but with an invalid QVariant, so the waiting
    // code is released without a result.
    EXPECT_FALSE(pin->isValid());
    navigator.pop();  // nothing left to pop
    EXPECT_FALSE(navigator.canPop());
}

TEST(ToolsProgressIndicator, OneOverlayForAllEntriesAndTheBackActionRespectsCancelable) {
    ToolsProgressIndicator progress;
    int cancelled = 0;
    const QString fixed = progress.show(false);
    const QString cancelable = progress.show(true, [&] { ++cancelled; });
    EXPECT_TRUE(progress.isVisible());
    progress.cancelOldest();  // the oldest entry is not cancelable
    EXPECT_EQ(cancelled, 0);
    syncWait(progress.hide(fixed));
    // The second entry still holds the overlay open.
    EXPECT_TRUE(progress.isVisible());
    // The cancelable entry is now the oldest; cancelling it runs its callback once and also takes
    // the overlay down.
    progress.cancelOldest();
    EXPECT_EQ(cancelled, 1);
    ASSERT_TRUE(waitUntil([&] { return !progress.isVisible(); }, 1000));
    Q_UNUSED(cancelable);
}

}  // namespace
