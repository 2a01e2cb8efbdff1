/*
 * Checks the texts of a recommendation card and the look chosen for it. recommendationCard turns a
 * dish into a map of ready strings, while RecommendationLook::of picks colour keys and geometry
 * from the preset, the theme and the kind of card. The two are tested apart: the text tests build
 * their input with dish(), and the look tests need no dish data.
 */
#include <gtest/gtest.h>

#include "ui/controls/design_preset.h"
#include "ui/promo/recommendation_card.h"

namespace {

const QString nbsp(QChar(0x00A0));

// Price and weight must be valid decimal texts, since the parse results are dereferenced without a
// check. The name and unit are read as UTF-8 because the tests pass Cyrillic.
Recommendation dish(const char* name, const char* price, const char* weight,
                    const char* weightType) {
    Recommendation r;
    r.name = QString::fromUtf8(name);
    r.price = *Decimal::parse(QString::fromLatin1(price));
    r.weight = *Decimal::parse(QString::fromLatin1(weight));
    r.weightType = QString::fromUtf8(weightType);
    r.imageUrl = QStringLiteral("https://cdn.test/dish.png");
    return r;
}

// A weight of zero or less gives an empty detail, even with a unit. Whole weights have no decimals
// and others get two, so 0.5 becomes 0.50. The no-break space appears only when there is a unit to
// join.
TEST(RecommendationCard, WeightAndPriceTexts) {
    struct Case {
        const char* weight;
        const char* unit;
        QString detail;
    };
    const Case cases[] = {
        {"0", "г", ""},  // no lone unit
        {"250", "г", "250" + nbsp + "г"},
        {"0.5", "кг", "0.50" + nbsp + "кг"},
        {"330", "", "330"},
        {"-1", "мл", ""},
    };
    for (const Case& c : cases) {
        const QVariantMap card =
            recommendationCard(dish("Суп", "1490", c.weight, c.unit), false, "₽");
        EXPECT_EQ(card.value("detail").toString(), c.detail) << c.weight;
        EXPECT_EQ(card.value("price").toString(), "1" + nbsp + "490");
        EXPECT_EQ(card.value("currency").toString(), nbsp + "₽");
        EXPECT_EQ(card.value("imageUrl").toString(), "https://cdn.test/dish.png");
    }
    // Prices follow the same rule as weights: 89.9 is filled up to two decimals, while 1490 above
    // stays without any.
    EXPECT_EQ(recommendationCard(dish("x", "89.9", "0", ""), false, "₽").value("price"),
              QStringLiteral("89.90"));
}

// Only the spaces inside the price "1 200 ₽" become no-break ones. The space after the first word
// stays ordinary, so the line can still wrap there.
TEST(RecommendationCard, NameKeepsPricesOnOneLineAndFollowsTheCaseRule) {
    const Recommendation r = dish("Сет 1 200 ₽", "1200", "0", "");
    EXPECT_EQ(recommendationCard(r, false, "р.").value("name").toString(),
              "Сет 1" + nbsp + "200" + nbsp + "₽");
    // The flag raises the currency sign along with the name, so "р." becomes "Р.".
    const QVariantMap upper = recommendationCard(r, true, "р.");
    EXPECT_EQ(upper.value("name").toString(), "СЕТ 1" + nbsp + "200" + nbsp + "₽");
    EXPECT_EQ(upper.value("currency").toString(), nbsp + "Р.");
}

// The dish flag changes the price and sign in the basic preset, from general and dark_1 to basic_3
// for both, but leaves the classic and modern rows as they are. In modern it is the dark theme
// that alters the name and the price.
TEST(RecommendationLook, ColoursPerPresetThemeAndDishMode) {
    struct Case {
        DesignPreset preset;
        bool dark;
        bool dish;
        const char* name;
        const char* detail;
        const char* price;
        const char* sign;
    };
    const Case cases[] = {
        {DesignPreset::basic, false, false, "basic_3", "dark_1", "general", "dark_1"},
        {DesignPreset::basic, true, true, "basic_3", "dark_1", "basic_3", "basic_3"},
        {DesignPreset::classic, false, false, "basic_2", "dark_1", "general", "dark_1"},
        {DesignPreset::classic, true, true, "basic_2", "dark_1", "general", "dark_1"},
        {DesignPreset::modern, false, false, "basic_1", "basic_2", "secondary", "basic_2"},
        {DesignPreset::modern, true, false, "basic_3", "basic_2", "basic_3", "basic_2"},
        {DesignPreset::modern, false, true, "basic_1", "basic_2", "secondary", "basic_2"},
    };
    for (const Case& c : cases) {
        // The third argument is false for a grid card; the geometry test below passes true there
        // for a single one.
        const auto look = RecommendationLook::of(c.preset, c.dark, false, c.dish);
        const std::string where = presetKey(c.preset, "basic", "classic", "modern").toStdString() +
                                  std::string(c.dark ? " dark" : " light") +
                                  (c.dish ? " dish" : "");
        EXPECT_EQ(look.nameColorKey, c.name) << where;
        EXPECT_EQ(look.detailColorKey, c.detail) << where;
        EXPECT_EQ(look.priceColorKey, c.price) << where;
        EXPECT_EQ(look.signColorKey, c.sign) << where;
        EXPECT_EQ(look.groundKey, "plain_1") << where;
        // Condensed figures belong to the basic preset alone, so the expected value is computed
        // from the preset and needs no column in the table.
        EXPECT_EQ(look.condensedFigures, c.preset == DesignPreset::basic) << where;
    }
}

TEST(RecommendationLook, BrandPriceColourOnlyOutsideDishColours) {
    const QRgb brand = qRgb(1, 2, 3);
    // The brand colour is an optional override next to the colour key. In dish colours it is
    // dropped and priceColor stays empty, even though a brand was passed.
    EXPECT_EQ(RecommendationLook::of(DesignPreset::classic, false, false, false, brand).priceColor,
              brand);
    EXPECT_FALSE(
        RecommendationLook::of(DesignPreset::classic, false, false, true, brand).priceColor);
}

TEST(RecommendationLook, SingleAndGridGeometry) {
    const auto single = RecommendationLook::of(DesignPreset::modern, false, true, false);
    // The grid look is given a radius of 8 and a covering picture, while the single one relies on
    // the defaults, which come out as 15 and false below.
    const auto grid =
        RecommendationLook::of(DesignPreset::modern, false, false, false, {}, 8, true);
    EXPECT_DOUBLE_EQ(single.aspectRatio, 0.7791970802919708);
    EXPECT_DOUBLE_EQ(grid.aspectRatio, 0.7822222222222223);
    // a = 2: the single card's inset stays 40 pixels, the grid's grows with the card.
    EXPECT_DOUBLE_EQ(single.inset(2), 40);
    EXPECT_DOUBLE_EQ(grid.inset(2), 32);
    EXPECT_DOUBLE_EQ(single.bottomGap, 14);
    EXPECT_DOUBLE_EQ(grid.bottomGap, 0);
    EXPECT_DOUBLE_EQ(single.cornerRadius, 15);
    EXPECT_DOUBLE_EQ(grid.cornerRadius, 8);
    EXPECT_FALSE(single.pictureCovers);
    EXPECT_TRUE(grid.pictureCovers);
}

}  // namespace
