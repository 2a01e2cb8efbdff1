#include "tinted_svg_item.h"

#include <QFile>
#include <QPainter>
#include <QQuickWindow>
#include <QSvgRenderer>
#include <QUrl>

TintedSvgItem::TintedSvgItem(QQuickItem* parent) : QQuickPaintedItem(parent) {
    setAntialiasing(true);
}

QString TintedSvgItem::resourcePath(const QString& source) {
    if (source.startsWith(QLatin1String("qrc:")) || source.startsWith(QLatin1String("file:"))) {
        const QUrl url(source);
        return url.isLocalFile() ? url.toLocalFile() : QLatin1Char(':') + url.path();
    }
    if (source.startsWith(QLatin1Char(':')) || source.startsWith(QLatin1Char('/'))) return source;
    return QStringLiteral(":/") + source;
}

void TintedSvgItem::setSource(const QString& source) {
    if (source == _source) return;
    _source = source;
    _data.clear();
    _cache = {};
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
    _cache = {};
    update();
    emit colorChanged();
}

void TintedSvgItem::geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry) {
    QQuickPaintedItem::geometryChange(newGeometry, oldGeometry);
    if (newGeometry.size() != oldGeometry.size()) _cache = {};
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
        painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
        painter.fillRect(image.rect(), _color);
    }
    return image;
}

void TintedSvgItem::paint(QPainter* painter) {
    if (!_valid || width() <= 0 || height() <= 0) return;
    const qreal ratio = window() ? window()->effectiveDevicePixelRatio() : 1.0;
    const QSize pixelSize = (QSizeF(width(), height()) * ratio).toSize();
    if (pixelSize.isEmpty()) return;
    if (_cache.size() != pixelSize) _cache = render(pixelSize);
    painter->drawImage(QRectF(0, 0, width(), height()), _cache);
}
