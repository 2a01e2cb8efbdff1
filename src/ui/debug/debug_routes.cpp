/*
 * Opens the debug views by pushing QML pages onto the shared navigator. The public methods choose
 * a route name, a view and its properties, and push starts the navigation detached, so callers do
 * not wait for it. Only the debug screen goes through the PIN coroutine first.
 */
#include "ui/debug/debug_routes.h"

#include "support/async/unhandled.h"
#include "support/di/registry.h"
#include "support/tools/tools_navigator.h"
#include "ui/dialogs/staff_settings.h"

namespace {

bool isOpen(const QString& route) {
    return di.get<ToolsNavigator>()->routeNames().contains(route);
}

}  // namespace

void DebugRoutes::push(const QString& route, const QString& view, QVariantMap properties) {
    const QUrl url(QStringLiteral("qrc:/GuestScreen/Debug/") + view);
    // The lambda captures nothing and takes its data as parameters: those are copied into the
    // coroutine frame, while captures would die with the temporary lambda at the first suspension.
    runDetached([](QString route, QUrl url, QVariantMap properties) -> QCoro::Task<void> {
        co_await di.get<ToolsNavigator>()->push(route, url, properties);
    }(route, url, std::move(properties)));
}

void DebugRoutes::openDebugScreen() {
    runDetached(showDebugScreen());
}

QCoro::Task<void> DebugRoutes::showDebugScreen() {
    // Asked before the PIN dialog too, so a tap with the screen already open brings up no dialog.
    if (isOpen(debugRoute)) co_return;
    const bool passed = co_await StaffSettings::passSettingsPin();
    if (!passed) co_return;
    // A second tap may have waited on the PIN dialog as well.
    if (isOpen(debugRoute)) co_return;
    push(debugRoute, QStringLiteral("ScreenDebug.qml"));
}

void DebugRoutes::openData(const DebugPayload& payload) {
    push(dataRoute, QStringLiteral("ScreenDebugData.qml"),
         {{QStringLiteral("payload"), QVariant::fromValue(payload)}});
}

void DebugRoutes::openLogs(const QStringList& tags) {
    push(logsRoute, QStringLiteral("ScreenLogs.qml"), {{QStringLiteral("filterTags"), tags}});
}
