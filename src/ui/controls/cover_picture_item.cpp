/*
 * Loads a picture from a resource, a local file or the network, decodes it on a worker pool for
 * the pixels its box covers, and draws it clipped into a texture. load() starts each attempt;
 * decoded images and failed downloads come back through finish(), which stores the image and marks
 * it dirty for updatePaintNode(). Raising _generation makes the results of earlier attempts void,
 * so a running decode is left to end by itself. _decodedFor remembers the box behind the kept
 * pixels, and geometryChange() uses it to choose between a redraw and another decode.
 */
#include "ui/controls/cover_picture_item.h"

#include <QFile>
#include <QFutureWatcher>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPainter>
#include <QPainterPath>
#include <QQmlEngine>
#include <QQuickWindow>
#include <QtConcurrent/QtConcurrentRun>

#include "ui/controls/cpu_texture_node.h"
#include "ui/controls/picture_decoding.h"
#include "ui/controls/remote_images.h"

namespace {

// "qrc:/x", ":/x" and "file:///x" name a file the program can read itself.
QString localPath(const QUrl& url) {
    // The path of "qrc:/a/b.png" is "/a/b.png"; the colon in front gives ":/a/b.png", the form
    // QFile opens.
    if (url.scheme() == QLatin1String("qrc")) return QLatin1Char(':') + url.path();
    if (url.isLocalFile()) return url.toLocalFile();
    return {};
}

}  // namespace

CoverPictureItem::CoverPictureItem(QQuickItem* parent) : QQuickItem(parent) {
    setFlag(ItemHasContents);
}

CoverPictureItem::~CoverPictureItem() {
    cancelDownload();
}

void CoverPictureItem::setSource(const QUrl& source) {
    if (source == _source) return;
    _source = source;
    emit sourceChanged();
    // Before completion other properties may still be unset, so the first load is left to
    // componentComplete().
    if (isComponentComplete()) load();
}

void CoverPictureItem::setEllipse(bool ellipse) {
    if (ellipse == _ellipse) return;
    _ellipse = ellipse;
    _dirty = true;
    update();
    emit shapeChanged();
}

void CoverPictureItem::setRadius(qreal radius) {
    if (qFuzzyCompare(radius, _radius)) return;
    _radius = radius;
    _dirty = true;
    update();
    emit shapeChanged();
}

void CoverPictureItem::setAlignment(Qt::Alignment alignment) {
    if (alignment == _alignment) return;
    _alignment = alignment;
    emit shapeChanged();
    // The pixels outside the old cut were not kept, so a new alignment needs a new decode, not
    // just a redraw.
    if (isComponentComplete() && _status != Null) load(true);
}

void CoverPictureItem::componentComplete() {
    QQuickItem::componentComplete();
    load();
}

void CoverPictureItem::setStatus(Status status) {
    if (status == _status) return;
    _status = status;
    emit statusChanged();
}

void CoverPictureItem::cancelDownload() {
    if (!_reply) return;
    // abort() emits finished() at once, so the handler is cut off first. Its deleteLater() is then
    // skipped too, hence the one below.
    _reply->disconnect(this);
    _reply->abort();
    _reply->deleteLater();
    _reply = nullptr;
}

void CoverPictureItem::load(bool keepShown) {
    // Raised even for an empty source, so a decode still running for the old one can't bring its
    // picture back.
    ++_generation;
    cancelDownload();
    if (!keepShown) {
        _image = QImage();
        _dirty = true;
        update();
    }
    if (_source.isEmpty()) {
        setStatus(Null);
        return;
    }
    if (!keepShown) setStatus(Loading);
    // Measured once and passed along: the item may be resized before the decode ends, and finish()
    // must record the box that was really used.
    const QSize box = boxPixels();
    if (isRemoteImageUrl(_source)) {
        loadRemote(box);
        return;
    }
    const QString path = localPath(_source);
    if (path.isEmpty()) {
        setStatus(Error);
        return;
    }
    auto* watcher = new QFutureWatcher<QImage>(this);
    const quint64 generation = _generation;
    connect(watcher, &QFutureWatcher<QImage>::finished, this, [this, watcher, generation, box] {
        watcher->deleteLater();
        finish(generation, watcher->result(), box);
    });
    // The task holds copies and not `this`, so it may outlast the item. A file that can't be
    // opened gives a null image, which finish() turns into Error.
    watcher->setFuture(
        QtConcurrent::run(pictureDecodingPool(), [path, box, alignment = _alignment] {
            QFile file(path);
            return file.open(QIODevice::ReadOnly)
                       ? decodePicture(file.readAll(), box, PictureFit::cover, alignment)
                       : QImage();
        }));
}

void CoverPictureItem::loadRemote(QSize boxPixels) {
    QQmlEngine* engine = qmlEngine(this);
    QNetworkAccessManager* manager = engine ? engine->networkAccessManager() : nullptr;
    if (!manager) {
        setStatus(Error);
        return;
    }
    QNetworkRequest request(_source);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::PreferCache);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::NoLessSafeRedirectPolicy);
    _reply = manager->get(request);
    QNetworkReply* reply = _reply;
    connect(reply, &QNetworkReply::downloadProgress, this, [reply](qint64 received, qint64) {
        // Counts the bytes that arrived, not the announced length, which may be missing. Passing
        // the limit ends in the finished handler below with an error set.
        if (received > maximumDownloadBytes) reply->abort();
    });
    const quint64 generation = _generation;
    connect(reply, &QNetworkReply::finished, this, [this, reply, generation, boxPixels] {
        reply->deleteLater();
        if (reply != _reply) return;
        _reply = nullptr;
        // Without an HTTP status toInt() gives 0, which fails the range check below.
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        if (reply->error() != QNetworkReply::NoError || status < 200 || status >= 300) {
            finish(generation, QImage(), boxPixels);
            return;
        }
        // decodeLater() reads _generation afresh; it is still this download's number, because
        // load() cancels the download whenever it raises it.
        decodeLater(reply->readAll(), boxPixels);
    });
}

