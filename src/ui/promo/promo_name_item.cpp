/*
 * Turns a marked-up promotion name into a picture shown by a child item. Changes to the name, line
 * limit, size, window, design or scale go through invalidate(), which asks for a polish;
 * updatePolish() then lays the text out, paints it into a QImage and hands that to the canvas,
 * whose paint node picks it up at the next scene graph sync. layOut() takes the design from
 * members filled by readDesign(), so those must be refreshed before a new layout is asked for.
 */
#include "ui/promo/promo_name_item.h"

#include <QPainter>
#include <QQuickWindow>
#include <algorithm>

#include "backend/json/display_text.h"
#include "backend/models/promotion_name.h"
#include "backend/models/tools_rich_text.h"
#include "brand/service_display_scale.h"
#include "brand/service_tavlen_design.h"
#include "support/di/registry.h"
#include "ui/controls/cpu_texture_node.h"
#include "ui/controls/design_bridge.h"
#include "ui/controls/design_grounds.h"
#include "ui/controls/design_preset.h"
#include "ui/controls/design_watch.h"

// The drawn picture of the name. A child larger than the name's box, because strokes and
// tall glyphs may reach outside it and a texture only covers its own item.
class PromoNameCanvas : public QQuickItem {
public:
    explicit PromoNameCanvas(QQuickItem* parent) : QQuickItem(parent) { setFlag(ItemHasContents); }

    void show(QImage image) {
        _image = std::move(image);
        _dirty = true;
        update();
    }

protected:
    // Qt blocks the GUI thread during this call, so _image can be read without a lock even when
    // rendering has its own thread. A null image is reported as no content.
    QSGNode* updatePaintNode(QSGNode* oldNode, UpdatePaintNodeData*) override {
        return updateCpuTextureNode(this, oldNode, !_image.isNull(), _dirty,
                                    [this](const QSize&) { return _image; });
    }

private:
    QImage _image;
    bool _dirty = true;
};

PromoNameItem::PromoNameItem(QQuickItem* parent)
    : QQuickItem(parent),
      _canvas(new PromoNameCanvas(this)),
      _watch(std::make_unique<DesignWatch>([this] {
          readDesign();
          invalidate();
      })),
      _scale(di.get<ServiceDisplayScale>()) {
    connect(_scale.get(), &ServiceDisplayScale::changed, this, [this] {
        readDesign();
        invalidate();
    });
    readDesign();
}

// Defined here because the unique_ptr needs the full DesignWatch type to delete it.
PromoNameItem::~PromoNameItem() = default;

void PromoNameItem::setName(const QString& name) {
    if (name == _name) return;
    _name = name;
    invalidate();
    emit nameChanged();
}

void PromoNameItem::setMaxLines(int maxLines) {
    if (maxLines == _maxLines) return;
    _maxLines = maxLines;
    invalidate();
    emit maxLinesChanged();
}

void PromoNameItem::geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry) {
    QQuickItem::geometryChange(newGeometry, oldGeometry);
    if (newGeometry.size() != oldGeometry.size()) invalidate();
}

void PromoNameItem::itemChange(ItemChange change, const ItemChangeData& value) {
    QQuickItem::itemChange(change, value);
    // layOut() needs a window, and the picture is sized in device pixels, so a new window or pixel
    // ratio calls for a new picture.
    if (change == ItemSceneChange || change == ItemDevicePixelRatioHasChanged) invalidate();
}

// Several changes before the next polish end in one layout.
void PromoNameItem::invalidate() {
    _dirty = true;
    polish();
}

void PromoNameItem::readDesign() {
    _preset = designPresetFromName(activePresetName());
    _dark = isDark();
    _fontScale = _scale->f();
    // Emptied first so that keys the new design lacks do not linger.
    _styles.clear();
    for (const auto& [key, style] : activeDesignValues().textStyles) _styles.insert(key, style);
    _colors = activeDesignColors();
}

QColor PromoNameItem::color(const QString& key) const {
    // A run without a colour of its own is white.
    if (key.isEmpty()) return Qt::white;
    const auto found = _colors.constFind(key);
    return found == _colors.constEnd() ? QColor(Qt::black) : QColor::fromRgba(*found);
}

void PromoNameItem::updatePolish() {
    if (!_dirty) return;
    // Cleared before the layout: a laidOut handler may change the name or size, and the flag it
    // sets must survive for the next polish.
    _dirty = false;
    layOut();
}

