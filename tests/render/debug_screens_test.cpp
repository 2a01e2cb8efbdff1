/*
 * Drives the running guest screen with synthetic mouse and key events, then checks the outcome
 * both in what is drawn and in the services taken from the di registry. Each test begins with
 * startWithOrder; those that are not about the PIN call clearPin before openDebugScreen.
 * Navigation is checked as the list of open routes, where an empty list means nothing lies over
 * the home screen. Steps within a test build on the state left by earlier ones, so their order
 * matters: a failed load, for example, is compared with the good load before it.
 */
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QQuickWindow>
#include <QStyleHints>
#include <QTest>

#include "brand/service_tavlen_build_config.h"
#include "brand/service_tavlen_debug.h"
#include "brand/service_tavlen_design.h"
#include "common/tiny_https_server.h"
#include "guest_screens_fixture.h"
#include "link/service_auth.h"
#include "link/service_payloads.h"
#include "link/service_terminals.h"
#include "support/async/unhandled.h"
#include "support/config.h"
#include "support/di/registry.h"
#include "support/http/compact_log_interceptor.h"
#include "support/logging/log.h"
#include "support/logging/log_outputs.h"
#include "support/storage/tools_storage.h"
#include "support/tools/debug_screens.h"
#include "ui/debug/debug_screen_model.h"

