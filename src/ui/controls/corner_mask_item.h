#pragma once

#include <QtQml/qqmlregistration.h>
#include <QColor>
#include <QImage>
#include <QQuickItem>

// Rounds the corners of what lies under it by painting, in the colour of the ground around
// it, what falls outside a rectangle with corners of `radius`. Cheaper than a clipping layer
// and shown by every scene graph back end; only the corners of the item are painted.
class CornerMaskItem : public QQuickItem {
    Q_OBJECT
    QML_NAMED_ELEMENT(CornerMask)
    Q_PROPERTY(qreal radius READ radius WRITE setRadius NOTIFY radiusChanged)
    Q_PROPERTY(QColor color READ color WRITE setColor NOTIFY colorChanged)

public:
    explicit CornerMaskItem(QQuickItem* parent = nullptr);

    qreal radius() const { return _radius; }
    void setRadius(qreal radius);
    QColor color() const { return _color; }
    void setColor(const QColor& color);

    // The `tile` (in device pixels) of the corners' picture for an item of `pixelSize` at
    // `ratio` device pixels.
    static QImage render(QSize pixelSize, qreal ratio, qreal radius, const QColor& color,
                         QRect tile);

signals:
    void radiusChanged();
    void colorChanged();

protected:
    void geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry) override;
    QSGNode* updatePaintNode(QSGNode* oldNode, UpdatePaintNodeData* data) override;

private:
    void changed();

    qreal _radius = 0;
    QColor _color;
    bool _dirty = true;
};
