/*
 * Keeps the window full screen on a chosen display. place runs from the constructor and again on
 * each of the three screen signals. It describes the current screens as plain values for choose,
 * which touches no Qt state, and moves the window only when the chosen screen or its geometry has
 * changed.
 */
#include "shell/display_placement.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWindow>

#include "support/logging/log.h"

int DisplayPlacement::choose(const QList<Screen>& screens, const QString& wanted) {
    if (screens.isEmpty()) return -1;
    if (!wanted.isEmpty()) {
        for (int i = 0; i < screens.size(); ++i)
            if (screens[i].name == wanted) return i;
    }
    // The first screen counts as primary when none is marked so.
    int primary = 0;
    for (int i = 0; i < screens.size(); ++i) {
        if (screens[i].primary) {
            primary = i;
            break;
        }
    }
    int overlapping = -1;
    for (int i = 0; i < screens.size(); ++i) {
        if (i == primary) continue;
        // With a primary of 1920x1080 at 0,0, a screen at 1920,0 shares no pixel with it and is
        // taken at once. A clone at 0,0 intersects and is only remembered as second best.
        if (!screens[i].geometry.intersects(screens[primary].geometry)) return i;
        if (overlapping < 0) overlapping = i;
    }
    return overlapping >= 0 ? overlapping : primary;
}

QString DisplayPlacement::wantedName(const QString& fromCommandLine) {
    if (!fromCommandLine.isEmpty()) return fromCommandLine;
    return qEnvironmentVariable(environmentVariable).trimmed();
}

DisplayPlacement::DisplayPlacement(QWindow* window, const QString& wanted)
    : QObject(window), _window(window), _wanted(wanted) {
    // Qt has already dropped a removed screen from its list when it says so, and moves the
    // window to the primary one unless it was placed elsewhere by then.
    connect(qGuiApp, &QGuiApplication::screenAdded, this, &DisplayPlacement::place);
    connect(qGuiApp, &QGuiApplication::screenRemoved, this, &DisplayPlacement::place);
    connect(qGuiApp, &QGuiApplication::primaryScreenChanged, this, &DisplayPlacement::place);
    place();
}

void DisplayPlacement::place() {
    const QList<QScreen*> screens = QGuiApplication::screens();
    QList<Screen> described;
    QStringList names;
    for (QScreen* each : screens) {
        described.append(
            {each->name(), each == QGuiApplication::primaryScreen(), each->geometry()});
        names << each->name();
    }
    if (!_wanted.isEmpty()) {
        const bool present = names.contains(_wanted);
        // Warns once per absence: the flag is cleared when the display is back, so losing it again
        // is reported again.
        if (!present && !_reportedMissing) {
            logW(QStringLiteral("Display \"%1\" not found, available: %2; choosing one")
                     .arg(_wanted, names.join(QStringLiteral(", "))));
        }
        _reportedMissing = !present;
    }
    const int index = choose(described, _wanted);
    if (index < 0) {
        // Forgets the old screen, so the next one to appear counts as a first placement and is not
        // compared with a stale pointer.
        _placedOn = nullptr;
        return;
    }
    QScreen* target = screens[index];
    const QRect geometry = target->geometry();
    // Several signals may follow one change, and this stops the repeats. Geometry is compared as
    // well, since the same screen may have moved or changed its resolution.
    if (target == _placedOn && geometry == _placedAt) return;
    // False for the first placement, when there is no earlier full-screen state of ours to leave.
    const bool moving = _placedOn != nullptr;
    _placedOn = target;
    _placedAt = geometry;
    logI(QStringLiteral("Showing on display %1 at %2,%3 %4x%5")
             .arg(target->name())
             .arg(geometry.x())
             .arg(geometry.y())
             .arg(geometry.width())
             .arg(geometry.height()));
    // A window manager keeps a full-screen window where it is: leave that state to move.
    if (moving && _window->visibility() == QWindow::FullScreen)
        _window->setWindowStates(Qt::WindowNoState);
    _window->setScreen(target);
    _window->setGeometry(geometry);
    _window->showFullScreen();
}
