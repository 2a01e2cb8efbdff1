/*
 * Breaks a name into lines at one pixel size, measures them, derives the highlighter strokes and
 * paints both; a search on top finds the size to use. The constructor does all the shaping and
 * records a top and height per line, and the other methods only read that result, so a new size or
 * width means a new object. The fitting function builds such throwaway layouts for the sizes it
 * tries and asks each whether it fits.
 */
#include "ui/promo/promo_name_layout.h"

#include <QPainter>
#include <QTextLayout>
#include <algorithm>
#include <cmath>

#include "backend/json/display_text.h"

PromoNameLayout::PromoNameLayout(const QList<PromoNameRun>& runs, const PromoNameFont& font,
                                 qreal size, qreal width, int maxLines, Qt::Alignment alignment,
                                 bool breakLongWords)
    : _pixelSize(std::max(1, qRound(size))), _maxLines(maxLines) {
    QString text;
    QList<QTextLayout::FormatRange> formats;
    for (const PromoNameRun& run : runs) {
        // Runs are joined into one text, so each keeps its place as offsets: "Big " and "Deal"
        // become 0 to 4 and 4 to 8. Colours and strokes both rely on these.
        const int start = int(text.size());
        text += run.text;
        const int end = int(text.size());
        QTextLayout::FormatRange format;
        format.start = start;
        format.length = end - start;
        format.format.setForeground(run.color);
        formats << format;
        if (run.highlight.isValid() && run.highlight.alpha() > 0)
            _ranges << RunRange{start, end, run.highlight};
    }
    // The text layout breaks lines at line separators only; same length, same ranges.
    text.replace(QLatin1Char('\n'), QChar::LineSeparator);

    QFont sized = font.font;
    sized.setPixelSize(_pixelSize);
    _layout = std::make_unique<QTextLayout>(text, sized);
    _layout->setFormats(formats);
    QTextOption option(alignment);
    option.setWrapMode(breakLongWords ? QTextOption::WrapAtWordBoundaryOrAnywhere
                                      : QTextOption::WordWrap);
    _layout->setTextOption(option);

    qreal top = 0;
    _layout->beginLayout();
    for (QTextLine line = _layout->createLine(); line.isValid(); line = _layout->createLine()) {
        // The width decides which characters the line takes, so it must be set before the line is
        // measured or the next one is created.
        line.setLineWidth(std::max<qreal>(width, 0));
        const qreal glyphs = line.ascent() + line.descent();
        // At 20 pixels and a line height of 1.2 the box is 24. With ascent 15 and descent 5 the
        // baseline lies at 15 * 24 / 20 = 18, so the line moves down by 3 and 1 pixel is left
        // below it.
        const qreal box = font.lineHeight ? *font.lineHeight * _pixelSize : line.height();
        // A designed line height spreads over ascent and descent in their proportion.
        const qreal baseline =
            font.lineHeight && glyphs > 0 ? line.ascent() * box / glyphs : line.ascent();
        line.setPosition(QPointF(0, top + baseline - line.ascent()));
        _lineTops << top;
        _lineHeights << box;
        top += box;
        // One line past the last drawn tells that the name is cut; the rest is never shaped.
        if (_maxLines > 0 && _lineTops.size() > _maxLines) break;
    }
    _layout->endLayout();
}

PromoNameLayout::~PromoNameLayout() = default;

// Never more than one above a positive _maxLines, since the constructor stops there: it tells that
// the name is too long, not by how much.
int PromoNameLayout::neededLines() const {
    return _layout->lineCount();
}

// A limit of 0 or less means no limit.
int PromoNameLayout::drawnLines() const {
    return _maxLines > 0 ? std::min(_maxLines, neededLines()) : neededLines();
}

qreal PromoNameLayout::height() const {
    const int lines = drawnLines();
    // Boxes are stacked without gaps, so the last drawn line's bottom is the whole height.
    return lines == 0 ? 0 : _lineTops[lines - 1] + _lineHeights[lines - 1];
}

qreal PromoNameLayout::widestLine() const {
    qreal widest = 0;
    for (int index = 0; index < drawnLines(); ++index)
        widest = std::max(widest, _layout->lineAt(index).naturalTextWidth());
    return widest;
}

