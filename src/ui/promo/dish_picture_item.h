#pragma once

#include <QtQml/qqmlregistration.h>
#include <QImage>
#include <QQuickItem>
#include <memory>

class ServiceDishImages;

// A dish picture loaded through ServiceDishImages: decoded off the event loop at the size
// it is drawn, covering its box or at the box's width, with the box's top corners rounded
// like the card it heads. Drawn on the CPU into a texture, so every scene graph back end
// shows it.
class DishPictureItem : public QQuickItem {
    Q_OBJECT
    QML_NAMED_ELEMENT(DishPicture)
    Q_PROPERTY(QString source READ source WRITE setSource NOTIFY sourceChanged)
    Q_PROPERTY(bool cover READ cover WRITE setCover NOTIFY shapeChanged)
    Q_PROPERTY(qreal topRadius READ topRadius WRITE setTopRadius NOTIFY shapeChanged)
    Q_PROPERTY(Status status READ status NOTIFY statusChanged)

public:
    enum Status { Null, Loading, Ready, Error };
    Q_ENUM(Status)

    explicit DishPictureItem(QQuickItem* parent = nullptr);
    ~DishPictureItem() override;

    QString source() const { return _source; }
    void setSource(const QString& source);
    bool cover() const { return _cover; }
    void setCover(bool cover);
    qreal topRadius() const { return _topRadius; }
    void setTopRadius(qreal radius);
    Status status() const { return _status; }
    // The picture as decoded, for tests.
    QSize decodedSize() const { return _decodedSize; }

signals:
    void sourceChanged();
    void shapeChanged();
    void statusChanged();

protected:
    void componentComplete() override;
    void geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry) override;
    QSGNode* updatePaintNode(QSGNode* oldNode, UpdatePaintNodeData* data) override;

private:
    void load(bool keepShown);
    void finish(quint64 generation, const QImage& image);
    void setStatus(Status status);
    QSize pixelBox() const;
    QImage render(const QImage& decoded, const QSize& pixelSize) const;

    QString _source;
    bool _cover = false;
    qreal _topRadius = 0;
    Status _status = Null;
    // The picture as drawn, at `_drawnBox`; the texture shares it. The decoded copy is not
    // kept: another size or radius decodes again from the cached file.
    QImage _image;
    QSize _drawnBox;
    QSize _decodedSize;
    QSize _requestedBox;
    bool _dirty = true;
    // Each load has its own number: a result for an earlier source or size is dropped.
    quint64 _generation = 0;
    std::shared_ptr<ServiceDishImages> _service;
};
