#pragma once

#include <QtQml/qqmlregistration.h>
#include <QColor>
#include <QImage>
#include <QQuickItem>
#include <QSize>

// A vector picture drawn at the item's size; a valid colour replaces the picture's own
// colours and keeps its shape. Rendered on the CPU into a texture, so it shows with every
// scene graph back end (the software renderer drops shader effects).
class TintedSvgItem : public QQuickItem {
    Q_OBJECT
    QML_NAMED_ELEMENT(TintedSvg)
    Q_PROPERTY(QString source READ source WRITE setSource NOTIFY sourceChanged)
    Q_PROPERTY(QColor color READ color WRITE setColor NOTIFY colorChanged)
    Q_PROPERTY(bool valid READ isValid NOTIFY sourceChanged)

public:
    explicit TintedSvgItem(QQuickItem* parent = nullptr);

    QString source() const { return _source; }
    void setSource(const QString& source);
    QColor color() const { return _color; }
    void setColor(const QColor& color);
    bool isValid() const { return _valid; }

    // "assets/icons/x.svg", ":/assets/…" and "qrc:/assets/…" all name the packaged file.
    static QString resourcePath(const QString& source);

signals:
    void sourceChanged();
    void colorChanged();

protected:
    void geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry) override;
    QSGNode* updatePaintNode(QSGNode* oldNode, UpdatePaintNodeData* data) override;

private:
    QImage render(const QSize& pixelSize) const;

    QString _source;
    QColor _color;
    QByteArray _data;
    bool _valid = false;
    bool _dirty = true;
};
