/*
 * Fetches a dish picture asynchronously, draws it once on the CPU at device-pixel size and hands
 * that drawing to the scene graph. Changes of source, fit, radius or size lead to load(), which
 * starts a detached coroutine; its result comes back through finish(), which renders it and sets
 * the status. A generation counter shared by load() and finish() lets only the latest request take
 * effect. No request goes out until the component is complete and its box has a size.
 */
#include "ui/promo/dish_picture_item.h"

#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QQmlEngine>

#include "support/async/unhandled.h"
#include "support/di/registry.h"
#include "ui/controls/cover_picture_item.h"
#include "ui/controls/cpu_texture_node.h"
#include "ui/controls/picture_decoding.h"
#include "ui/promo/service_dish_images.h"

DishPictureItem::DishPictureItem(QQuickItem* parent)
    : QQuickItem(parent), _service(di.get<ServiceDishImages>()) {
    // Without this flag the scene graph would not call updatePaintNode().
    setFlag(ItemHasContents);
}

DishPictureItem::~DishPictureItem() = default;

void DishPictureItem::setSource(const QString& source) {
    if (source == _source) return;
    _source = source;
    emit sourceChanged();
    // Before completion the property is only stored, so initial bindings lead to one load from
    // componentComplete().
    if (isComponentComplete()) load(false);
}

void DishPictureItem::setCover(bool cover) {
    if (cover == _cover) return;
    _cover = cover;
    emit shapeChanged();
    if (isComponentComplete()) load(true);
}

void DishPictureItem::setTopRadius(qreal radius) {
    if (qFuzzyCompare(radius, _topRadius)) return;
    _topRadius = radius;
    emit shapeChanged();
    // With no image held there is nothing to redraw: a load still under way picks up the new
    // radius when finish() renders.
    if (isComponentComplete() && !_image.isNull()) load(true);
}

void DishPictureItem::setStatus(Status status) {
    if (status == _status) return;
    _status = status;
    emit statusChanged();
}

void DishPictureItem::componentComplete() {
    QQuickItem::componentComplete();
    load(false);
}

// The item's size in device pixels, rounded: 200 × 150 at a ratio of 1.5 gives 300 × 225.
QSize DishPictureItem::pixelBox() const {
    const qreal ratio = window() ? window()->effectiveDevicePixelRatio() : 1.0;
    return (QSizeF(width(), height()) * ratio).toSize();
}

void DishPictureItem::load(bool keepShown) {
    // Counted up before the early returns, so clearing the source also invalidates a load in
    // flight.
    const quint64 generation = ++_generation;
    if (!keepShown) {
        _image = QImage();
        _drawnBox = QSize();
        _decodedSize = QSize();
        _dirty = true;
        update();
    }
    if (_source.isEmpty()) {
        setStatus(Null);
        return;
    }
    // Without a size yet the box is not known; the first geometry starts the load.
    const QSize box = pixelBox();
    if (box.isEmpty()) return;
    _requestedBox = box;
    // A reload that keeps the picture leaves the status alone; finish() relies on Ready to keep
    // the old image if the reload fails.
    if (!keepShown) setStatus(Loading);
    QQmlEngine* engine = qmlEngine(this);
    // State goes in as parameters, which the coroutine frame keeps across the await; the QPointer
    // turns null if the item is destroyed meanwhile.
    runDetached([](QPointer<DishPictureItem> self, std::shared_ptr<ServiceDishImages> service,
                   QString source, QNetworkAccessManager* network, QSize box, PictureFit fit,
                   quint64 generation) -> QCoro::Task<void> {
        QImage image;
        try {
            image = co_await service->load(source, network, box, fit);
        } catch (const std::exception&) {
            // Logged by the service; the card shows its placeholder.
        }
        if (self) self->finish(generation, image);
    }(this, _service, _source, engine ? engine->networkAccessManager() : nullptr, box,
                                       _cover ? PictureFit::cover : PictureFit::width, generation));
}

void DishPictureItem::finish(quint64 generation, const QImage& image) {
    if (generation != _generation) return;
    if (image.isNull() && _status == Ready) return;  // a sharper copy failed; keep this one
    _drawnBox = pixelBox();
    _decodedSize = image.size();
    _image = image.isNull() || _drawnBox.isEmpty() ? QImage() : render(image, _drawnBox);
    _dirty = true;
    update();
    setStatus(image.isNull() ? Error : Ready);
}

void DishPictureItem::geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry) {
    QQuickItem::geometryChange(newGeometry, oldGeometry);
    if (newGeometry.size() == oldGeometry.size()) return;
    _dirty = true;
    update();
    if (!isComponentComplete()) return;
    const QSize box = pixelBox();
    if (_requestedBox.isEmpty()) {
        if (_status != Error) load(false);
        return;
    }
    // Drawn at another size: decode again from the cached file, stretching the last
    // drawing meanwhile.
    if (box != _drawnBox) load(true);
}

QImage DishPictureItem::render(const QImage& decoded, const QSize& pixelSize) const {
    QImage canvas(pixelSize, QImage::Format_ARGB32_Premultiplied);
    canvas.fill(Qt::transparent);
    QPainter painter(&canvas);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    const QRectF box(QPointF(0, 0), QSizeF(pixelSize));
    // Scales the radius from item units to canvas pixels: 16 on an item 200 wide drawn 400 pixels
    // wide becomes 32.
    const qreal radius = _topRadius * pixelSize.width() / std::max<qreal>(width(), 1);
    // Rounded at the top only: the card goes on below the picture.
    QPainterPath shape;
    // The shape reaches one radius below the box, so the intersection cuts its lower curves off
    // and leaves square bottom corners.
    shape.addRoundedRect(box.adjusted(0, 0, 0, radius), radius, radius);
    painter.setClipPath(shape.intersected([&] {
        QPainterPath whole;
        whole.addRect(box);
        return whole;
    }()));
    if (_cover) {
        painter.drawImage(box, decoded,
                          CoverPictureItem::coverSourceRect(decoded.size(), box.size()));
    } else {
        // Full width, centred vertically: 400 × 300 in a 400 × 200 box starts at y = -50 and loses
        // 50 pixels at top and bottom.
        const qreal height = decoded.height() * box.width() / std::max(1, decoded.width());
        painter.drawImage(QRectF(0, (box.height() - height) / 2, box.width(), height), decoded);
    }
    return canvas;
}

QSGNode* DishPictureItem::updatePaintNode(QSGNode* oldNode, UpdatePaintNodeData*) {
    return updateCpuTextureNode(this, oldNode, !_image.isNull(), _dirty,
                                [this](const QSize&) { return _image; });
}
