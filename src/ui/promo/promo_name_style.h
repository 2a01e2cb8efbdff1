#pragma once

#include <QRectF>
#include <QString>
#include <optional>

#include "backend/models/text_item.h"
#include "brand/design_blocks.h"
#include "brand/design_values.h"

// How a promotion name is written in a preset and theme.
struct PromoNameStyle {
    QString textStyleKey;
    QString colorKey;
    Qt::Alignment alignment = Qt::AlignLeft;
    // Long names are written this many design units smaller (modern only).
    double sizeReduction = 0;

    // A name counts as long past this many characters.
    static constexpr int longNameLength = 8;
    static PromoNameStyle of(DesignPreset preset, bool dark, const QString& name);
    // The design's style for `textStyleKey` with the reduction applied, still unscaled.
    TextStyle applyTo(const TextStyle& style) const;
};

// Where a highlighter stroke sits against the box of the words it marks: the brand's
// display faces carry a tall line box, so their stroke is a band through its middle.
struct HighlightGeometry {
    qreal leftOffset = -6;
    qreal topOffset = 0;
    qreal widthChange = 12;
    qreal heightChange = 0;

    static HighlightGeometry forFamily(const std::optional<QString>& family);
    QRectF strokeFor(const QRectF& box) const;
};

// The colour key of the stroke behind a run of `type` in `preset`; none when the preset
// draws no stroke for it (and for every type that is not a colour member).
std::optional<QString> highlightColorKey(TextItemType type, DesignPreset preset);
