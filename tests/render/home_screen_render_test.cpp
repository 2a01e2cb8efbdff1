/*
 * Drives the started application with synthetic mouse and key events and checks what its home
 * screen, alert and settings PIN dialog do in response. The fixture starts the program against a
 * stand process and hands over only once the link is subscribed and the progress overlay is gone.
 * Each test then finds QML items by object name, acts on them and polls, because the effects
 * arrive through the event loop. Services come from the global registry di, so a test can show the
 * overlay or an alert directly and watch the same window react.
 */
#include <gtest/gtest.h>
#include <QGuiApplication>
#include <QQuickItem>
#include <QQuickWindow>
#include <QStyleHints>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <functional>

#include "brand/service_tavlen_design.h"
#include "common/test_support.h"
#include "guest_screen_harness.h"
#include "link/service_terminals.h"
#include "shell/app.h"
#include "support/async/unhandled.h"
#include "support/config.h"
#include "support/di/registry.h"
#include "support/tools/tools_navigator.h"
#include "support/tools/tools_progress_indicator.h"
#include "ui/dialogs/alert_presenter.h"
#include "ui/home/home_view_model.h"

namespace {

// The asserts in SetUp are fatal, and GoogleTest skips the test body after a fatal failure there,
// so the tests can use window without checking it.
class HomeScreenRender : public ::testing::Test {
protected:
    // The program's own start, paired by its launch payload and linked to a stand.
    void SetUp() override {
        // HOME has to change before App::start, so that whatever looks it up during the start gets
        // this test's temporary directory.
        qputenv("HOME", home.path().toUtf8());
        di.reset();
        // The stand comes before the application because the configuration passed to App::start is
        // read from it.
        stand = std::make_unique<StandProcess>();
        syncWait(App::start(std::make_shared<Config>(stand->configJson()),
                            {GuestScreenHarness::launchPayloadArgument()}));
        window = App::rootWindow();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window, 5000));
        // A connect answer may be left in the shared keychain; the subscribe is this run's.
        ASSERT_TRUE(
            waitUntil([] { return di.get<ServiceTerminals>()->subscribedAt().has_value(); }, 20000))
            << "the bootstrap did not link the screen";
        // The overlay swallows presses while it is visible, so a test that began earlier could
        // lose its first tap.
        QQuickItem* overlay = item("progressOverlay");
        ASSERT_TRUE(overlay && waitUntil([&] { return !overlay->isVisible(); }, 5000));
    }

    // Searches the QObject tree afresh on each call and gives null when nothing matches. The tests
    // rely on that null to see that a dialog is gone.
    QQuickItem* item(const char* name) const { return window->findChild<QQuickItem*>(name); }
    // Clicks the centre of the item, converted from its own coordinates to the window's. The
    // target must not be null.
    void tap(QQuickItem* target) const {
        QTest::mouseClick(
            window, Qt::LeftButton, {},
            target->mapToScene(QPointF(target->width() / 2, target->height() / 2)).toPoint());
    }

    // Members are destroyed in reverse order, so the directory outlives the stand. The window
    // pointer is only borrowed from App.
    QTemporaryDir home;
    std::unique_ptr<StandProcess> stand;
    QQuickWindow* window = nullptr;
};

// The flag is set only after show() has finished, so false means the alert is still open. The
// parameters are taken by value because the coroutine frame must keep them while it is suspended.
QCoro::Task<void> showAlert(AlertParams params, bool cancelable, bool* closed) {
    co_await di.get<AlertPresenter>()->show(std::move(params), cancelable);
    *closed = true;
}

