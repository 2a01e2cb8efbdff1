/*
 * Holds the per-preset choices for drawing a name: text style, colour and alignment, the shape of
 * the highlighter stroke, and its colour. Callers pick the style first and apply it to the
 * design's text style, whose family then selects the stroke geometry. Colours are passed on as
 * keys, which the caller resolves against the active design.
 */
#include "ui/promo/promo_name_style.h"

#include <array>

#include "ui/controls/design_preset.h"

PromoNameStyle PromoNameStyle::of(DesignPreset preset, bool dark, const QString& name) {
    PromoNameStyle style;
    switch (preset) {
        case DesignPreset::basic:
            style.textStyleKey = QStringLiteral("basic");
            style.colorKey = dark ? QStringLiteral("basic_3") : QStringLiteral("plain_1");
            style.alignment = Qt::AlignLeft;
            break;
        case DesignPreset::classic:
            style.textStyleKey = QStringLiteral("title");
            style.colorKey = dark ? QStringLiteral("basic_2") : QStringLiteral("basic_3");
            style.alignment = Qt::AlignHCenter;
            break;
        case DesignPreset::modern:
            style.textStyleKey = QStringLiteral("basic");
            style.colorKey = QStringLiteral("secondary");
            style.alignment = Qt::AlignHCenter;
            // The length is that of the string as given, so any markup in it counts too; a name of
            // exactly the limit keeps its full size.
            style.sizeReduction = name.size() > longNameLength ? 2 : 0;
            break;
    }
    return style;
}

TextStyle PromoNameStyle::applyTo(const TextStyle& style) const {
    // Returned untouched, so a style without a size still has none and the caller's own fallback
    // applies.
    if (sizeReduction == 0) return style;
    // A style without a size reads as the name's designed 60.
    return style.withSize(style.size.value_or(60) - sizeReduction);
}

HighlightGeometry HighlightGeometry::forFamily(const std::optional<QString>& family) {
    HighlightGeometry geometry;
    // For these families a box 60 high gets a stroke starting 11 below its top and 42 high,
    // leaving 7 free at the bottom. These are fixed pixels that do not grow with the font; other
    // families, or none, keep the defaults.
    if (family == QLatin1String("Pragmatica") || family == QLatin1String("Helsa Display")) {
        geometry.topOffset = 11;
        geometry.heightChange = -18;
    }
    return geometry;
}

QRectF HighlightGeometry::strokeFor(const QRectF& box) const {
    return {box.left() + leftOffset, box.top() + topOffset, box.width() + widthChange,
            box.height() + heightChange};
}

std::optional<QString> highlightColorKey(TextItemType type, DesignPreset preset) {
    // Has to come first, because the row lookup below is meaningful for colour types only.
    if (!isColorTextItemType(type)) return std::nullopt;
    // Per colour member, plain_1 to hint: basic / classic / modern; "" draws no stroke.
    struct Row {
        const char* basic;
        const char* classic;
        const char* modern;
    };
    // Rows are found by position, so their order must match the enum: a member added or moved
    // there needs the same change here.
    static constexpr std::array<Row, 18> rows{{
        {"plain_1", "plain_1", "plain_1"},
        {"plain_2", "", ""},
        {"basic_1", "basic_1", "basic_1"},
        {"basic_2", "basic_2", "basic_2"},
        {"basic_3", "basic_3", "basic_3"},
        {"dark_1", "dark_1", "dark_1"},
        {"", "dark_2", ""},
        {"superdark", "superdark", ""},
        {"light", "", ""},
        {"general", "general", "general"},
        {"general_v2", "", ""},
        {"secondary", "secondary", "secondary"},
        {"secondary_v2", "", ""},
        {"", "tertiary", "tertiary"},
        {"green", "", "green"},
        {"error", "error", "error"},
        {"success", "success", "success"},
        {"", "hint", ""},
    }};
    // The distance from plain_1 is the row: a distance of 6 reaches the one with only "dark_2",
    // which gives a stroke in classic and none in basic or modern. A distance past the last row
    // makes at() throw.
    const Row& row =
        rows.at(static_cast<size_t>(type) - static_cast<size_t>(TextItemType::plain_1));
    const QString key = presetKey(preset, row.basic, row.classic, row.modern);
    if (key.isEmpty()) return std::nullopt;
    return key;
}
