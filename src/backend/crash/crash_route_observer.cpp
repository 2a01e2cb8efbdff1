/*
 * Watches the navigator's route list and reports a move whenever the name on top changes, keeping
 * the last top in a string shared with the connected handler.
 */
#include "backend/crash/crash_route_observer.h"

#include <memory>

#include "backend/crash/crash_reporter.h"
#include "support/di/registry.h"
#include "support/tools/tools_navigator.h"

void observeRoutesForCrashReports(ToolsNavigator& navigator) {
    auto top = std::make_shared<QString>(QStringLiteral("/"));
    QObject::connect(&navigator, &ToolsNavigator::routesChanged, &navigator,
                     [routes = &navigator, top] {
                         const QStringList names = routes->routeNames();
                         const QString now = names.isEmpty() ? QStringLiteral("/") : names.last();
                         // A change that leaves the same name on top is no move and adds no
                         // breadcrumb.
                         if (now == *top) return;
                         if (di.isRegistered<CrashReporter>())
                             di.get<CrashReporter>()->addNavigationBreadcrumb(*top, now);
                         *top = now;
                     });
}
