#include <gtest/gtest.h>

#include <QJsonArray>
#include <QQuickWindow>
#include <QTest>

#include "guest_screens_fixture.h"
#include "link/amqp/service_rabbit.h"
#include "link/service_app_context.h"
#include "link/service_auth.h"
#include "link/service_payloads.h"
#include "link/service_terminals.h"
#include "support/async/unhandled.h"
#include "support/di/registry.h"
#include "ui/dialogs/connect_dialog.h"
#include "ui/dialogs/staff_settings.h"
#include "ui/dialogs/status_dialog.h"

namespace {

const QStringList presets{"basic", "classic", "modern"};
const QStringList themes{"light", "dark"};
const QString restaurant = QString::fromUtf8("Демо-ресторан");
const QString wrongCodeText = QString::fromUtf8("Неверный код");

// Staff pairing the screen by code, checking it and unlinking it, on the live screen.
class StaffDialogs : public GuestScreens {
protected:
    void startUnpaired() {
        screen = std::make_unique<GuestScreenHarness>(*stand, wideSize,
                                                      GuestScreenHarness::Start::unpaired);
        ASSERT_TRUE(waitUntil([&] { return screen->isShown("connectButton"); }, 10000))
            << where("no connect dialog");
        waitUntil([] { return false; }, 500);  // past the fade-in
    }

