// Support staff's export roads in the planted program, driven from inside it: a test cannot
// type a settings PIN it planted as a long text, nor find buttons from outside the window.
// When GS_PLANTED_STAFF_TRIGGER names a file, its appearance makes the program tap the corner
// button and export the home screen's data, open the log viewer and export every line, share
// some lines, copy every line to the clipboard (what the clipboard then held is written beside
// the trigger, as the clipboard is a place data goes) and export each request's payload. Then
// "<trigger>.done" is written and the trigger removed.
#include <QClipboard>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QQuickItem>
#include <QQuickWindow>
#include <QStandardPaths>
#include <QTest>
#include <QTimer>
#include <functional>

#include "brand/service_tavlen_debug.h"
#include "common/shown_items.h"
#include "shell/app.h"
#include "support/di/registry.h"
#include "support/tools/debug_screens.h"
#include "support/tools/tools_navigator.h"
#include "ui/debug/debug_routes.h"
#include "ui/debug/log_viewer_model.h"

namespace {

QPointF centerOf(const QQuickItem* item) {
    return ShownItems::windowRect(item).center();
}

QQuickItem* shownItem(QQuickWindow* window, const char* name) {
    QQuickItem* item = ShownItems::item(window, QLatin1String(name));
    return ShownItems::isShown(window, item) ? item : nullptr;
}

// Waits for a condition while the loop runs, as a person waits for the screen.
bool eventually(const std::function<bool()>& condition) {
    return QTest::qWaitFor(condition, 10000);
}

// Tapped once it has come to rest where it is shown (a route sliding in moves its buttons).
bool tap(QQuickWindow* window, const char* name) {
    QPointF last(-1, -1);
    const bool settled = eventually([&] {
        const QQuickItem* item = shownItem(window, name);
        const QPointF now = item ? centerOf(item) : QPointF(-1, -1);
        const bool still = item && now == last;
        last = now;
        if (!still) QTest::qWait(100);
        return still;
    });
    if (!settled) return false;
    QTest::mouseClick(window, Qt::LeftButton, {}, centerOf(shownItem(window, name)).toPoint());
    return true;
}

bool routeIsOpen(const QString& route) {
    return di.get<ToolsNavigator>()->routeNames().contains(route);
}

bool routeOpen(const QString& route) {
    return eventually([&] { return routeIsOpen(route); });
}

// A card still sliding in or away ignores taps or takes them: tapped again until what the tap
// does is seen.
bool tapUntil(QQuickWindow* window, const char* name, const std::function<bool()>& done) {
    for (int attempt = 0; attempt < 10; ++attempt) {
        if (!tap(window, name)) return false;
        if (QTest::qWaitFor(done, 300)) return true;
    }
    return false;
}

QDir documents() {
    return QDir(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation));
}

bool exportedAs(const QString& pattern) {
    return !documents().entryList({pattern}, QDir::Files).isEmpty();
}

bool closeRoute(const QString& route) {
    di.get<ToolsNavigator>()->pop();
    return eventually([&] { return !routeIsOpen(route); });
}

// Every data export is "debug.txt": each is kept under a name of its own, as a person would
// keep them.
bool keepExport(QQuickWindow* window, const QString& name) {
    QFile::remove(documents().filePath(QStringLiteral("debug.txt")));
    if (!tapUntil(window, "debugDataExport",
                  [] { return exportedAs(QStringLiteral("debug.txt")); }))
        return false;
    QFile::remove(documents().filePath(name));
    return QFile::rename(documents().filePath(QStringLiteral("debug.txt")),
                         documents().filePath(name));
}

// What was done, or where it stopped, for the test.
QString exportEverything(const QString& trigger) {
    QQuickWindow* window = App::rootWindow();
    if (!window) return QStringLiteral("failed: no window");
    // Whatever card is still open (the status card after pairing) is closed first, as staff
    // would, so that the corner button tapped is the home screen's.
    const auto navigator = di.get<ToolsNavigator>();
    while (!navigator->routeNames().isEmpty())
        if (const QString route = navigator->routeNames().constLast(); !closeRoute(route))
            return QStringLiteral("failed: the card %1 stays").arg(route);

    di.get<ServiceTavlenDebug>()->setDebugEnabled(true);
    if (!tapUntil(window, "debugOverlayButton", [] { return routeIsOpen(DebugRoutes::dataRoute); }))
        return QStringLiteral("failed: the home's data did not open");
    if (!keepExport(window, QStringLiteral("debug-home.txt")))
        return QStringLiteral("failed: no data export");
    closeRoute(DebugRoutes::dataRoute);

    DebugRoutes::openLogs({});
    if (!routeOpen(DebugRoutes::logsRoute) ||
        !tapUntil(window, "logsExport", [] { return exportedAs(QStringLiteral("logs-*.txt")); }))
        return QStringLiteral("failed: the log viewer did not export");
    const QQuickItem* screen =
        ShownItems::item(window, QStringLiteral("route_") + DebugRoutes::logsRoute);
    auto* logs = screen ? qobject_cast<LogViewerModel*>(screen->property("logs").value<QObject*>())
                        : nullptr;
    if (!logs) return QStringLiteral("failed: no log rows");

    QFile clipboard(trigger + QStringLiteral(".clipboard"));
    if (!clipboard.open(QIODevice::WriteOnly)) return QStringLiteral("failed: no clipboard file");
    int requests = 0;
    const int rows = logs->rowCount();
    for (int row = 0; row < rows; ++row) {
        logs->copy(row);
        clipboard.write((QGuiApplication::clipboard()->text() + u'\n').toUtf8());
        if (row % 50 == 0) logs->share(row);
        const QVariant payload = logs->requestPayload(row);
        if (!payload.isValid() || requests >= 20) continue;
        di.get<DebugScreens>()->openData(payload.value<DebugPayload>());
        if (routeOpen(DebugRoutes::dataRoute) &&
            keepExport(window, QStringLiteral("debug-request-%1.txt").arg(requests + 1)))
            ++requests;
        closeRoute(DebugRoutes::dataRoute);
    }
    closeRoute(DebugRoutes::logsRoute);
    return QStringLiteral("home data and logs exported, %1 rows copied, %2 requests exported")
        .arg(rows)
        .arg(requests);
}

void watchForTrigger() {
    const QString trigger = qEnvironmentVariable("GS_PLANTED_STAFF_TRIGGER");
    if (trigger.isEmpty()) return;
    auto* timer = new QTimer(QCoreApplication::instance());
    QObject::connect(timer, &QTimer::timeout, [timer, trigger] {
        if (!QFile::exists(trigger)) return;
        timer->stop();
        const QString outcome = exportEverything(trigger);
        QFile done(trigger + QStringLiteral(".done"));
        if (done.open(QIODevice::WriteOnly)) done.write(outcome.toUtf8());
        QFile::remove(trigger);
    });
    timer->start(250);
}

}  // namespace

Q_COREAPP_STARTUP_FUNCTION(watchForTrigger)
