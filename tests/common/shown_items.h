#pragma once

#include <QList>
#include <QQuickItem>
#include <QQuickWindow>
#include <QRectF>
#include <QString>

// What a person sees of the real window: items found by their objectName and whether they are
// drawn. Shared by the render harness and the planted program's staff drive.
namespace ShownItems {

inline bool visibleThroughParents(const QQuickItem* item) {
    qreal opacity = 1.0;
    for (const QQuickItem* at = item; at; at = at->parentItem()) {
        if (!at->isVisible()) return false;
        opacity *= at->opacity();
    }
    return opacity > 0.01;
}

inline QRectF windowRect(const QQuickItem* item) {
    return item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
}

// Visible, with a size, and at least a pixel of it inside the window.
inline bool isShown(const QQuickWindow* window, const QQuickItem* item) {
    if (!item || !visibleThroughParents(item) || item->width() <= 0 || item->height() <= 0)
        return false;
    const QRectF inWindow = windowRect(item).intersected(QRectF(QPointF(), QSizeF(window->size())));
    return inWindow.width() >= 1 && inWindow.height() >= 1;
}

inline void collect(QQuickItem* item, const QString& name, QList<QQuickItem*>& found) {
    if (item->objectName() == name) found.append(item);
    for (QQuickItem* child : item->childItems()) collect(child, name, found);
}

inline QList<QQuickItem*> items(const QQuickWindow* window, const QString& name) {
    QList<QQuickItem*> found;
    collect(window->contentItem(), name, found);
    return found;
}

// The one drawn wins over leftovers fading out; none drawn gives the first found.
inline QQuickItem* item(const QQuickWindow* window, const QString& name) {
    const QList<QQuickItem*> found = items(window, name);
    for (QQuickItem* candidate : found)
        if (isShown(window, candidate)) return candidate;
    return found.isEmpty() ? nullptr : found.constFirst();
}

}  // namespace ShownItems
