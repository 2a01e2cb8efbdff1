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

    runDetached([](ToolsNavigator* routes) -> QCoro::Task<void> {
        co_await routes->push("settings_pin", QUrl());
    }(&navigator));
    runDetached([](ToolsNavigator* routes) -> QCoro::Task<void> {
        co_await routes->push("debug", QUrl());
    }(&navigator));
    navigator.clearBackStack();

    QStringList moves;
    const QJsonObject event = reporter->eventJson({});
    for (const QJsonValue& crumb : event["breadcrumbs"].toObject()["values"].toArray()) {
        const QJsonObject data = crumb.toObject()["data"].toObject();
        EXPECT_EQ(crumb.toObject()["category"].toString(), "navigation");
        moves << data["from"].toString() + ">" + data["to"].toString();
    }
    EXPECT_EQ(moves, QStringList({"/>settings_pin", "settings_pin>debug", "debug>settings_pin",
                                  "settings_pin>/"}));
    di.reset();
}

}  // namespace