    ConnectState* connectState() const {
        QQuickItem* route = screen->item("route_connect");
        return route ? qobject_cast<ConnectState*>(route->property("model").value<QObject*>())
                     : nullptr;
    }
    QString fieldText() const {
        QQuickItem* input = screen->item("fieldInput");
        return input ? input->property("text").toString() : QString();
    }
    // As the settings icon of service mode does.
    static void openSettings() { StaffSettings().openSettings(); }
    bool codeErrorShown() const { return screen->isShown("connectCodeError"); }
    bool paired() const { return di.get<ServicePayloads>()->data().has_value(); }
    // The routes are as expected and the ones that went have faded out.
    bool waitRoutes(const QStringList& expected, int timeoutMs = 5000) const {
        const bool reached =
            waitUntil([&] { return GuestScreenHarness::routes() == expected; }, timeoutMs);
        waitUntil([] { return false; }, 400);
        return reached;
    }
    // Types into the connect field, after a tap that gives it the keys.
    // A tap puts the cursor where it lands; the keys go after the text.
    void typeCode(const QString& keys) {
        ASSERT_TRUE(screen->tap("fieldInput"));
        screen->typeKeys({});
        QTest::keyClick(screen->window(), Qt::Key_End);
        screen->typeKeys(keys);
    }
    void clearCode() {
        ASSERT_TRUE(screen->tap("fieldInput"));
        screen->typeKeys({});
        QTest::keyClick(screen->window(), Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(screen->window(), Qt::Key_Delete);
    }
    void shootEveryDesign(const QString& name) {
        waitUntil([] { return false; }, 400);  // past the fades
        for (const QString& preset : presets)
            for (const QString& theme : themes) {
                screen->setDesign(preset, theme);
                waitUntil([] { return false; }, 100);
                screen->save(screen->grab(), QStringLiteral("%1_%2_%3").arg(name, preset, theme));
            }
        screen->setDesign("basic", "light");
    }
    // The confirmation naming the restaurant, after the code was sent.
    bool waitConfirmation() const {
        const bool shown = waitUntil(
            [&] {
                return GuestScreenHarness::routes() == QStringList{"connect", "alert"} &&
                       screen->isShown("alertSecondaryButton");
            },
            10000);
        waitUntil([] { return false; }, 400);  // past the fade-in
        return shown;
    }
};

// From an unpaired start to live contexts on screen, by typing the code the stand hands out.
TEST_F(StaffDialogs, UnpairedStartPairsByCodeAndShowsLiveContexts) {
    startUnpaired();
    EXPECT_EQ(stand->requests("/payload/").size(), 0);
    EXPECT_EQ(stand->requests("/connect").size(), 0) << "nothing is requested without a pairing";

    // Not cancellable: no close icon, the back action and the background do nothing.
    EXPECT_FALSE(screen->isShown("WidgetGeneralDialog_Close"));
    screen->typeKeys({});
    QTest::keyClick(screen->window(), Qt::Key_Escape);
    QTest::mouseClick(screen->window(), Qt::LeftButton, {}, QPoint(5, 5));
    waitUntil([] { return false; }, 400);
    EXPECT_EQ(GuestScreenHarness::routes(), QStringList{"connect"});
    EXPECT_FALSE(screen->item("connectButton")->isEnabled()) << "an empty field sends nothing";
    shootEveryDesign("connect_empty");

    typeCode("0");
    EXPECT_TRUE(waitUntil([&] { return screen->item("connectButton")->isEnabled(); }, 1000))
        << "the first character enables the button";
    screen->typeKeys("00000\n");
    ASSERT_TRUE(waitUntil([&] { return codeErrorShown(); }, 10000)) << where("no wrong-code line");
    EXPECT_EQ(shownText(screen->item("connectCodeError")), wrongCodeText);
    EXPECT_FALSE(paired());
    shootEveryDesign("connect_wrong_code");
    screen->typeKeys("1");
    EXPECT_TRUE(waitUntil([&] { return !codeErrorShown(); }, 1000)) << "typing clears the line";

    // A scanner types the code and Enter.
    clearCode();
    typeCode("123456\n");
    ASSERT_TRUE(waitConfirmation())
        << fieldText().toStdString() << where(" typed, no confirmation");
    EXPECT_EQ(shownText(screen->item("alertMainButton")).toUpper(),
              QString::fromUtf8("ДА, ПОДКЛЮЧИТЬ"));
    QList<QQuickItem*> named;
    findText(screen->window()->contentItem(), restaurant, named);
    ASSERT_FALSE(named.isEmpty());
    EXPECT_EQ(shownText(named.constFirst()),
              QString::fromUtf8("Вы хотите подключить терминал в\u00a0ресторане Демо-ресторан?"));
    shootEveryDesign("connect_confirm");

    // Refused: the dialog keeps its code, nothing is stored.
    ASSERT_TRUE(screen->tap("alertSecondaryButton"));
    ASSERT_TRUE(waitRoutes({"connect"}));
    EXPECT_EQ(fieldText(), "123456");
    EXPECT_FALSE(paired());

    ASSERT_TRUE(screen->tap("connectButton"));
    ASSERT_TRUE(waitConfirmation());
    ASSERT_TRUE(screen->tap("alertMainButton"));
    ASSERT_TRUE(waitRoutes({"status"}, 15000)) << where("no status card");
    ASSERT_TRUE(paired());
    EXPECT_EQ(di.get<ServicePayloads>()->data()->payload.terminal_info.terminal.id, "term-7");
    ASSERT_TRUE(screen->waitOperational()) << where("not linked after pairing");
    QList<QQuickItem*> status;
    findText(screen->window()->contentItem(), QString::fromUtf8("Терминал №term-7"), status);
    ASSERT_FALSE(status.isEmpty());
    EXPECT_TRUE(shownText(status.constFirst()).endsWith(restaurant));
    waitUntil([] { return false; }, 400);
    shootEveryDesign("status_card");

    ASSERT_TRUE(screen->tap("WidgetGeneralDialog_Close"));
    ASSERT_TRUE(waitRoutes({}));
    ASSERT_TRUE(screen->publish(RenderContexts::order(*stand))) << where("no live context");
    EXPECT_TRUE(screen->isShown("homeOrderLayout"));
    EXPECT_FALSE(screen->logText().contains("123456")) << "the code stays out of the log";
}

// The settings icon's road on a paired screen, and unlinking: what is forgotten, what is
// kept, and the old terminal's live contexts ignored from then on.
TEST_F(StaffDialogs, UnlinkingForgetsThePairingAndKeepsTheRest) {
    startLinked();
    ASSERT_TRUE(screen->publish(RenderContexts::order(*stand)));
    const auto terminals = di.get<ServiceTerminals>();
    const QString terminalId = terminals->terminalId();

    // No PIN configured: the settings open at once, on the status card.
    TerminalConfigData noPin;
    noPin.settings_pin = QString();
    terminals->updateConfig(noPin);
    openSettings();
    ASSERT_TRUE(waitRoutes({"status"})) << where("no status card");
    ASSERT_TRUE(screen->tap("WidgetGeneralDialog_Close"));
    ASSERT_TRUE(waitRoutes({}));

    // No pairing stored (the screen was never paired, or lost it): the connect dialog, and
    // this time it can be closed.
    const RootPayload pairing = *di.get<ServicePayloads>()->data();
    di.get<ServicePayloads>()->clear();
    openSettings();
    ASSERT_TRUE(waitRoutes({"connect"}));
    EXPECT_TRUE(screen->isShown("WidgetGeneralDialog_Close"));
    screen->typeKeys({});
    QTest::keyClick(screen->window(), Qt::Key_Escape);
    ASSERT_TRUE(waitRoutes({})) << "the back action closes it";
    di.get<ServicePayloads>()->setData(pairing);

    openSettings();
    ASSERT_TRUE(waitRoutes({"status"}));
    ASSERT_TRUE(screen->tap("alertMainButton"));
    ASSERT_TRUE(waitRoutes({"alert"})) << "the card closes and the unlinking asks";
    QList<QQuickItem*> asked;
    findText(screen->window()->contentItem(),
             QString::fromUtf8("Вы хотите отключить терминал в ресторане Демо-ресторан"), asked);
    EXPECT_FALSE(asked.isEmpty());
    shootEveryDesign("unlink_confirm");
    // Refused: nothing changes.
    ASSERT_TRUE(screen->tap("alertSecondaryButton"));
    ASSERT_TRUE(waitRoutes({}));
    ASSERT_TRUE(paired());

    openSettings();
    ASSERT_TRUE(waitRoutes({"status"}));
    ASSERT_TRUE(screen->tap("alertMainButton"));
    ASSERT_TRUE(waitRoutes({"alert"}));
    ASSERT_TRUE(screen->tap("alertMainButton"));
    ASSERT_TRUE(waitRoutes({"connect"})) << where("no connect dialog after unlinking");
    EXPECT_FALSE(screen->isShown("WidgetGeneralDialog_Close")) << "it cannot be closed";

    EXPECT_FALSE(paired());
    EXPECT_FALSE(terminals->connectData().has_value());
    EXPECT_FALSE(terminals->isSubscriptionTimerActive());
    EXPECT_FALSE(di.get<ServiceAppContext>()->context().has_value());
    EXPECT_EQ(terminals->terminalId(), terminalId) << "the screen's own id stays";
    EXPECT_TRUE(di.get<ServiceAuth>()->isContainsToken()) << "the token stays";
    EXPECT_TRUE(di.get<ServiceRabbit>()->isConnected()) << "the listener stays";
    // Stored copies are gone too: a restart finds no pairing.
    ServicePayloads restarted;
    restarted.init();
    EXPECT_FALSE(restarted.data().has_value());

    const int applied = screen->contextsApplied();
    EXPECT_FALSE(screen->publish(RenderContexts::order(*stand), 2000));
    EXPECT_EQ(screen->contextsApplied(), applied) << "the old terminal's contexts are ignored";
    EXPECT_EQ(GuestScreenHarness::routes(), QStringList{"connect"});
}

// A connect that fails after the confirmation keeps the payload and the dialog; a subscribe
// that fails shows its message over the status card of a paired, connected screen.
TEST_F(StaffDialogs, ConnectAndSubscribeFailuresAfterTheConfirmation) {
    allowedErrors << "Unhandled error"
                  << "UnhandledError"
                  << "Failed terminals connect"
                  << "status code: 500"
                  << "HttpError"
                  << "Создано окно ошибки";
    startUnpaired();
    stand->addFault({{"path", "/connect"}, {"status", 500}, {"times", 1}});
    typeCode("123456\n");
    ASSERT_TRUE(waitConfirmation()) << where("no confirmation");
    ASSERT_TRUE(screen->tap("alertMainButton"));
    ASSERT_TRUE(waitRoutes({"connect", "alert"})) << where("no error message");
    EXPECT_TRUE(screen->isShown("alertErrorLabel"));
    EXPECT_TRUE(paired()) << "the payload stays stored";
    EXPECT_FALSE(di.get<ServiceTerminals>()->connectData().has_value());
    screen->save(screen->grab(), "connect_failed");
    ASSERT_TRUE(screen->tap("WidgetGeneralDialog_Close"));
    ASSERT_TRUE(waitRoutes({"connect"}));
    EXPECT_EQ(fieldText(), "123456");

    stand->addFault({{"path", "/components/iiko-front-plugin/tasks"}, {"status", 500}});
    ASSERT_TRUE(screen->tap("connectButton"));
    ASSERT_TRUE(waitConfirmation());
    ASSERT_TRUE(screen->tap("alertMainButton"));
    ASSERT_TRUE(waitRoutes({"status", "alert"}, 15000)) << where("no subscribe message");
    EXPECT_TRUE(screen->isShown("alertErrorLabel"));
    EXPECT_TRUE(di.get<ServiceTerminals>()->connectData().has_value()) << "connected";
    EXPECT_TRUE(di.get<ServiceRabbit>()->isConnected());
    screen->save(screen->grab(), "subscribe_failed_over_status");
}

// Codes no plugin hands out and answers no payloads service should give: a clear message,
// the dialog stays usable, nothing is stored half-way.
TEST_F(StaffDialogs, BadCodesAndBadAnswersLeaveTheDialogUsable) {
    allowedErrors << "Создано окно ошибки"
                  << "JsonReadError"
                  << "catchInternalError"
                  << "HttpError"
                  << "Unhandled error";
    startUnpaired();
    ConnectState* state = connectState();
    ASSERT_NE(state, nullptr);
    const auto send = [&](const QString& code) {
        state->setCode(code);
        state->onButtonTap();
    };

    state->setCode({});
    state->onButtonTap();
    EXPECT_FALSE(screen->item("connectButton")->isEnabled());
    waitUntil([] { return false; }, 300);
    EXPECT_EQ(stand->requests("/payload/").size(), 0) << "an empty code sends nothing";

    const QStringList wrongCodes{"1", QString(500, '7'), "12/34",   "12?34", "12#34", "..",
                                 ".", "12 34",           "код-123", "  ",    "../..", "%2e%2e"};
    for (const QString& code : wrongCodes) {
        send(code);
        EXPECT_TRUE(waitUntil([&] { return state->isCodeError(); }, 10000))
            << "[" << code.left(20).toStdString() << "] " << where("no wrong-code line");
        EXPECT_EQ(GuestScreenHarness::routes(), QStringList{"connect"});
        waitUntil([] { return false; }, 150);
    }
    EXPECT_FALSE(paired());
    EXPECT_EQ(stand->requests("/payload/12%2F34").size(), 1) << "one path segment";
    EXPECT_EQ(stand->requests("/payload/12%3F34").size(), 1);
    for (const QJsonValue& sent : stand->requests("/payload/")) {
        const QString path = sent.toObject().value("path").toString();
        EXPECT_FALSE(path.endsWith("/payload/..") || path.endsWith("/payload/."))
            << "sent " << path.toStdString();
    }
    screen->save(screen->grab(), "connect_long_code");

    // Spaces around a code are not part of it.
    send(QStringLiteral(" 123456 \t"));
    ASSERT_TRUE(waitConfirmation()) << where("a padded code was not trimmed");
    // Mashing the back action and the background closes the confirmation, nothing more.
    for (int i = 0; i < 5; ++i) {
        QTest::keyClick(screen->window(), Qt::Key_Escape);
        QTest::mouseClick(screen->window(), Qt::LeftButton, {}, QPoint(5, 5));
    }
    ASSERT_TRUE(waitRoutes({"connect"}));
    EXPECT_EQ(state->code(), QStringLiteral(" 123456 \t")) << "the code is kept";
    EXPECT_FALSE(paired());

    // An answer that is not JSON, and one that lacks the pairing's fields.
    const auto expectMessageThenClose = [&](const char* what) {
        ASSERT_TRUE(waitRoutes({"connect", "alert"}, 10000)) << what << where(" gave no message");
        EXPECT_TRUE(screen->isShown("alertErrorLabel")) << what;
        ASSERT_TRUE(screen->tap("WidgetGeneralDialog_Close"));
        ASSERT_TRUE(waitRoutes({"connect"}));
        EXPECT_FALSE(paired()) << what;
    };
    stand->addFault({{"path", "/payload/"}, {"mode", "malformed"}, {"times", 1}});
    send("123456");
    expectMessageThenClose("a cut answer");
    stand->post("/_stand/codes",
                {{"code", "700001"}, {"payload", QJsonObject{{"connection", QJsonObject{}}}}});
    send("700001");
    expectMessageThenClose("an answer without the terminal");

    // A restaurant named at length: the confirmation wraps it and stays on screen.
    const QString name = QString::fromUtf8("Ресторан ") + QString(291, QChar(u'Щ'));
    const QJsonObject longName{
        {"connection",
         QJsonObject{{"terminal_id", "pos-terminal-7"}, {"component_name", "iiko-front-plugin"}}},
        {"terminal_info",
         QJsonObject{{"terminal", QJsonObject{{"id", "term-7"}, {"name", "Касса"}}},
                     {"terminal_group", QJsonObject{{"id", "g"}, {"name", "Зал"}}},
                     {"restaurant", QJsonObject{{"name", name},
                                                {"company_name", "ООО"},
                                                {"address", "ул. Длинная, 1"}}}}}};
    stand->post("/_stand/codes", {{"code", "700002"}, {"payload", longName}});
    send("700002");
    ASSERT_TRUE(waitConfirmation()) << where("no confirmation for a long name");
    const QRectF card = screen->windowRect(screen->item("WidgetGeneralDialog_card"));
    EXPECT_TRUE(QRectF(QPointF(0, 0), QSizeF(screen->window()->size())).contains(card));
    screen->save(screen->grab(), "connect_confirm_long_name");
    ASSERT_TRUE(screen->tap("alertSecondaryButton"));
    ASSERT_TRUE(waitRoutes({"connect"}));

    // A payloads service that never answers: the progress veil, which the back action ends.
    stand->addFault({{"path", "/payload/"}, {"mode", "hang"}, {"times", 1}});
    send("123456");
    ASSERT_TRUE(waitUntil([&] { return screen->isShown("progressOverlay"); }, 3000));
    for (int i = 0; i < 3; ++i)
        QTest::mouseClick(screen->window(), Qt::LeftButton, {}, QPoint(5, 5));
    QTest::keyClick(screen->window(), Qt::Key_Escape);
    EXPECT_TRUE(waitUntil([&] { return !screen->isShown("progressOverlay"); }, 3000))
        << where("the veil stayed");
    EXPECT_EQ(GuestScreenHarness::routes(), QStringList{"connect"}) << "no message for a cancel";

    // Still usable: the fixed code pairs the screen.
    send("123456");
    ASSERT_TRUE(waitConfirmation());
    ASSERT_TRUE(screen->tap("alertMainButton"));
    ASSERT_TRUE(waitRoutes({"status"}, 15000)) << where("no status card");
    EXPECT_TRUE(paired());
}

}  // namespace
