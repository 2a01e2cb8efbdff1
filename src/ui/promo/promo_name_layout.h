#pragma once

#include <QColor>
#include <QFont>
#include <QList>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <memory>
#include <optional>
#include <utility>

#include "ui/promo/promo_name_style.h"

class QPainter;
class QTextLayout;

// A run ready to draw: its characters, text colour and the stroke behind it (none when
// invalid or fully transparent).
struct PromoNameRun {
    QString text;
    QColor color;
    QColor highlight;
};

// The face a name is written in; the size is chosen per layout.
struct PromoNameFont {
    QFont font;
    // The line box as a multiple of the size; none keeps the font's own line height.
    std::optional<qreal> lineHeight;
};

// A name laid out at one pixel size in a width: every line the text needs is known, at most
// `maxLines` of them are drawn. Whole words move to the next line; with `breakLongWords` a
// word wider than the width is broken too, else it sticks out (and the name does not fit).
class PromoNameLayout {
public:
    struct Stroke {
        QRectF rect;
        QColor color;
    };

    PromoNameLayout(const QList<PromoNameRun>& runs, const PromoNameFont& font, qreal size,
                    qreal width, int maxLines, Qt::Alignment alignment, bool breakLongWords);
    ~PromoNameLayout();
    PromoNameLayout(const PromoNameLayout&) = delete;
    PromoNameLayout& operator=(const PromoNameLayout&) = delete;

    int pixelSize() const { return _pixelSize; }
    int neededLines() const;
    int drawnLines() const;
    bool exceedsMaxLines() const { return neededLines() > drawnLines(); }
    // Of the drawn lines.
    qreal height() const;
    qreal widestLine() const;
    // Left and right of the drawn lines' text, in the layout's width.
    std::pair<qreal, qreal> drawnSpan() const;
    bool fits(QSizeF available) const;

    // The highlighter strokes behind the coloured runs, per drawn line, in layout pixels:
    // each run is marked where it stands, whatever the same words do elsewhere.
    QList<Stroke> strokes(const HighlightGeometry& geometry) const;
    // Strokes, then the drawn lines over them, with the layout's top left at `origin`.
    void draw(QPainter& painter, QPointF origin, const HighlightGeometry& geometry) const;

private:
    struct RunRange {
        int start = 0;
        int end = 0;
        QColor highlight;
    };

    std::unique_ptr<QTextLayout> _layout;
    QList<RunRange> _ranges;
    QList<qreal> _lineTops;     // top of each line's box
    QList<qreal> _lineHeights;  // height of each line's box
    int _pixelSize = 1;
    int _maxLines = 0;
};

// The size a name is drawn at: the design's `size` when the name fits the space at it,
// else the largest whole size down to half of it that fits, else half of it rounded down
// (the name then cut at `maxLines`). `textScale` is the platform's text scale factor.
qreal fitPromoNameSize(const QList<PromoNameRun>& runs, const PromoNameFont& font, qreal size,
                       QSizeF available, int maxLines, Qt::Alignment alignment,
                       qreal textScale = 1.0);