void PromoNameItem::layOut() {
    const QSizeF available(width(), height());
    QQuickWindow* shown = window();
    if (_name.isEmpty() || available.isEmpty() || !shown) {
        _canvas->show(QImage());
        _strokes.clear();
        setLaidOut(0, 0, 0);
        return;
    }
    const PromoNameStyle style = PromoNameStyle::of(_preset, _dark, _name);
    const TextStyle textStyle = style.applyTo(_styles.value(style.textStyleKey));
    const PromoNameFont font{DesignBridge::fontFor(textStyle, _fontScale), textStyle.height};
    QList<PromoNameRun> runs;
    const QList<RichTextRun> spans =
        ToolsRichText::buildSpans(promotionNameTextItems(_name, _maxLines), style.colorKey, false);
    // Fitting lays the text out at every size it tries: no more than the lines can show.
    qsizetype room = std::max(1, _maxLines) * charactersPerShownLine;
    for (const RichTextRun& span : spans) {
        if (room <= 0) break;
        const QString text = shownPart(span.text, room);
        // Counted by the whole span, not the part kept: with room for 30 and a span of 40, room
        // becomes -10 and the loop stops at the next span.
        room -= span.text.size();
        const std::optional<QString> highlightKey = highlightColorKey(span.type, _preset);
        // A stroke in the text's own colour would hide its words: they take one that reads.
        const QString textKey =
            highlightKey ? readableKey(span.colorKey, *highlightKey, _preset) : span.colorKey;
        runs << PromoNameRun{text, color(textKey), highlightKey ? color(*highlightKey) : QColor()};
    }

    // A style without a size counts as 14; at font scale 1.5 that gives 21 pixels.
    const qreal designed = textStyle.size.value_or(14) * _fontScale;
    const qreal size =
        fitPromoNameSize(runs, font, designed, available, _maxLines, style.alignment);
    // Fitting keeps words whole, but this final layout may break them, so a word too wide even at
    // the smallest size is split instead of sticking out.
    const PromoNameLayout layout(runs, font, size, available.width(), _maxLines, style.alignment,
                                 true);
    const HighlightGeometry geometry = HighlightGeometry::forFamily(textStyle.family);
    _strokes = layout.strokes(geometry);

    // Room around the text for strokes and glyphs that reach past it; beside the lines and
    // below the last one the box holds nothing, and a canvas reaching there would only hold
    // transparent pixels.
    const qreal margin = std::ceil(8 + layout.pixelSize() / 2.0);
    const auto [textLeft, textRight] = layout.drawnSpan();
    // Text from 100.4 to 199.2 in a 300 wide item gives left 100 and right 200. With a margin of
    // 19 the canvas is 138 wide and sits at x 81, while the text is painted at 19 - 100 = -81: the
    // two shifts cancel, so glyphs and _strokes keep item coordinates.
    const qreal left = std::clamp(std::floor(textLeft), 0.0, available.width());
    const qreal right = std::clamp(std::ceil(textRight), left, available.width());
    const QSizeF drawn(right - left, std::min(available.height(), std::ceil(layout.height())));
    const QSizeF canvasSize = drawn + QSizeF(2 * margin, 2 * margin);
    const qreal ratio = shown->effectiveDevicePixelRatio();
    QImage image((canvasSize * ratio).toSize(), QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    image.fill(Qt::transparent);
    {
        // The block ends the painter before the image is moved to the canvas.
        QPainter painter(&image);
        painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
        layout.draw(painter, QPointF(margin - left, margin), geometry);
    }
    _canvas->setPosition(QPointF(left - margin, -margin));
    _canvas->setSize(canvasSize);
    _canvas->show(std::move(image));

    setLaidOut(layout.pixelSize(), layout.drawnLines(), layout.height());
}

void PromoNameItem::setLaidOut(int fontPixelSize, int lineCount, qreal contentHeight) {
    // One is added because qFuzzyCompare is relative and of no use against 0.
    if (fontPixelSize == _fontPixelSize && lineCount == _lineCount &&
        qFuzzyCompare(contentHeight + 1, _contentHeight + 1))
        return;
    _fontPixelSize = fontPixelSize;
    _lineCount = lineCount;
    _contentHeight = contentHeight;
    emit laidOut();
}