namespace {

// The support staff's screens on the live screen: the way in behind the PIN, the debug
// screen's settings, the viewers and the design overlay.
class DebugScreensRender : public GuestScreens {
protected:
    void TearDown() override {
        // The option is process-wide; the next test starts without it.
        SlowRequestsOption::current() = {};
        GuestScreens::TearDown();
    }
    // Publishes an order before handing over, since the debug icon belongs to the order view. The
    // window is then made active because the tests go on to type into focused fields. A failed
    // ASSERT here or in the other void helpers leaves only the helper, not the test that called
    // it.
    void startWithOrder(QSize size = fullHdSize) {
        startLinked(size);
        ASSERT_TRUE(screen->publish(RenderContexts::order(*stand)));
        screen->window()->requestActivate();
        ASSERT_TRUE(QTest::qWaitForWindowActive(screen->window(), 3000));
    }
    // Compares the whole stack, so {"debug"} does not match while "logs" is open above it. The
    // result is taken before the second wait, whose condition is never true and which therefore
    // runs its full 400 ms, whether or not the routes were reached.
    bool waitRoutes(const QStringList& expected, int timeoutMs = 5000) const {
        const bool reached =
            waitUntil([&] { return GuestScreenHarness::routes() == expected; }, timeoutMs);
        waitUntil([] { return false; }, 400);  // past the slides and fades
        return reached;
    }
    // Only sends the key. The route changes later, so callers follow this with waitRoutes before
    // they grab a picture or tap again.
    void back() {
        screen->typeKeys({});
        QTest::keyClick(screen->window(), Qt::Key_Escape);
    }
    // Service mode by a double tap, then the order view's debug icon.
    // Service mode lasts 5 s and a double tap toggles it: only asked for when it is off.
    void tapDebugIcon() {
        if (!screen->isShown("orderDebugButton"))
            QTest::mouseDClick(
                screen->window(), Qt::LeftButton, {},
                QPoint(screen->window()->width() * 3 / 4, screen->window()->height() / 2));
        ASSERT_TRUE(waitUntil([&] { return screen->isShown("orderDebugButton"); }, 2000));
        // Lets the double-click interval run out, so the tap below is not joined to the clicks
        // before it and taken for another double tap, which would toggle service mode off. With an
        // interval of 400 ms the wait is 500 ms, well inside the 5 s the mode lasts.
        QTest::qWait(QGuiApplication::styleHints()->mouseDoubleClickInterval() + 100);
        ASSERT_TRUE(screen->tap("orderDebugButton"));
    }
    // Taps no field first: the keys go to whatever holds the focus, so the PIN screen must already
    // be open with its input focused.
    void typeDigits(const QString& digits) {
        for (const QChar key : digits) QTest::keyClick(screen->window(), key.toLatin1());
    }
    // Sets an empty PIN through a terminal configuration, after which the debug screen is expected
    // to open with no "settings_pin" step.
    void clearPin() {
        TerminalConfigData noPin;
        noPin.settings_pin = QString();
        di.get<ServiceTerminals>()->updateConfig(noPin);
    }
    // Asks the service directly instead of tapping the icon. It waits for "debug" alone, so a PIN
    // prompt on the way makes it fail; call clearPin first.
    void openDebugScreen() {
        di.get<DebugScreens>()->openDebugScreen();
        ASSERT_TRUE(waitRoutes({"debug"})) << where("no debug screen");
    }
    // Replaces what a field holds by typing, as staff do.
    void typeInto(const QString& field, const QString& text) {
        // The input is found by its field's name plus "Input": "debugConfigUrl" is tapped as
        // "debugConfigUrlInput".
        ASSERT_TRUE(screen->tap(field + "Input")) << field.toStdString();
        screen->typeKeys({});
        // Select all and delete come first; without them the new text would be added to what the
        // field already holds.
        QTest::keyClick(screen->window(), Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(screen->window(), Qt::Key_Delete);
        screen->typeKeys(text);
    }
    QString text(const QString& name) const { return shownText(screen->item(name)); }
    // Gives an empty string while no toast is shown, so a polling condition can call contains() on
    // it before the toast appears.
    QString toast() const {
        return screen->isShown("toast") ? shownText(screen->item("toast")) : QString();
    }
};

TEST_F(DebugScreensRender, TheDebugIconAndTheLongPressGoThroughThePin) {
    startWithOrder(wideSize);
    const QString pin = di.get<ServiceTerminals>()->getSettingsPin();
    ASSERT_EQ(pin.size(), 4);

    tapDebugIcon();
    ASSERT_TRUE(waitRoutes({"settings_pin"})) << where("the debug icon asked for no PIN");
    // Picks a PIN sure to be wrong: "0000", unless that is the real one, in which case "1111".
    // Both have the four digits checked above, so only the value is at fault.
    typeDigits(pin == "0000" ? "1111" : "0000");
    ASSERT_TRUE(screen->tap("settingsPinButton"));
    EXPECT_TRUE(waitUntil([&] { return !text("settingsPinError").isEmpty(); }, 2000));
    EXPECT_EQ(GuestScreenHarness::routes(), QStringList{"settings_pin"}) << "a wrong PIN";
    back();
    ASSERT_TRUE(waitRoutes({}));

    tapDebugIcon();
    ASSERT_TRUE(waitRoutes({"settings_pin"}));
    typeDigits(pin);
    ASSERT_TRUE(screen->tap("settingsPinButton"));
    ASSERT_TRUE(waitRoutes({"debug"})) << where("the right PIN opened nothing");
    screen->save(screen->grab(), "debug_screen");
    // The back action closes the debug screen, not the program.
    back();
    ASSERT_TRUE(waitRoutes({}));
    EXPECT_TRUE(screen->window()->isVisible());

    // The corner button shows while debugging is on: a tap shows the screen's data...
    EXPECT_FALSE(screen->isShown("debugOverlayButton")) << "debugging starts off";
    // Set through the service, not the debug screen's own switch; the overlay button has to react
    // to the change while the screen is live.
    di.get<ServiceTavlenDebug>()->setDebugEnabled(true);
    ASSERT_TRUE(waitUntil([&] { return screen->isShown("debugOverlayButton"); }, 2000));
    ASSERT_TRUE(screen->tap("debugOverlayButton"));
    ASSERT_TRUE(waitRoutes({"debugData"}));
    EXPECT_EQ(text("debugDataTitle"), "ScreenHome");
    QStringList rows;
    // Several widgets can carry debug data, each with a list of maps. The names are gathered from
    // all of them, so the check does not depend on which widget holds which row.
    for (QQuickItem* row : screen->items("widgetDebugData"))
        for (const QVariant& entry : row->property("rows").toList())
            rows << entry.toMap().value("name").toString();
    EXPECT_TRUE(rows.contains("terminalId") && rows.contains("context") &&
                rows.contains("startPayloadData"))
        << rows.join(", ").toStdString();
    screen->save(screen->grab(), "debug_data");
    back();
    ASSERT_TRUE(waitRoutes({}));

    // ...and a long press asks for the PIN before the debug screen.
    const QPoint corner = screen->windowRect(screen->item("debugOverlayButton")).center().toPoint();
    // Press and release are sent apart, 1200 ms from each other, because a plain tap on this
    // button opens the data view instead.
    QTest::mousePress(screen->window(), Qt::LeftButton, {}, corner);
    QTest::qWait(1200);
    QTest::mouseRelease(screen->window(), Qt::LeftButton, {}, corner);
    ASSERT_TRUE(waitRoutes({"settings_pin"})) << where("the long press asked for no PIN");
    back();
    ASSERT_TRUE(waitRoutes({}));
}

TEST_F(DebugScreensRender, PresetsThemesAndTheDefaultConfigRedrawTheScreen) {
    startWithOrder();
    clearPin();
    const QString builtPreset = currentDesignConfig().preset.value_or("");
    openDebugScreen();
    EXPECT_EQ(text("debugCurrentPreset"), "Current preset: " + builtPreset);
    back();
    ASSERT_TRUE(waitRoutes({}));
    // Taken with the debug screen closed and before any pill is tapped, as the reference for the
    // classic picture further down.
    const QImage before = screen->grab();

    // Six passes, dark before light for each preset, ending on basic light. The labels are read
    // while the debug screen is open and the preset again after it closes, which shows that the
    // choice outlives the screen.
    for (const QString preset : {"classic", "modern", "basic"})
        for (const QString theme : {"dark", "light"}) {
            openDebugScreen();
            ASSERT_TRUE(screen->tap("pill_preset_" + preset));
            ASSERT_TRUE(screen->tap("pill_theme_" + theme));
            EXPECT_EQ(text("debugCurrentPreset"), "Current preset: " + preset);
            EXPECT_EQ(text("debugCurrentTheme"), "Current theme: " + theme);
            back();
            ASSERT_TRUE(waitRoutes({}));
            EXPECT_EQ(currentDesignConfig().preset, preset);
            screen->save(screen->grab(), QStringLiteral("debug_pills_%1_%2").arg(preset, theme));
        }
    // The theme is still light from the last pass, so the frame compared here is classic light.
    openDebugScreen();
    ASSERT_TRUE(screen->tap("pill_preset_classic"));
    back();
    ASSERT_TRUE(waitRoutes({}));
    EXPECT_NE(screen->grab(), before) << "the classic pill redrew the home screen";

    // The Default pills drop the choice made by hand, and the preset must return to the one read
    // at the start of the test.
    openDebugScreen();
    ASSERT_TRUE(screen->tap("pill_preset_Default"));
    ASSERT_TRUE(screen->tap("pill_theme_Default"));
    EXPECT_EQ(currentDesignConfig().preset.value_or(""), builtPreset);

    // The default configuration hides the ways to load another one.
    EXPECT_TRUE(screen->isShown("debugConfigSource"));
    ASSERT_TRUE(screen->tap("debugDefaultConfigSwitch"));
    EXPECT_TRUE(di.get<ServiceTavlenDebug>()->isUseDefaultConfig());
    EXPECT_TRUE(waitUntil([&] { return !screen->isShown("debugConfigSource"); }, 1000));
    // The default configuration may leave the preset unset, in which case "basic" applies.
    EXPECT_EQ(currentDesignConfig().preset,
              ServiceTavlenDesign::defaultDesignConfig().preset.value_or("basic"));
    ASSERT_TRUE(screen->tap("debugDefaultConfigSwitch"));
    EXPECT_FALSE(di.get<ServiceTavlenDebug>()->isUseDefaultConfig());
    EXPECT_TRUE(waitUntil([&] { return screen->isShown("debugConfigSource"); }, 1000));
}

TEST_F(DebugScreensRender, ConfigurationLoadsOnlyWhenItLoads) {
    startWithOrder();
    clearPin();
    // A named local, so that it lasts until the end of the test; declared ahead of the servers, it
    // is also destroyed after them.
    const TrustLoopbackCertificate trust;
    // The brand's own config is empty, so "modern" can only come from the general part.
    TinyHttpsServer good(R"({"general_config": {"config": {"preset": "modern"}},
                             "brands": [{"config": {}}]})");
    // Valid JSON, but an array where the configuration is an object: the request itself succeeds
    // and the content is what fails.
    TinyHttpsServer garbage("[1, 2]");
    const auto config = di.get<ServiceTavlenBuildConfig>();
    const auto storage = di.get<ToolsStorage>();
    openDebugScreen();

