#pragma once

#include <QByteArray>
#include <QImage>
#include <QPointF>
#include <QRect>
#include <QSize>
#include <QSizeF>

class QThreadPool;

// The workers pictures are decoded on: two at most, whatever the machine's cores. A guest
// screen meets a few pictures at a time, and every worker keeps a heap of its own.
QThreadPool* pictureDecodingPool();

// How a picture fills its box: covering it, or at the box's width.
enum class PictureFit { cover, width };

// Pictures are never decoded larger than this on a side.
inline constexpr int maximumPictureSide = 2048;

// The size, reduced to maximumPictureSide when larger.
QSize cappedPictureSize(QSize size);

// Where a part that leaves `room` free in its picture starts, placed as `alignment` says
// (centred on an axis it names nothing for).
QPointF alignedOffset(QSizeF room, Qt::Alignment alignment);

// The part of a picture of `size` with the proportions of `box`: the largest that fits,
// placed as `alignment` says (centred on an axis it names nothing for).
QRect coverPart(QSize size, QSize box, Qt::Alignment alignment = Qt::AlignCenter);

// Whether two boxes differ in proportions by more than 2 %: a picture cut for one does not
// show what the other would.
bool proportionsDiffer(QSize a, QSize b);

// Decoded at the size it is drawn in a box of `boxPixels` (never larger than the picture
// itself or maximumPictureSide; an empty box: the picture's own size), turned as its EXIF
// says; covering a box, only the part it shows is kept (`coverPart`). A null image when the
// bytes are not a picture.
QImage decodePicture(const QByteArray& bytes, QSize boxPixels, PictureFit fit,
                     Qt::Alignment alignment = Qt::AlignCenter);