TEST_F(HomeScreenRender, DoubleTapAnywhereTogglesServiceModeAndTheOverlayTakesThePresses) {
    auto* vm = window->findChild<HomeViewModel*>();
    ASSERT_NE(vm, nullptr);
    const QPoint middle(window->width() * 3 / 4, window->height() / 2);
    QTest::mouseDClick(window, Qt::LeftButton, {}, middle);
    EXPECT_TRUE(waitUntil([&] { return vm->serviceMode(); }, 1000));

    // The returned key identifies this request and is needed again to hide it.
    const auto key = di.get<ToolsProgressIndicator>()->show();
    QQuickItem* overlay = item("progressOverlay");
    ASSERT_NE(overlay, nullptr);
    EXPECT_TRUE(waitUntil([&] { return overlay->isVisible(); }, 1000));
    // Service mode is on by now, so a double tap that leaked through would switch it off.
    QTest::mouseDClick(window, Qt::LeftButton, {}, middle);
    // Nothing is expected to change, so there is no condition to poll for; the fixed wait gives a
    // leaked tap time to show.
    QTest::qWait(100);
    EXPECT_TRUE(vm->serviceMode()) << "the double tap went through the overlay";
    syncWait(di.get<ToolsProgressIndicator>()->hide(key));
    EXPECT_TRUE(waitUntil([&] { return !overlay->isVisible(); }, 2000));
}

// A request answered within a moment takes the presses but draws no veil; one that lasts
// is veiled after the grace.
TEST_F(HomeScreenRender, OnlyARequestThatLastsIsVeiled) {
    QQuickItem* overlay = item("progressOverlay");
    ASSERT_NE(overlay, nullptr);
    // Keeps the peak opacity from every change signal, so even a flash between two polls would
    // make the zero check fail.
    qreal mostOpaque = 0;
    QObject::connect(overlay, &QQuickItem::opacityChanged, overlay,
                     [&] { mostOpaque = std::max(mostOpaque, overlay->opacity()); });
    const auto quick = di.get<ToolsProgressIndicator>()->show();
    EXPECT_TRUE(waitUntil([&] { return overlay->isVisible(); }, 1000));
    QTest::qWait(100);
    syncWait(di.get<ToolsProgressIndicator>()->hide(quick));
    EXPECT_TRUE(waitUntil([&] { return !overlay->isVisible(); }, 2000));
    EXPECT_EQ(mostOpaque, 0.0);

    const auto lasting = di.get<ToolsProgressIndicator>()->show();
    EXPECT_TRUE(waitUntil([&] { return overlay->opacity() > 0.5; }, 2000));
    syncWait(di.get<ToolsProgressIndicator>()->hide(lasting));
    EXPECT_TRUE(waitUntil([&] { return !overlay->isVisible(); }, 2000));
}

TEST_F(HomeScreenRender, RetryAlertCountsDownAndItsButtonClosesItAndRetries) {
    int retries = 0;
    bool closed = false;
    // Run detached because the coroutine ends only when the alert closes, and the tap that closes
    // it comes later in this same test.
    runDetached(
        showAlert(AlertParams::errorRetry(QStringLiteral("connection refused"), [&] { ++retries; }),
                  false, &closed));
    ASSERT_TRUE(waitUntil([&] { return item("alertMainButton") != nullptr; }, 2000));
    QQuickItem* countdown = item("alertCountdown");
    ASSERT_NE(countdown, nullptr);
    EXPECT_TRUE(countdown->isVisible());
    EXPECT_EQ(item("alertDebugMessage")->property("text").toString(),
              QStringLiteral("DEBUG:\nconnection refused"));
    EXPECT_FALSE(item("WidgetGeneralDialog_Close")->isVisible()) << "not cancelable";

    // A tap beside the card of a dialog that cannot be cancelled does nothing.
    QTest::mouseClick(window, Qt::LeftButton, {}, QPoint(5, 5));
    // Gives a wrongly accepted dismissal time to finish before the flag is read.
    QTest::qWait(300);
    EXPECT_FALSE(closed);

    tap(item("alertMainButton"));
    EXPECT_TRUE(waitUntil([&] { return closed; }, 2000));
    // Exactly one: the countdown must not have retried before the tap, nor the tap have retried
    // twice.
    EXPECT_EQ(retries, 1);
    // The flag and the removal of the dialog's item are separate events, so the removal gets its
    // own wait.
    EXPECT_TRUE(waitUntil([&] { return item("route_alert") == nullptr; }, 2000));
}

}  // namespace