    typeInto("debugConfigUrl", good.plainUrl("/api/v01/config-app/dev/"));
    typeInto("debugConfigSecret", "Api-Key dev-secret-1");
    ASSERT_TRUE(screen->tap("debugLoadConfigButton"));
    ASSERT_TRUE(waitUntil([&] { return currentDesignConfig().isModern(); }, 10000))
        << where("the configuration did not load");
    EXPECT_TRUE(waitUntil([&] { return toast().contains("Конфиг обновлен"); }, 2000));
    EXPECT_TRUE(config->debugConfigLoaded);
    // A successful load keeps its source in two places, the live configuration and the storage;
    // both are compared again after the failed load.
    EXPECT_EQ(config->debugUrl, good.plainUrl("/api/v01/config-app/dev/"));
    EXPECT_EQ(storage->getString(DebugScreenModel::keyDebugUrl), config->debugUrl);
    EXPECT_EQ(storage->getString(DebugScreenModel::keyDebugSecret), "Api-Key dev-secret-1");
    ASSERT_EQ(good.requests.size(), 1);
    EXPECT_TRUE(good.requests[0].contains("Authorization: Api-Key dev-secret-1"));
    EXPECT_FALSE(screen->logText().contains("dev-secret-1")) << "the secret is never logged";

    // A back end that answers garbage changes nothing.
    typeInto("debugConfigUrl", garbage.plainUrl("/api/v01/config-app/bad/"));
    ASSERT_TRUE(screen->tap("debugLoadConfigButton"));
    ASSERT_TRUE(waitUntil(
        [&] { return toast().contains("Не удалось обновить build config. Ошибка в логах"); },
        10000))
        << where("no failure toast");
    EXPECT_TRUE(screen->logText().contains("Failed update build config"));
    EXPECT_TRUE(currentDesignConfig().isModern());
    EXPECT_EQ(config->debugUrl, good.plainUrl("/api/v01/config-app/dev/"));
    EXPECT_EQ(storage->getString(DebugScreenModel::keyDebugUrl), config->debugUrl);
    EXPECT_EQ(GuestScreenHarness::routes(), QStringList{"debug"});