std::pair<qreal, qreal> PromoNameLayout::drawnSpan() const {
    QRectF drawn;
    for (int index = 0; index < drawnLines(); ++index)
        drawn |= _layout->lineAt(index).naturalTextRect();
    return {drawn.left(), drawn.right()};
}

// With words kept whole, a word of 120 pixels in a width of 100 is caught by the widest line, not
// by the line count.
bool PromoNameLayout::fits(QSizeF available) const {
    return !exceedsMaxLines() && height() <= available.height() &&
           widestLine() <= available.width();
}

QList<PromoNameLayout::Stroke> PromoNameLayout::strokes(const HighlightGeometry& geometry) const {
    QList<Stroke> result;
    const QString& text = _layout->text();
    for (const RunRange& range : _ranges) {
        for (int index = 0; index < drawnLines(); ++index) {
            const QTextLine line = _layout->lineAt(index);
            const int lineStart = line.textStart();
            int lineEnd = lineStart + line.textLength();
            // The blank a line wraps at (or its break) is not part of the marked words.
            while (lineEnd > lineStart && text.at(lineEnd - 1).isSpace()) --lineEnd;
            // The part of the run on this line: a run from 4 to 12 gives 4 to 7 on a line from 0
            // to 7, and 8 to 12 on one from 8 to 15.
            const int from = std::max(range.start, lineStart);
            const int to = std::min(range.end, lineEnd);
            if (from >= to) continue;
            const qreal left = line.cursorToX(from);
            const qreal right = line.cursorToX(to);
            // In right-to-left text the end lies left of the start, hence the minimum and the
            // absolute width.
            const QRectF box(std::min(left, right), _lineTops[index], std::abs(right - left),
                             _lineHeights[index]);
            const QRectF stroke = geometry.strokeFor(box);
            if (stroke.width() > 0 && stroke.height() > 0)
                result << Stroke{stroke, range.highlight};
        }
    }
    return result;
}

void PromoNameLayout::draw(QPainter& painter, QPointF origin,
                           const HighlightGeometry& geometry) const {
    painter.save();
    painter.setPen(Qt::NoPen);
    // All strokes come before any text, so a stroke of one line cannot cover the glyphs of its
    // neighbour.
    for (const Stroke& stroke : strokes(geometry)) {
        painter.setBrush(stroke.color);
        painter.drawRoundedRect(stroke.rect.translated(origin), 4, 4);
    }
    painter.restore();
    for (int index = 0; index < drawnLines(); ++index)
        _layout->lineAt(index).draw(&painter, origin);
}

qreal fitPromoNameSize(const QList<PromoNameRun>& runs, const PromoNameFont& font, qreal size,
                       QSizeF available, int maxLines, Qt::Alignment alignment, qreal textScale) {
    const auto fitsAt = [&](qreal candidate) {
        return PromoNameLayout(runs, font, candidate * textScale, available.width(), maxLines,
                               alignment, false)
            .fits(available);
    };
    // Written as a negation so that NaN is turned away too.
    if (!(size > 0)) return 0;
    const qreal minimum = size / 2;
    const qreal start = std::clamp(size, minimum, size);
    // Too long to fit at any size: trying each would lay all of it out every time.
    qsizetype characters = 0;
    for (const PromoNameRun& run : runs) characters += run.text.size();
    if (!mayFitAboveTheSmallestSize(characters, maxLines)) return std::floor(minimum) * textScale;
    if (fitsAt(start)) return start * textScale;
    // Whole sizes only: the largest that fits, or the floor when none does.
    int low = int(std::floor(minimum));
    // Halving relies on smaller sizes fitting whenever a larger one does. For size 21 the range is
    // 10 to 21; if 16 is the largest that fits, it tries 15, 18, 16 and 17 and ends with high at
    // 16. If none fits, high ends at 9 and the result is 10.
    int high = int(std::ceil(start));
    bool found = false;
    while (high >= low) {
        const int middle = low + (high - low) / 2;
        if (fitsAt(middle)) {
            low = middle + 1;
            found = true;
        } else {
            high = middle - 1;
        }
    }
    return (found ? high : high + 1) * textScale;
}
