/*
 * Prepares what a recommended dish's card shows: its texts as a map, and its look as sizes and
 * colour keys. The short recommendationCard() fetches the case rule and currency sign and passes
 * them to the full one, which works only from its arguments. RecommendationLook::of() is separate
 * and picks colours by key, leaving them to be resolved elsewhere.
 */
#include "ui/promo/recommendation_card.h"

#include "backend/json/display_text.h"
#include "backend/models/tools_rich_text.h"
#include "brand/app_translates.h"
#include "support/config.h"
#include "support/di/registry.h"
#include "ui/controls/design_preset.h"
#include "ui/order/tools_mapper_decimal.h"

namespace {

// Keeps an amount and its unit, or a price and its sign, from being parted at a line end.
const QChar noBreakSpace(0x00A0);

}  // namespace

QVariantMap recommendationCard(const Recommendation& recommendation, bool upperCase,
                               const QString& currencySign) {
    const auto caps = [upperCase](const QString& text) {
        return upperCase ? text.toUpper() : text;
    };
    // A unit without an amount says nothing: both or neither.
    QString detail;
    // A weight of zero or less leaves the detail empty, even when a unit is given; a weight
    // without a unit is written alone.
    if (recommendation.weight.sign() > 0) {
        detail = ToolsMapperDecimal::roundPrice_optionalDot(recommendation.weight);
        if (!recommendation.weightType.isEmpty())
            detail += noBreakSpace + recommendation.weightType;
    }
    // The case rule reaches the name and the currency sign; the weight's unit stays as it came.
    return {
        // A few lines at the most, fitted, then elided.
        {QStringLiteral("name"), caps(shownPart(ToolsRichText::prepareDishName(recommendation.name),
                                                4 * charactersPerShownLine))},
        {QStringLiteral("detail"), detail},
        {QStringLiteral("price"), ToolsMapperDecimal::roundPrice_optionalDot(recommendation.price)},
        {QStringLiteral("currency"), noBreakSpace + caps(currencySign)},
        {QStringLiteral("imageUrl"), recommendation.imageUrl},
    };
}

QVariantMap recommendationCard(const Recommendation& recommendation) {
    return recommendationCard(recommendation, isDefaultUpperCase(),
                              di.get<Config>()->currencySign());
}

RecommendationLook RecommendationLook::of(DesignPreset preset, bool dark, bool single,
                                          bool backgroundDish, std::optional<QRgb> brandPriceColor,
                                          std::optional<double> roundedCard,
                                          bool rectanglePictures) {
    const auto key = [preset](const char* basic, const char* classic, const char* modern) {
        return presetKey(preset, basic, classic, modern);
    };
    RecommendationLook look;
    look.aspectRatio = single ? 427.0 / 548.0 : 176.0 / 225.0;
    look.cornerRadius = roundedCard.value_or(15);
    look.pictureCovers = rectanglePictures;
    // A single card has a fixed inset of 40 pixels, others one that grows with the card: at width
    // 352 the scale is 2 and the inset 32.
    look.insetPixels = single ? 40 : 0;
    look.insetUnits = single ? 0 : 16;
    look.bottomGap = single ? 14 : 0;
    // The theme matters only to the modern preset, here and for the price.
    look.nameColorKey = key("basic_3", "basic_2", dark ? "basic_3" : "basic_1");
    look.detailColorKey = key("dark_1", "dark_1", "basic_2");
    look.condensedFigures = preset == DesignPreset::basic;
    const char* modernPrice = dark ? "basic_3" : "secondary";
    // In dish colours the brand's price colour is left out and priceColor stays unset. Otherwise
    // the key is filled beside it, for brands that have no such colour.
    if (backgroundDish) {
        look.priceColorKey = key("basic_3", "general", modernPrice);
        look.signColorKey = key("basic_3", "dark_1", "basic_2");
    } else {
        look.priceColor = brandPriceColor;
        look.priceColorKey = key("general", "general", modernPrice);
        look.signColorKey = key("dark_1", "dark_1", "basic_2");
    }
    return look;
}