    // Back to the packaged configuration: the stored source is forgotten and the screen closes.
    ASSERT_TRUE(screen->tap("debugBuiltInConfigButton"));
    ASSERT_TRUE(waitRoutes({})) << "the debug screen closes, the program stays";
    EXPECT_TRUE(waitUntil([&] { return !currentDesignConfig().isModern(); }, 5000));
    EXPECT_FALSE(config->debugConfigLoaded);
    EXPECT_EQ(config->debugUrl, di.get<Config>()->debugConfigUrl().toString());
    // The keys must be absent, not merely empty, hence the nullable getter.
    EXPECT_FALSE(storage->getStringNullable(DebugScreenModel::keyDebugUrl).has_value());
    EXPECT_FALSE(storage->getStringNullable(DebugScreenModel::keyDebugSecret).has_value());
}

TEST_F(DebugScreensRender, SlowRequestsTheLogFileTheLogViewerAndTheReset) {
    startWithOrder();
    clearPin();
    openDebugScreen();

    // Slow requests: answers of matching addresses wait, and say so in the request log.
    ASSERT_TRUE(screen->tap("debugSlowRequestsSwitch"));
    typeInto("debugSlowRequestsUrl", "/Components/");
    typeInto("debugSlowRequestsMs", "1500");
    // The option follows the fields as they are typed; there is no button to apply it.
    EXPECT_EQ(SlowRequestsOption::current().urlText, "/Components/");
    EXPECT_EQ(SlowRequestsOption::current().delayMs, 1500);
    // The subscribe request stands for any request whose address matches the text above. Only a
    // lower bound is checked, since the request's own time comes on top of the 1500 ms.
    QElapsedTimer clock;
    clock.start();
    const auto task = syncWait(di.get<ServiceTerminals>()->sendSubscribe());
    EXPECT_GE(clock.elapsed(), 1500);
    EXPECT_TRUE(screen->logText().contains("Запрос замедлен!"));
    // The switch is still on and the address still filled in, so the unreadable delay alone turns
    // the option off.
    typeInto("debugSlowRequestsMs", "soon");
    EXPECT_FALSE(SlowRequestsOption::current().isActive()) << "a delay that is no number";

    // The log file: written while on, untouched while off.
    const auto debug = di.get<ServiceTavlenDebug>();
    // Brings the switch to a known state. If it starts on, the taps go on, off, on; if it starts
    // off, the single tap below turns it on.
    const bool wasOn = debug->isSavedLogsInFile();
    if (wasOn) {
        ASSERT_TRUE(screen->tap("debugLogFileSwitch"));
    }
    ASSERT_TRUE(screen->tap("debugLogFileSwitch"));
    ASSERT_TRUE(waitUntil([&] { return di.isRegistered<LimitedFileOutput>(); }, 3000));
    logI("file probe while on");
    EXPECT_TRUE(
        di.get<LimitedFileOutput>()->readLines().join('\n').contains("file probe while on"));
    // Held before switching off, because the registry no longer has the output afterwards and its
    // lines could not be read through it.
    const auto file = di.get<LimitedFileOutput>();
    ASSERT_TRUE(screen->tap("debugLogFileSwitch"));
    ASSERT_TRUE(waitUntil([&] { return !di.isRegistered<LimitedFileOutput>(); }, 3000));
    logI("file probe while off");
    EXPECT_FALSE(file->readLines().join('\n').contains("file probe while off"));

    // The log viewer: newest first, the chips filter, the search narrows.
    ASSERT_TRUE(screen->tap("debugLogsButton"));
    ASSERT_TRUE(waitRoutes({"debug", "logs"}));
    auto* list = screen->item("logsList");
    ASSERT_NE(list, nullptr);
    const auto rows = [&] { return list->property("count").toInt(); };
    ASSERT_TRUE(waitUntil([&] { return rows() > 0; }, 3000));
    // Taking the chip out must lengthen the list, and putting it back must restore this same
    // count.
    const int requests = rows();  // "request" is included once the viewer has loaded
    ASSERT_TRUE(screen->tap("logsChip_Request"));
    EXPECT_GT(rows(), requests) << "a tap on an included chip takes it out";
    screen->save(screen->grab(), "debug_logs");
    ASSERT_TRUE(screen->tap("logsChip_Request"));
    EXPECT_EQ(rows(), requests);
    ASSERT_TRUE(screen->tap("logsSearch"));
    screen->typeKeys("no-line-holds-this");
    EXPECT_TRUE(waitUntil([&] { return rows() == 0; }, 1000));
    back();
    ASSERT_TRUE(waitRoutes({"debug"})) << "the back action closes only the viewer";

    // The reset forgets the token and the pairing and asks for a code.
    ASSERT_TRUE(screen->tap("debugResetButton"));
    ASSERT_TRUE(waitRoutes({"connect"})) << where("no connect dialog after the reset");
    EXPECT_FALSE(di.get<ServicePayloads>()->data().has_value());
    EXPECT_FALSE(di.get<ServiceAuth>()->isContainsToken());
    EXPECT_FALSE(screen->isShown("WidgetGeneralDialog_Close")) << "it cannot be closed";
}

TEST_F(DebugScreensRender, TheDesignOverlayLaysTheFrameOverTheScreen) {
    startWithOrder();
    clearPin();
    openDebugScreen();
    // The address goes in before the switch, so the overlay already has a frame to load when it is
    // enabled.
    typeInto("figmaUrlField", "https://www.figma.com/design/FileKey9/Guest?node-id=3-4");
    ASSERT_TRUE(screen->tap("figmaEnabledSwitch"));
    back();
    ASSERT_TRUE(waitRoutes({}));
    QQuickItem* frame = screen->item("figmaFrame");
    ASSERT_NE(frame, nullptr);
    ASSERT_TRUE(waitUntil([&] { return frame->property("status").toInt() == 1; }, 10000))
        << where("the frame did not load");  // Image.Ready
    ASSERT_TRUE(screen->waitFrames());
    const QImage shot = screen->grab();
    screen->save(shot, "debug_figma_overlay");
    // The frame's yellow mark sits at its middle, drawn over the screen.
    const QRectF box = screen->windowRect(frame);
    // The rectangle is in window units and the picture in device pixels. At a ratio of 2, a centre
    // at (960, 540) is read at (1920, 1080).
    const QColor mark = shot.pixelColor(box.center().toPoint() * shot.devicePixelRatio());
    // Yellow is recognised by strong red and green with weak blue, in wide bounds and not as an
    // exact colour.
    EXPECT_GT(mark.red(), 150);
    EXPECT_GT(mark.green(), 120);
    EXPECT_LT(mark.blue(), 120);

    // Held for two seconds, "+" moves the frame at most 0.2 × 1500 / 15 = 20 down;
    // a loaded machine fires the 15 ms repeat late, so only the repeat itself is
    // required, not its full count.
    QQuickItem* overlay = screen->item("widgetToolsFigma");
    const QPoint plus = screen->windowRect(screen->item("figmaPlus")).center().toPoint();
    QTest::mousePress(screen->window(), Qt::LeftButton, {}, plus);
    QTest::qWait(2000);
    QTest::mouseRelease(screen->window(), Qt::LeftButton, {}, plus);
    const double held = overlay->property("topOffset").toDouble();
    // More than 2 takes over ten steps of 0.2, which one press without repeats could not reach.
    // The upper bound is the 20 worked out above plus one step of room.
    EXPECT_GT(held, 2);
    EXPECT_LE(held, 20.2);
    ASSERT_TRUE(screen->tap("figmaMinus"));
    // A single tap moves the frame by 0.1, half a repeat step. It is measured from the offset read
    // after the release, so it holds however many repeats fired.
    EXPECT_NEAR(overlay->property("topOffset").toDouble(), held - 0.1, 1e-6);

    ASSERT_TRUE(screen->tap("figmaClosePanel"));
    EXPECT_TRUE(waitUntil([&] { return screen->isShown("figmaOpenPanel"); }, 1000));
    // Touches go through the frame to the screen below.
    EXPECT_FALSE(frame->acceptedMouseButtons());
}

}  // namespace
