#pragma once

#include <QImage>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSGImageNode>

// The paint node of an item drawn on the CPU: `render(pixelSize)` runs only when `dirty`
// (or the node is new), its picture becomes the node's texture; no node while `visible` is
// false or the item has no area. Shows with every scene graph back end.
template <class Render>
QSGNode* updateCpuTextureNode(QQuickItem* item, QSGNode* oldNode, bool visible, bool& dirty,
                              Render&& render) {
    auto* node = static_cast<QSGImageNode*>(oldNode);
    QQuickWindow* window = item->window();
    const qreal ratio = window->effectiveDevicePixelRatio();
    const QSize pixelSize = (QSizeF(item->width(), item->height()) * ratio).toSize();
    if (!visible || pixelSize.isEmpty()) {
        delete node;
        return nullptr;
    }
    if (!node) {
        node = window->createImageNode();
        node->setOwnsTexture(true);
        node->setFiltering(QSGTexture::Linear);
        dirty = true;
    }
    if (dirty) {
        // The node owns its texture and deletes the one it replaces.
        node->setTexture(window->createTextureFromImage(render(pixelSize)));
        dirty = false;
    }
    node->setRect(item->boundingRect());
    return node;
}
