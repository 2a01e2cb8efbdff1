/*
 * Drives alerts through AlertPresenter and the navigator without showing a window. show() pushes a
 * route whose properties carry an AlertState; the fixture picks that object up from the pushed
 * signal, and the tests then act on it as the dialog would. The task returned by show() completes
 * when the route closes and yields the result. The registry must be filled before an alert is
 * shown.
 */
#include <gtest/gtest.h>

#include <QElapsedTimer>

#include "common/test_support.h"
#include "link/service_terminals.h"
#include "support/di/registry.h"
#include "support/events/app_events.h"
#include "support/tools/tools_navigator.h"
#include "ui/dialogs/alert_presenter.h"

namespace {

class AlertStateTest : public ::testing::Test {
protected:
    void SetUp() override {
        log = resetRegistryWithCapturingLogger();
        di.registerLazySingleton<ToolsEventBus>([] { return std::make_shared<ToolsEventBus>(); });
        di.registerLazySingleton<ToolsNavigator>([] { return std::make_shared<ToolsNavigator>(); });
        // Asking for the navigator creates it here, so the connection exists before the first
        // push.
        QObject::connect(di.get<ToolsNavigator>().get(), &ToolsNavigator::pushed,
                         [this](int id, const QString&, const QUrl&, const QVariantMap& props) {
                             routeIds << id;
                             // Only a route with an AlertState as its model is added to states,
                             // while routeIds takes the id of every pushed route, so the two lists
                             // need not have matching indexes.
                             if (auto* state = qobject_cast<AlertState*>(
                                     props.value(QStringLiteral("model")).value<QObject*>()))
                                 states << state;
                         });
    }
    void TearDown() override { di.reset(); }

    std::shared_ptr<CapturingOutput> log;
    AlertPresenter presenter;
    QList<int> routeIds;
    QList<AlertState*> states;
};

TEST_F(AlertStateTest, CountdownTextIsMinutesAndTwoDigitSeconds) {
    const std::pair<int, const char*> cases[] = {{10, "0:10"}, {1, "0:01"},  {0, "0:00"},
                                                 {59, "0:59"}, {60, "1:00"}, {75, "1:15"}};
    for (const auto& [seconds, text] : cases)
        EXPECT_EQ(AlertState::formatAutoTapCountdown(seconds), QLatin1String(text)) << seconds;
}

TEST_F(AlertStateTest, CountdownPressesTheButtonOnceAndRunsTheRetryAfterClosing) {
    int retries = 0;
    bool routeOpenDuringRetry = true;
    AlertParams params = AlertParams::errorRetry(QStringLiteral("boom"), [&] {
        ++retries;
        // canPop() is read inside the callback: false there proves that the alert's route closed
        // before the retry ran.
        routeOpenDuringRetry = di.get<ToolsNavigator>()->canPop();
    });
    params.autoTapButtonAfterMs = 2000;
    QStringList shown;
    QElapsedTimer elapsed;
    elapsed.start();
    auto task = presenter.show(std::move(params), false);
    // The route is pushed by the time show() returns its task; the check also guards the states[0]
    // uses below.
    ASSERT_EQ(states.size(), 1);
    QObject::connect(states[0], &AlertState::countdownChanged,
                     [&] { shown << states[0]->countdownText(); });
    EXPECT_EQ(states[0]->countdownText(), QStringLiteral("0:02"));
    EXPECT_EQ(states[0]->buttonText(), QStringLiteral("Повторить"));
    EXPECT_EQ(states[0]->title(), QStringLiteral("Что-то пошло не так"));
    syncWait(std::move(task));
    // Slightly under the 2000 ms countdown to allow for timer inaccuracy.
    EXPECT_GE(elapsed.elapsed(), 1900);
    // Two changes are expected: from 0:02 to 0:01, then to an empty text when the countdown ends,
    // so 0:00 is not shown.
    EXPECT_EQ(shown, QStringList({QStringLiteral("0:01"), QString()}));
    EXPECT_EQ(retries, 1);
    EXPECT_FALSE(routeOpenDuringRetry);
    EXPECT_TRUE(log->lines.join('\n').contains(
        QStringLiteral("WidgetAlert: Создано окно ошибки. title[Что-то пошло не так] "
                       "message[null] debugMessage[boom]")));
}

TEST_F(AlertStateTest, ButtonsCloseTheirOwnRouteNotTheTopOne) {
    AlertParams params;
    // A null title is logged as title[null], as checked below.
    params.title = QString();
    params.onButtonTapResult = QStringLiteral("accepted");
    auto alert = presenter.show(params, true);
    auto navigator = di.get<ToolsNavigator>();
    // Puts another route on top, so closing the topmost route instead of the alert's own would be
    // noticed.
    auto above = navigator->push(QStringLiteral("other"), QUrl(), {});
    ASSERT_EQ(states.size(), 1);
    states[0]->onButtonTap();
    EXPECT_EQ(syncWait(std::move(alert)).toString(), QStringLiteral("accepted"));
    EXPECT_EQ(navigator->routeNames(), QStringList{QStringLiteral("other")});
    EXPECT_TRUE(log->lines.join('\n').contains(QStringLiteral("title[null]")));

    auto second = presenter.show(params, true);
    states[1]->onSecondaryButtonClicked();
    // The secondary button closes the alert with an invalid result, not with onButtonTapResult.
    EXPECT_FALSE(syncWait(std::move(second)).isValid());
    // Closes the remaining route; without it the wait for its task would not end.
    navigator->clearBackStack();
    syncWait(std::move(above));
}

TEST_F(AlertStateTest, AlertWithoutCountdownIgnoresContextsAndNeverClosesItself) {
    // The link is never asked: only a counting alert closes itself when it works.
    di.registerLazySingleton<ServiceTerminals>([]() -> std::shared_ptr<ServiceTerminals> {
        ADD_FAILURE() << "an alert without a countdown looked at the link";
        return std::make_shared<ServiceTerminals>();
    });
    AlertParams params;
    params.title = QStringLiteral("t");
    auto alert = presenter.show(params, true);
    di.get<ToolsEventBus>()->post(EventAppContextChanged{});
    EXPECT_TRUE(states[0]->countdownText().isEmpty());
    EXPECT_TRUE(di.get<ToolsNavigator>()->canPop());
    // The alert ends only because the test closes its route, and the value given here becomes the
    // result of show().
    di.get<ToolsNavigator>()->popRoute(routeIds[0], true);
    EXPECT_TRUE(syncWait(std::move(alert)).toBool());
}

}  // namespace
