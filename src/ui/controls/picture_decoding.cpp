/*
 * Turns encoded picture bytes into an image no larger than its box needs, so that memory follows
 * the drawn size and not the file's. The decoder works out a target size from the header, caps it,
 * and has the reader scale and cut while it reads. Turned pictures, and those whose size is known
 * only after reading, are cut afterwards by the same geometry helpers.
 */
#include "ui/controls/picture_decoding.h"

#include <QBuffer>
#include <QImageReader>
#include <climits>
#include <cmath>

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

QPointF alignedOffset(QSizeF room, Qt::Alignment alignment) {
    const auto along = [alignment](qreal free, Qt::AlignmentFlag start, Qt::AlignmentFlag end) {
        // Start wins when both flags are set; with neither, half the free room lies before the
        // part.
        return alignment & start ? 0 : alignment & end ? free : free / 2;
    };
    return {along(room.width(), Qt::AlignLeft, Qt::AlignRight),
            along(room.height(), Qt::AlignTop, Qt::AlignBottom)};
}

QRect coverPart(QSize size, QSize box, Qt::Alignment alignment) {
    if (size.isEmpty() || box.isEmpty()) return QRect(QPoint(0, 0), size);
    // For a 400x200 picture and a 100x100 box the part is 200x200, centred at x = 100. A very flat
    // box can round to no height (1000x1 in 100x100 gives 100x0), so one pixel is the least.
    const QSize part = box.scaled(size, Qt::KeepAspectRatio).boundedTo(size).expandedTo({1, 1});
    const QPointF at = alignedOffset(QSizeF(size - part), alignment);
    return {QPoint(int(at.x()), int(at.y())), part};
}

bool proportionsDiffer(QSize a, QSize b) {
    if (a.isEmpty() || b.isEmpty()) return false;
    const qreal first = qreal(a.width()) / a.height();
    const qreal second = qreal(b.width()) / b.height();
    // The tolerance is relative to the second box, so swapping the arguments can change a
    // borderline answer.
    return std::abs(first - second) > 0.02 * second;
}

QImage decodePicture(const QByteArray& bytes, QSize boxPixels, PictureFit fit,
                     Qt::Alignment alignment) {
    QBuffer buffer;
    buffer.setData(bytes);
    QImageReader reader(&buffer);
    reader.setAutoTransform(true);
    // Scaled and cut before the EXIF turn: for a turned picture the sizes are swapped, and
    // the part kept is cut once it stands as shown.
    const bool turned = reader.transformation() & QImageIOHandler::TransformationRotate90;
    // Swapping is its own inverse, so this converts from stored to shown sizes and back.
    const auto stored = [turned](QSize size) { return turned ? size.transposed() : size; };
    const QSize natural = stored(reader.size());
    const bool cut = fit == PictureFit::cover && !boxPixels.isEmpty();
    if (natural.isValid() && !natural.isEmpty()) {
        QSize target = natural;
        if (!boxPixels.isEmpty()) {
            // A 4000x3000 picture in a 400x400 box becomes 533x400 when covering, and 400x300 by
            // width, where the huge height leaves width as the only limit.
            target = fit == PictureFit::cover
                         ? natural.scaled(boxPixels, Qt::KeepAspectRatioByExpanding)
                         : natural.scaled(boxPixels.width(), INT_MAX / 2, Qt::KeepAspectRatio);
            // Never larger than the picture itself.
            if (target.width() > natural.width()) target = natural;
        }
        target = cappedPictureSize(target.expandedTo(QSize(1, 1)));
        if (target != natural) reader.setScaledSize(stored(target));
        // Only the part the box shows is kept: a wide picture in a square keeps a square.
        if (cut && !turned) reader.setScaledClipRect(coverPart(target, boxPixels, alignment));
    }
    QImage image = reader.read();
    if (image.isNull()) return {};
    if (!natural.isValid()) {
        const QSize size = cappedPictureSize(image.size());
        if (size != image.size()) image = image.scaled(size, Qt::KeepAspectRatio);
    }
    // Here the image already stands as shown, so `alignment` applies to the sides the viewer sees.
    if (cut && (turned || !natural.isValid())) {
        const QRect part = coverPart(image.size(), boxPixels, alignment);
        if (part.size() != image.size()) image = image.copy(part);
    }
    // Opaque pictures stay opaque: drawn as they are, with nothing to blend.
    return image.convertToFormat(image.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied
                                                         : QImage::Format_RGB32);
}
