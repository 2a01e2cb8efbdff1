/*
 * Checks that opening and closing routes leaves a trail of navigation breadcrumbs in the crash
 * report. The reporter goes into the registry, the observer is attached to a navigator, and the
 * trail is read back from the event JSON.
 */
#include <gtest/gtest.h>
#include <QJsonArray>
#include <QJsonObject>

#include "backend/crash/crash_reporter.h"
#include "backend/crash/crash_route_observer.h"
#include "common/test_support.h"
#include "support/async/unhandled.h"
#include "support/di/registry.h"
#include "support/tools/tools_navigator.h"

namespace {

TEST(CrashRouteObserver, EveryChangeOfTheTopRouteLeavesOneBreadcrumb) {
    resetRegistryWithCapturingLogger();
    auto reporter = std::make_shared<CrashReporter>();
    di.registerSingleton<CrashReporter>(reporter);
    ToolsNavigator navigator;
    observeRoutesForCrashReports(navigator);

    int closed = 0;
    // The lambda captures nothing: its arguments live in the coroutine frame, so the detached run
    // does not depend on the closure.
    const auto show = [](ToolsNavigator* routes, QString name, int* closed) -> QCoro::Task<void> {
        co_await routes->push(name, QUrl());
        ++*closed;
    };
    runDetached(show(&navigator, "settings_pin", &closed));
    runDetached(show(&navigator, "debug", &closed));
    // Clearing ends both pushes, so closed reaches 2.
    navigator.clearBackStack();
    ASSERT_TRUE(waitUntil([&] { return closed == 2; }, 2000));

    QStringList moves;
    const QJsonObject event = reporter->eventJson({});
    for (const QJsonValue& crumb : event["breadcrumbs"].toObject()["values"].toArray()) {
        const QJsonObject data = crumb.toObject()["data"].toObject();
        EXPECT_EQ(crumb.toObject()["category"].toString(), "navigation");
        moves << data["from"].toString() + ">" + data["to"].toString();
    }
    // "/" stands for the empty stack. Clearing uncovers settings_pin before the stack is empty, so
    // two pushes and one clear make four moves.
    EXPECT_EQ(moves, QStringList({"/>settings_pin", "settings_pin>debug", "debug>settings_pin",
                                  "settings_pin>/"}));
    di.reset();
}

}  // namespace
