#include "ui/controls/corner_mask_item.h"

#include <QPainter>
#include <QPainterPath>
#include <algorithm>

#include "ui/controls/cpu_texture_node.h"

CornerMaskItem::CornerMaskItem(QQuickItem* parent) : QQuickItem(parent) {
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
    if (newGeometry.size() != oldGeometry.size()) changed();
}

QImage CornerMaskItem::render(QSize pixelSize, qreal ratio, qreal radius, const QColor& color) {
    QImage image(pixelSize, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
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
    const bool shown = _radius > 0 && _color.alpha() > 0;
    const qreal ratio = window() ? window()->effectiveDevicePixelRatio() : 1.0;
    return updateCpuTextureNode(this, oldNode, shown, _dirty, [&](QSize pixelSize) {
        return render(pixelSize, ratio, _radius, _color);
    });
}
