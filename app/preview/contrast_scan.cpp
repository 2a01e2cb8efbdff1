/*
 * Finds texts that are hard to read by comparing each text item's colour with the pixels actually
 * drawn around it. The scan walks the item tree, works out the item's visible box, takes the most
 * frequent colour in that part of the picture as the ground, and blends the text colour over it
 * before measuring contrast. The picture must show the same window state as the item tree, since
 * positions come from one and colours from the other.
 */
#include "contrast_scan.h"

#include <QColor>
#include <QHash>
#include <QQuickItem>
#include <QQuickWindow>

#include "ui/controls/design_grounds.h"

namespace {

// Below this share of the box no single colour is taken for the ground.
constexpr double groundShare = 0.4;

// Matched by class name, which also covers types derived from these three.
bool isTextItem(const QQuickItem* item) {
    return item->inherits("QQuickText") || item->inherits("QQuickTextInput") ||
           item->inherits("QQuickTextEdit");
}

// The opacity the item is drawn with, 0 when it or a parent is hidden.
qreal shownOpacity(const QQuickItem* item) {
    qreal opacity = 1.0;
    for (const QQuickItem* at = item; at; at = at->parentItem()) {
        if (!at->isVisible()) return 0;
        opacity *= at->opacity();
    }
    return opacity;
}

// The part of the item's box left by the clipping parents and the window.
QRectF visibleBox(const QQuickItem* item) {
    QRectF box = item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
    for (const QQuickItem* at = item->parentItem(); at; at = at->parentItem())
        if (at->clip()) box &= at->mapRectToScene(QRectF(0, 0, at->width(), at->height()));
    return box & QRectF(QPointF(), QSizeF(item->window()->size()));
}

std::optional<QRgb> groundIn(const QImage& picture, const QRect& box) {
    QHash<QRgb, int> counts;
    int total = 0;
    for (int y = box.top(); y <= box.bottom(); ++y)
        for (int x = box.left(); x <= box.right(); ++x) {
            // Alpha is forced to opaque so that pixels differing only in alpha count as one
            // colour.
            ++counts[picture.pixel(x, y) | 0xFF000000u];
            ++total;
        }
    QRgb best = 0;
    int bestCount = 0;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        if (it.value() > bestCount) {
            best = it.key();
            bestCount = it.value();
        }
    // A box of 100x20 has 2000 pixels, so the leading colour needs at least 800 of them. An empty
    // box yields no ground.
    if (total == 0 || bestCount < total * groundShare) return std::nullopt;
    return best;
}

// The text's colour as drawn over the ground, its own alpha and its opacity applied.
QRgb drawnOver(QColor text, qreal opacity, QRgb ground) {
    // Black text at opacity 0.5 on white gives 255 * 0.5 = 127.5 per channel, rounded to 128.
    const qreal alpha = text.alphaF() * opacity;
    const auto mix = [alpha](int top, int under) {
        return qRound(top * alpha + under * (1 - alpha));
    };
    return qRgb(mix(text.red(), qRed(ground)), mix(text.green(), qGreen(ground)),
                mix(text.blue(), qBlue(ground)));
}

void scan(QQuickItem* item, const QImage& picture, qreal ratio, QList<ContrastProblem>& found) {
    // Children are visited before the item itself is judged, because any item, text or not, can
    // hold texts.
    for (QQuickItem* child : item->childItems()) scan(child, picture, ratio, found);
    if (!isTextItem(item)) return;
    const QString text = item->property("text").toString().simplified();
    const qreal opacity = shownOpacity(item);
    const QColor colour = item->property("color").value<QColor>();
    // Inactive controls are exempt, as in WCAG: a disabled button fades on purpose.
    if (text.isEmpty() || opacity < 0.05 || colour.alpha() == 0 || !item->isEnabled()) return;
    const QRectF box = visibleBox(item);
    if (box.width() < 2 || box.height() < 2) return;
    // Item boxes are in logical units and the picture in device pixels: at ratio 2, a 50x20 box at
    // (10, 5) becomes 100x40 at (20, 10). Aligning rounds outwards, so the cut with the picture's
    // bounds keeps the pixel reads in range.
    const QRect pixels =
        QRectF(box.topLeft() * ratio, box.size() * ratio).toAlignedRect() & picture.rect();
    const std::optional<QRgb> ground = groundIn(picture, pixels);
    if (!ground) return;
    const QRgb drawn = drawnOver(colour, opacity, *ground);
    const double contrast = contrastRatio(drawn, *ground);
    if (contrast >= minimumTextContrast) return;
    const QString name = item->objectName().isEmpty()
                             ? QString::fromLatin1(item->metaObject()->className())
                             : item->objectName();
    found.append({text.size() > 40 ? text.left(40) + QStringLiteral("…") : text, name, drawn,
                  *ground, contrast});
}

}  // namespace

QString ContrastProblem::line(const QString& picture) const {
    return QStringLiteral("%1\t%2 \"%3\"\t%4 on %5\t%6 : 1")
        .arg(picture, item, text, QColor(textColour).name(), QColor(groundColour).name(),
             QString::number(ratio, 'f', 2));
}

QList<ContrastProblem> findContrastProblems(QQuickItem* layer, const QImage& picture) {
    QList<ContrastProblem> found;
    // visibleBox uses the item's window without a check, so a layer that is in no window ends here
    // with an empty result.
    if (!layer || !layer->window()) return found;
    scan(layer, picture, layer->window()->devicePixelRatio(), found);
    return found;
}