void CoverPictureItem::decodeLater(QByteArray bytes, QSize boxPixels) {
    auto* watcher = new QFutureWatcher<QImage>(this);
    const quint64 generation = _generation;
    connect(watcher, &QFutureWatcher<QImage>::finished, this,
            [this, watcher, generation, boxPixels] {
                watcher->deleteLater();
                finish(generation, watcher->result(), boxPixels);
            });
    watcher->setFuture(QtConcurrent::run(
        pictureDecodingPool(), [bytes = std::move(bytes), boxPixels, alignment = _alignment] {
            return decodePicture(bytes, boxPixels, PictureFit::cover, alignment);
        }));
}

void CoverPictureItem::finish(quint64 generation, const QImage& image, QSize decodedFor) {
    if (generation != _generation) return;
    const bool resized = image.size() != _image.size();
    _image = image;
    _decodedFor = decodedFor;
    _dirty = true;
    update();
    if (resized) emit decodedSizeChanged();
    // Comes last, so a statusChanged handler already sees the new image and its size. A failed
    // decode also replaces a picture that load(true) had kept shown.
    setStatus(image.isNull() ? Error : Ready);
}

QSize CoverPictureItem::boxPixels() const {
    // Must match the size updateCpuTextureNode() computes: a 48x48 item at ratio 1.5 gives 72x72
    // in both.
    const qreal ratio = window() ? window()->effectiveDevicePixelRatio() : 1.0;
    return (size() * ratio).toSize();
}

bool CoverPictureItem::wantsNewDecode(QSize kept, QSize decodedFor, QSize boxPixels) {
    if (kept.isEmpty() || boxPixels.isEmpty()) return false;
    // The size the kept picture needs to cover the box. Kept 400x400 for a 100x100 box: wanted is
    // 100x100, and 200 < 400 asks for a smaller copy. Exactly twice the need is still kept.
    const QSize wanted = kept.scaled(boxPixels, Qt::KeepAspectRatioByExpanding);
    if (wanted.width() * 2 < kept.width()) return true;
    // Cut for a box of other proportions: the part this one shows may have been cut away.
    if (proportionsDiffer(decodedFor, boxPixels)) return true;
    // A picture reduced for a smaller box; one at its own size has nothing more to give.
    const bool grew =
        boxPixels.width() > decodedFor.width() || boxPixels.height() > decodedFor.height();
    return !decodedFor.isEmpty() && grew && wanted.width() > kept.width();
}

QRectF CoverPictureItem::coverSourceRect(QSizeF imageSize, QSizeF boxSize,
                                         Qt::Alignment alignment) {
    if (imageSize.isEmpty() || boxSize.isEmpty()) return {};
    // The larger factor leaves no gap. A 400x200 picture in a 100x100 box: max(0.25, 0.5) = 0.5,
    // so the part is 200x200 and alignedOffset() places the spare 200x0.
    const qreal scale =
        std::max(boxSize.width() / imageSize.width(), boxSize.height() / imageSize.height());
    const QSizeF part = boxSize / scale;
    return {alignedOffset(imageSize - part, alignment), part};
}

void CoverPictureItem::geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry) {
    QQuickItem::geometryChange(newGeometry, oldGeometry);
    if (newGeometry.size() == oldGeometry.size()) return;
    _dirty = true;
    update();
    // Until the new decode is done, the kept pixels are redrawn at the new size. A remote picture
    // is requested again, and the cache may answer.
    if (_status == Ready && wantsNewDecode(_image.size(), _decodedFor, boxPixels())) load(true);
}

QImage CoverPictureItem::render(const QSize& pixelSize) const {
    // A plain rectangle showing the whole kept picture (cut for this box's proportions): the
    // texture shares the kept pixels, scaled as drawn when the picture is smaller.
    if (!_ellipse && _radius <= 0 &&
        coverPart(_image.size(), pixelSize, _alignment).size() == _image.size())
        return _image;
    QImage canvas(pixelSize, QImage::Format_ARGB32_Premultiplied);
    canvas.fill(Qt::transparent);
    QPainter painter(&canvas);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    const QRectF box(QPointF(0, 0), QSizeF(pixelSize));
    // Texture pixels per item unit, since the radius is in item units: width 48 drawn at 72 gives
    // 1.5, and a radius of 8 becomes 12. The lower bound of 1 keeps a zero width from dividing.
    const qreal ratio = pixelSize.width() / std::max<qreal>(width(), 1);
    QPainterPath shape;
    if (_ellipse)
        shape.addEllipse(box);
    else
        shape.addRoundedRect(box, _radius * ratio, _radius * ratio);
    painter.setClipPath(shape);
    // Cut again here, because after a resize the kept picture may still have the old box's
    // proportions.
    painter.drawImage(box, _image, coverSourceRect(_image.size(), box.size(), _alignment));
    return canvas;
}

QSGNode* CoverPictureItem::updatePaintNode(QSGNode* oldNode, UpdatePaintNodeData*) {
    // The helper clears _dirty after drawing. With no image it deletes the node, so nothing stale
    // stays on screen.
    return updateCpuTextureNode(this, oldNode, !_image.isNull(), _dirty,
                                [this](const QSize& size) { return render(size); });
}
