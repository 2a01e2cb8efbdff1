/*
 * Paints the area between an item's square corners and a rounded rectangle, and shows it as four
 * small textures. The setters and size changes go through changed(), which marks the pictures
 * stale and asks for a frame; updatePaintNode then repaints the tiles with render() or reuses
 * their textures. The scene graph calls updatePaintNode while the GUI thread is blocked, so the
 * fields need no lock there.
 */
#include "ui/controls/corner_mask_item.h"

#include <QPainter>
#include <QPainterPath>
#include <QQuickWindow>
#include <QSGImageNode>
#include <algorithm>
#include <cmath>

CornerMaskItem::CornerMaskItem(QQuickItem* parent) : QQuickItem(parent) {
    // Without this flag the scene graph never calls updatePaintNode.
    setFlag(ItemHasContents);
}

void CornerMaskItem::setRadius(qreal radius) {
    if (qFuzzyCompare(radius, _radius)) return;
    _radius = radius;
    emit radiusChanged();
    changed();
}

void CornerMaskItem::setColor(const QColor& color) {
    if (color == _color) return;
    _color = color;
    emit colorChanged();
    changed();
}

void CornerMaskItem::changed() {
    _dirty = true;
    update();
}

void CornerMaskItem::geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry) {
    QQuickItem::geometryChange(newGeometry, oldGeometry);
    // A move alone keeps the textures, since the picture depends on the size but not on the
    // position.
    if (newGeometry.size() != oldGeometry.size()) changed();
}

QImage CornerMaskItem::render(QSize pixelSize, qreal ratio, qreal radius, const QColor& color,
                              QRect tile) {
    QImage image(tile.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    // The paths below are in pixels of the whole item; the shift brings the tile's corner to the
    // image origin and the rest falls outside the image.
    painter.translate(-tile.topLeft());
    const QRectF whole{QPointF(0, 0), QSizeF(pixelSize)};
    const qreal r = std::min({radius * ratio, whole.width() / 2, whole.height() / 2});
    QPainterPath outside;
    outside.addRect(whole);
    QPainterPath rounded;
    rounded.addRoundedRect(whole, r, r);
    painter.fillPath(outside.subtracted(rounded), color);
    return image;
}

QSGNode* CornerMaskItem::updatePaintNode(QSGNode* oldNode, UpdatePaintNodeData*) {
    QQuickWindow* window = this->window();
    const qreal ratio = window->effectiveDevicePixelRatio();
    const QSize pixelSize = (size() * ratio).toSize();
    // An item of 200x100 with radius 12 at ratio 1.5 has 300x150 pixels and a radius of 18, so
    // each tile is 19 pixels wide. The halves of the item limit both values, which keeps the tiles
    // from overlapping.
    const qreal radius =
        std::min({_radius * ratio, pixelSize.width() / 2.0, pixelSize.height() / 2.0});
    // A tile a pixel wider than the radius holds the whole antialiased edge of its arc.
    const int side =
        std::min({int(std::ceil(radius)) + 1, pixelSize.width() / 2, pixelSize.height() / 2});
    if (_radius <= 0 || _color.alpha() == 0 || side <= 0) {
        delete oldNode;
        return nullptr;
    }
    // Only the four corner tiles are painted and drawn: a mask as large as the item would
    // hold megabytes of transparent pixels and blend them on every frame.
    QSGNode* root = oldNode;
    if (!root) {
        root = new QSGNode;
        for (int i = 0; i < 4; ++i) {
            QSGImageNode* tile = window->createImageNode();
            tile->setOwnsTexture(true);
            tile->setFiltering(QSGTexture::Linear);
            root->appendChildNode(tile);
        }
        // New nodes have no texture yet, so they must be painted even if nothing changed since the
        // last frame.
        _dirty = true;
    }
    const QList<QPoint> corners{{0, 0},
                                {pixelSize.width() - side, 0},
                                {0, pixelSize.height() - side},
                                {pixelSize.width() - side, pixelSize.height() - side}};
    QSGNode* child = root->firstChild();
    for (const QPoint& corner : corners) {
        auto* tile = static_cast<QSGImageNode*>(child);
        const QRect pixels(corner, QSize(side, side));
        // The node owns its texture and deletes the one it replaces.
        if (_dirty)
            tile->setTexture(
                window->createTextureFromImage(render(pixelSize, ratio, _radius, _color, pixels)));
        // Tiles are laid out in device pixels but nodes are placed in item units, hence the
        // division.
        tile->setRect(QRectF(QPointF(pixels.topLeft()) / ratio, QSizeF(pixels.size()) / ratio));
        child = child->nextSibling();
    }
    _dirty = false;
    return root;
}
