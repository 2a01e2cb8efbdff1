/*
 * Rasterises an SVG on the CPU and shows it as a texture. The setters and a size change only mark
 * the picture dirty and ask for an update; the drawing itself waits for updatePaintNode, which
 * hands render to updateCpuTextureNode as a callback. The file's bytes stay in _data, so a new
 * colour or size needs no second read.
 */
#include "ui/controls/tinted_svg_item.h"

#include <QFile>
#include <QPainter>
#include <QSvgRenderer>
#include <QUrl>

#include "ui/controls/cpu_texture_node.h"

TintedSvgItem::TintedSvgItem(QQuickItem* parent) : QQuickItem(parent) {
    setFlag(ItemHasContents);
}

QString TintedSvgItem::resourcePath(const QString& source) {
    if (source.startsWith(QLatin1String("qrc:")) || source.startsWith(QLatin1String("file:"))) {
        // "qrc:/assets/x.svg" has the path "/assets/x.svg" and becomes ":/assets/x.svg", the form
        // QFile opens; a file: URL becomes a plain path.
        const QUrl url(source);
        return url.isLocalFile() ? url.toLocalFile() : QLatin1Char(':') + url.path();
    }
    if (source.startsWith(QLatin1Char(':')) || source.startsWith(QLatin1Char('/'))) return source;
    return QStringLiteral(":/") + source;
}

void TintedSvgItem::setSource(const QString& source) {
    if (source == _source) return;
    _source = source;
    // Cleared before the read, so an empty source or a file that fails to open leaves no bytes of
    // the previous picture and _valid turns false.
    _data.clear();
    _dirty = true;
    QFile file(resourcePath(source));
    if (!source.isEmpty() && file.open(QIODevice::ReadOnly)) _data = file.readAll();
    const QSvgRenderer renderer(_data);
    _valid = renderer.isValid();
    const QSizeF natural = _valid ? renderer.viewBoxF().size() : QSizeF();
    setImplicitSize(natural.width(), natural.height());
    update();
    emit sourceChanged();
}

void TintedSvgItem::setColor(const QColor& color) {
    if (color == _color) return;
    _color = color;
    _dirty = true;
    update();
    emit colorChanged();
}

void TintedSvgItem::geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry) {
    QQuickItem::geometryChange(newGeometry, oldGeometry);
    // A move alone keeps the raster; only a new size calls for another.
    if (newGeometry.size() == oldGeometry.size()) return;
    _dirty = true;
    update();
}

QImage TintedSvgItem::render(const QSize& pixelSize) const {
    QImage image(pixelSize, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QSvgRenderer renderer(_data);
    renderer.setAspectRatioMode(Qt::KeepAspectRatio);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    renderer.render(&painter, QRectF(QPointF(0, 0), QSizeF(pixelSize)));
    if (_color.isValid()) {
        // Must follow the drawing: SourceIn keeps the alpha already in the image and replaces the
        // colour, so an edge pixel at half coverage gets the tint at half strength.
        painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
        painter.fillRect(image.rect(), _color);
    }
    return image;
}

QSGNode* TintedSvgItem::updatePaintNode(QSGNode* oldNode, UpdatePaintNodeData*) {
    return updateCpuTextureNode(this, oldNode, _valid, _dirty,
                                [this](const QSize& size) { return render(size); });
}
