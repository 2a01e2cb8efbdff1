#pragma once

#include <QRgb>
#include <QString>
#include <QVariantMap>
#include <optional>

#include "backend/models/app_context.h"
#include "brand/design_blocks.h"

// What a recommended dish's card writes, decided once: "name" (kept on its lines, caps
// rule applied), "detail" (weight or size with its unit, "" when none), "price" (the
// amount), "currency" (no-break space and sign) and "imageUrl".
QVariantMap recommendationCard(const Recommendation& recommendation);
// The same with the brand's case rule and currency sign given.
QVariantMap recommendationCard(const Recommendation& recommendation, bool upperCase,
                               const QString& currencySign);

// How a recommendation card looks in a preset and theme. Sizes are in units of the card's
// own scale a = card width ÷ 176 unless named pixels.
struct RecommendationLook {
    qreal aspectRatio = 176.0 / 225.0;  // width ÷ height
    qreal cornerRadius = 15;            // pixels
    bool pictureCovers = false;         // else at the box's width
    qreal pictureHeight = 135;
    qreal insetPixels = 0, insetUnits = 16;  // inset = pixels + units × a
    qreal nameGap = 10, detailGap = 5;       // pixels
    qreal bottomGap = 0;                     // pixels
    QString groundKey = QStringLiteral("plain_1");

    QString textStyleKey = QStringLiteral("small");
    qreal textSize = 12;           // × a; the name's is not scaled by the font factor
    qreal lineHeight = 7.0 / 6.0;  // × font size
    int nameMaxLines = 2;
    qreal nameMinSize = 10, nameMaxSize = 40;  // pixels
    QString nameColorKey, detailColorKey, signColorKey;
    // The brand's colour for prices, when it has one and the card is not in dish colours.
    std::optional<QRgb> priceColor;
    QString priceColorKey;
    // Semi-bold and narrowed (weight 600, width 80); the name always is.
    bool condensedFigures = false;

    static RecommendationLook of(DesignPreset preset, bool dark, bool single, bool backgroundDish,
                                 std::optional<QRgb> brandPriceColor = std::nullopt,
                                 std::optional<double> roundedCard = std::nullopt,
                                 bool rectanglePictures = false);
    qreal inset(qreal a) const { return insetPixels + insetUnits * a; }
};