namespace {

// The settings icon of service mode asks for the settings PIN: typed digits show as dots,
// a wrong PIN shows why, only the right one lets the settings open.
TEST_F(HomeScreenRender, SettingsIconAsksForThePinAndOnlyTheRightOneOpens) {
    auto* vm = window->findChild<HomeViewModel*>();
    ASSERT_NE(vm, nullptr);
    QTest::mouseDClick(window, Qt::LeftButton, {},
                       QPoint(window->width() * 3 / 4, window->height() / 2));
    ASSERT_TRUE(waitUntil([&] { return vm->serviceMode(); }, 1000));
    QQuickItem* settings = item("orderSettingsButton");
    ASSERT_TRUE(settings && waitUntil([&] { return settings->isVisible(); }, 1000));
    // Past the double tap's interval, so the press is a tap of its own.
    QTest::qWait(QGuiApplication::styleHints()->mouseDoubleClickInterval() + 100);
    tap(settings);
    QQuickItem* button = nullptr;
    // The predicate also stores the item it finds; the pointer is used until the dialog closes.
    ASSERT_TRUE(waitUntil([&] { return (button = item("settingsPinButton")) != nullptr; }, 3000))
        << "the settings icon did not take the tap";
    // Keys go to the active window (nothing activates it under a bare X server).
    window->requestActivate();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window, 3000));
    // The terminal configuration's PIN, else the product's.
    const QString pin = di.get<ServiceTerminals>()->getSettingsPin();
    const auto type = [&](const QString& keys) {
        for (const QChar key : keys) QTest::keyClick(window, key.toLatin1());
    };
    // The later steps count on four digits: four dots when full, and a fifth key refused.
    ASSERT_EQ(pin.size(), 4);

    // Repeater's items are found through the item tree, not the object tree.
    const auto dots = [&] {
        int shown = 0;
        // A std::function because the lambda calls itself by name to descend through the children.
        std::function<void(QQuickItem*)> walk = [&](QQuickItem* parent) {
            for (QQuickItem* child : parent->childItems()) {
                if (child->objectName() == "settingsPinDot" && child->isVisible()) ++shown;
                walk(child);
            }
        };
        walk(window->contentItem());
        return shown;
    };
    // Looks the item up on each call without a null check, so it may be called only while the
    // dialog is open.
    const auto errorText = [&] { return item("settingsPinError")->property("text").toString(); };
    // Of the three keys only the two nines count, leaving two dots and a PIN too short to match.
    type("9a9");
    EXPECT_TRUE(waitUntil([&] { return dots() == 2; }, 1000)) << "letters are refused";
    tap(button);
    EXPECT_TRUE(waitUntil([&] { return errorText() == QString::fromUtf8("Неверный код"); }, 1000));
    EXPECT_EQ(dots(), 2) << "the digits stay";

    // The dialog in every preset and theme, its wrong-PIN line showing.
    const auto design = di.get<ServiceTavlenDesign>();
    // Three presets by two themes give six images; the wait lets each change be drawn before the
    // grab.
    for (const char* preset : {"basic", "classic", "modern"})
        for (const char* theme : {"light", "dark"}) {
            design->setDesignConfigType(preset);
            design->setDesignConfigColor(theme);
            QTest::qWait(100);
            GuestScreenHarness::save(window->grabWindow(),
                                     QStringLiteral("settings_pin_%1_%2").arg(preset, theme));
        }

    QTest::keyClick(window, Qt::Key_Backspace);
    EXPECT_TRUE(waitUntil([&] { return errorText().isEmpty(); }, 1000))
        << "a change of the digits clears the line";
    // The first Backspace left one of the two digits; this one empties the field so the PIN starts
    // from its first place.
    QTest::keyClick(window, Qt::Key_Backspace);
    // With a PIN of 1234 the keys are 12347: the field fills at 4 and drops the 7. The tap that
    // follows succeeds only if the extra digit neither replaced nor shifted the others.
    type(pin + "7");
    EXPECT_TRUE(waitUntil([&] { return dots() == 4; }, 1000)) << "a fifth digit is refused";
    tap(button);
    EXPECT_TRUE(waitUntil([&] { return item("settingsPinButton") == nullptr; }, 3000))
        << "the right PIN closes the dialog";
    // The whole route list is compared, so any other route still open beside the status card fails
    // the check.
    EXPECT_TRUE(waitUntil(
        [&] {
            return di.get<ToolsNavigator>()->routeNames() == QStringList{QStringLiteral("status")};
        },
        3000))
        << "a paired screen's settings open on its status card";
}

}  // namespace
