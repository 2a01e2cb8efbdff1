#include "ui/controls/picture_decoding.h"

#include <QBuffer>
#include <QImageReader>
#include <climits>

#include "support/async/async_primitives.h"

QThreadPool* pictureDecodingPool() {
    static QThreadPool* pool = newLastingPool(2);
    return pool;
}

QSize cappedPictureSize(QSize size) {
    const int side = maximumPictureSide;
    if (size.width() <= side && size.height() <= side) return size;
    return size.scaled(side, side, Qt::KeepAspectRatio);
}

QImage decodePicture(const QByteArray& bytes, QSize boxPixels, PictureFit fit) {
    QBuffer buffer;
    buffer.setData(bytes);
    QImageReader reader(&buffer);
    reader.setAutoTransform(true);
    const QSize natural = reader.size();
    if (natural.isValid() && !natural.isEmpty()) {
        QSize target = natural;
        if (!boxPixels.isEmpty()) {
            target = fit == PictureFit::cover
                         ? natural.scaled(boxPixels, Qt::KeepAspectRatioByExpanding)
                         : natural.scaled(boxPixels.width(), INT_MAX / 2, Qt::KeepAspectRatio);
            // Never larger than the picture itself.
            if (target.width() > natural.width()) target = natural;
        }
        target = cappedPictureSize(target.expandedTo(QSize(1, 1)));
        if (target != natural) reader.setScaledSize(target);
    }
    QImage image = reader.read();
    if (image.isNull()) return {};
    if (!natural.isValid()) {
        const QSize size = cappedPictureSize(image.size());
        if (size != image.size()) image = image.scaled(size, Qt::KeepAspectRatio);
    }
    return image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}
