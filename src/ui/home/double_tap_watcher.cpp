/*
 * Counts presses by filtering the window's events, so the items below still receive them. A scene
 * change moves the filter to the new window. Qualifying presses go to pressed(), which drops those
 * meant for an item outside the parent and compares the others with the one armed press, kept as
 * its place and its time.
 */
#include "ui/home/double_tap_watcher.h"

#include <QGuiApplication>
#include <QMouseEvent>
#include <QQuickWindow>
#include <QStyleHints>
#include <QTouchEvent>
#include <algorithm>

namespace {

// Two taps of one gesture land within this distance of each other.
constexpr qreal slopPixels = 40;

bool takesPresses(const QQuickItem* item) {
    return item->acceptedMouseButtons() != Qt::NoButton || item->acceptTouchEvents();
}

// The front-most item at `scene` that takes presses, under `item`.
QQuickItem* frontmostAt(QQuickItem* item, QPointF scene) {
    QList<QQuickItem*> children = item->childItems();
    // The stable sort keeps siblings of equal z in child order, so the walk from the end meets the
    // later, upper one first.
    std::stable_sort(children.begin(), children.end(),
                     [](const QQuickItem* a, const QQuickItem* b) { return a->z() < b->z(); });
    for (auto it = children.crbegin(); it != children.crend(); ++it) {
        QQuickItem* child = *it;
        if (!child->isVisible() || !child->isEnabled()) continue;
        // Descendants come before the child itself and whatever the child's own bounds, since an
        // item's children may lie outside it.
        if (QQuickItem* found = frontmostAt(child, scene)) return found;
        if (takesPresses(child) && child->contains(child->mapFromScene(scene))) return child;
    }
    return nullptr;
}

}  // namespace

DoubleTapWatcher::DoubleTapWatcher(QQuickItem* parent) : QQuickItem(parent) {}

DoubleTapWatcher::~DoubleTapWatcher() {
    if (_window) _window->removeEventFilter(this);
}

// Both limits are inclusive: a move of 24 across and 32 down gives 576 + 1024 = 1600, exactly 40
// squared, and still counts.
bool DoubleTapWatcher::completes(QPointF last, QPointF at, qint64 sinceLastMs, int intervalMs) {
    const QPointF moved = at - last;
    return sinceLastMs <= intervalMs &&
           moved.x() * moved.x() + moved.y() * moved.y() <= slopPixels * slopPixels;
}

void DoubleTapWatcher::itemChange(ItemChange change, const ItemChangeData& value) {
    QQuickItem::itemChange(change, value);
    if (change == ItemSceneChange) watch(value.window);
}

void DoubleTapWatcher::watch(QQuickWindow* window) {
    if (_window) _window->removeEventFilter(this);
    _window = window;
    if (_window) _window->installEventFilter(this);
}

bool DoubleTapWatcher::eventFilter(QObject* watched, QEvent* event) {
    if (watched == _window && isVisible() && isEnabled()) {
        if (event->type() == QEvent::MouseButtonPress) {
            const auto* mouse = static_cast<QMouseEvent*>(event);
            // A touch also arrives as a mouse press made from it: counted once, as a touch.
            if (mouse->source() == Qt::MouseEventNotSynthesized) pressed(mouse->scenePosition());
        } else if (event->type() == QEvent::TouchBegin) {
            auto* touch = static_cast<QTouchEvent*>(event);
            if (touch->pointCount() == 1) pressed(touch->point(0).scenePosition());
        }
    }
    // False lets the event travel on to the controls.
    return false;
}

void DoubleTapWatcher::pressed(QPointF at) {
    // Presses that land on something above the watched screen (a dialog, the progress
    // veil) are not its taps.
    const QQuickItem* screen = parentItem();
    const QQuickItem* target = _window ? frontmostAt(_window->contentItem(), at) : nullptr;
    // With no target nothing there takes presses, and the tap counts. A foreign press also
    // disarms, so taps before and after it never pair.
    if (!screen || (target && target != screen && !screen->isAncestorOf(target))) {
        _armed = false;
        return;
    }
    const int interval = QGuiApplication::styleHints()->mouseDoubleClickInterval();
    if (_armed && completes(_last, at, _sinceLast.elapsed(), interval)) {
        // Disarming here makes a quick third tap start a new pair instead of completing a second
        // one.
        _armed = false;
        emit doubleTapped();
        return;
    }
    // A press too late or too far away becomes the first of a new pair.
    _armed = true;
    _last = at;
    _sinceLast.start();
}
