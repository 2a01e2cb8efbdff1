/*
 * Checks how a promotion's name gets from a design preset to drawn text with highlight strokes.
 * Preset, theme and name first give a style, and a lookup gives the highlight colour key of a text
 * type; both must name keys that the preset's schema holds. The size is then fitted to the
 * available box, and a layout at that size breaks the runs into lines and reports lines, height
 * and strokes. The stroke rectangles depend on the font family's geometry, so that is tested alone
 * before the layout uses it. The layout tests share a fixture with one real font and measure
 * against it.
 */
#include <gtest/gtest.h>

#include <QFontMetricsF>

#include "ui/promo/promo_name_layout.h"
#include "ui/promo/promo_name_style.h"

namespace {

using Type = TextItemType;
// The order matters: the highlight table below reads its columns basic, classic, modern through
// the same index.
const DesignPreset presets[] = {DesignPreset::basic, DesignPreset::classic, DesignPreset::modern};

TEST(PromoNameStyle, EachPresetAndThemeWritesTheNameInItsOwnStyle) {
    const struct {
        DesignPreset preset;
        bool dark;
        const char* name;
        const char* styleKey;
        const char* colorKey;
        Qt::Alignment alignment;
        // Pixels taken off the style's size. The two modern rows sit on either side of the limit:
        // 8 characters keep the full size, 9 lose 2.
        double reduction;
    } cases[] = {
        {DesignPreset::basic, false, "Two pizzas for one", "basic", "plain_1", Qt::AlignLeft, 0},
        {DesignPreset::basic, true, "Two pizzas for one", "basic", "basic_3", Qt::AlignLeft, 0},
        {DesignPreset::classic, false, "Two pizzas", "title", "basic_3", Qt::AlignHCenter, 0},
        {DesignPreset::classic, true, "Two pizzas", "title", "basic_2", Qt::AlignHCenter, 0},
        {DesignPreset::modern, false, "12345678", "basic", "secondary", Qt::AlignHCenter, 0},
        {DesignPreset::modern, true, "123456789", "basic", "secondary", Qt::AlignHCenter, 2},
    };
    for (const auto& c : cases) {
        const PromoNameStyle style = PromoNameStyle::of(c.preset, c.dark, c.name);
        EXPECT_EQ(style.textStyleKey, c.styleKey) << c.name;
        EXPECT_EQ(style.colorKey, c.colorKey) << c.name;
        EXPECT_EQ(style.alignment, c.alignment) << c.name;
        // Checking the reduction apart from the final size lets these rows do without a TextStyle.
        EXPECT_EQ(style.sizeReduction, c.reduction) << c.name;
        // The preset has what it is asked for.
        EXPECT_TRUE(designBlockSchema(c.preset).styleKeys.contains(style.textStyleKey));
        EXPECT_TRUE(designBlockSchema(c.preset).colorKeys.contains(style.colorKey));
    }
    // The long modern name is 2 smaller than its style, or than 60 without a size.
    const PromoNameStyle longModern = PromoNameStyle::of(DesignPreset::modern, false, "123456789");
    TextStyle sized;
    sized.size = 50;
    // 50 - 2 = 48. A default TextStyle carries no size, so the reduction comes off the fallback:
    // 60 - 2 = 58.
    EXPECT_EQ(longModern.applyTo(sized).size, 48);
    EXPECT_EQ(longModern.applyTo(TextStyle()).size, 58);
    // The same nine characters under basic stay at 50, so length alone does not shrink a name; the
    // preset decides too.
    EXPECT_EQ(PromoNameStyle::of(DesignPreset::basic, false, "123456789").applyTo(sized).size, 50);
}

TEST(PromoNameStyle, HighlightColoursFollowThePresetTable) {
    const struct {
        Type type;
        const char* basic;
        const char* classic;
        const char* modern;
    } spots[] = {
        {Type::plain_1, "plain_1", "plain_1", "plain_1"},
        {Type::plain_2, "plain_2", "", ""},
        {Type::dark_2, "", "dark_2", ""},
        {Type::superdark, "superdark", "superdark", ""},
        {Type::general, "general", "general", "general"},
        {Type::generalV2, "general_v2", "", ""},
        {Type::secondaryV2, "secondary_v2", "", ""},
        {Type::tertiary, "", "tertiary", "tertiary"},
        {Type::green, "green", "", "green"},
        {Type::hint, "", "hint", ""},
        {Type::text, "", "", ""},
        {Type::promocode, "", "", ""},
        {Type::accent, "", "", ""},
        {Type::url, "", "", ""},
        {Type::email, "", "", ""},
    };
    for (const auto& spot : spots) {
        const char* const want[] = {spot.basic, spot.classic, spot.modern};
        // A preset with no colour for the type gives an empty optional, which value_or turns into
        // the "" used in the table.
        for (int index = 0; index < 3; ++index)
            EXPECT_EQ(highlightColorKey(spot.type, presets[index]).value_or(""), want[index])
                << textItemTypeText(spot.type).toStdString() << " preset " << index;
    }
    // A stroke is only ever asked in a colour its preset has.
    for (const DesignPreset preset : presets)
        for (const Type type : textItemColorTypes()) {
            // Walks textItemColorTypes() rather than the table above, so a type added to that list
            // is checked against every preset here even without a row of its own.
            if (const auto key = highlightColorKey(type, preset)) {
                EXPECT_TRUE(designBlockSchema(preset).colorKeys.contains(*key))
                    << key->toStdString();
            }
        }
}

TEST(PromoNameStyle, DisplayFacesDrawTheStrokeAsABandThroughTheLine) {
    // Both kinds of stroke reach 6 past the box on each side: left 10 - 6 = 4, width 100 + 12 =
    // 112. A display face also trims 11 off the top and 7 off the bottom, so top 20 + 11 = 31 and
    // height 50 - 18 = 32.
    const QRectF box(10, 20, 100, 50);
    for (const char* family : {"Pragmatica", "Helsa Display"})
        EXPECT_EQ(HighlightGeometry::forFamily(QString::fromLatin1(family)).strokeFor(box),
                  QRectF(4, 31, 112, 32));
    EXPECT_EQ(HighlightGeometry::forFamily(QStringLiteral("Inter")).strokeFor(box),
              QRectF(4, 20, 112, 50));
    // With no family known the stroke keeps the full line height, as for a family without a band.
    EXPECT_EQ(HighlightGeometry::forFamily(std::nullopt).strokeFor(box), QRectF(4, 20, 112, 50));
}

// A real text layout in a real font; one line box per size unit.
class PromoNameFit : public ::testing::Test {
protected:
    // Line heights follow the size exactly with this font entry, so the expected heights below are
    // simply lines times size.
    PromoNameFont font{QFont(QStringLiteral("DejaVu Sans")), 1.0};
    const QColor red{255, 0, 0};

    // One white run; the default QColor() is invalid and means the run has no highlight.
    static QList<PromoNameRun> plain(const QString& text) { return {{text, Qt::white, QColor()}}; }
    // Lays the text out once at exactly this size, without any search, so it can confirm what
    // fit() returns.
    bool fitsAt(const QString& text, qreal size, QSizeF available, int maxLines) const {
        return PromoNameLayout(plain(text), font, size, available.width(), maxLines, Qt::AlignLeft,
                               false)
            .fits(available);
    }
    qreal fit(const QString& text, qreal size, QSizeF available, int maxLines) const {
        return fitPromoNameSize(plain(text), font, size, available, maxLines, Qt::AlignLeft);
    }
};

TEST_F(PromoNameFit, ANameThatFitsKeepsItsDesignedSize) {
    EXPECT_EQ(fit("Pizza", 40, {400, 200}, 3), 40);
    // A fractional size comes back untouched: rounding to whole sizes starts only when the name
    // has to shrink.
    EXPECT_EQ(fit("Pizza", 40.5, {400, 200}, 3), 40.5);
    // Lines are as tall as the designed line height.
    const PromoNameLayout layout(plain("one\ntwo\nthree"), font, 20, 400, 3, Qt::AlignLeft, true);
    EXPECT_EQ(layout.drawnLines(), 3);
    // Three lines of 20 make 60.
    EXPECT_EQ(layout.height(), 60);
}

TEST_F(PromoNameFit, ATooLongNameTakesTheLargestWholeSizeThatFits) {
    const QString text = QStringLiteral("Two pizzas for the price of one every Friday night");
    const QSizeF available(300, 160);
    // Without this the name would keep 60 and the search for a smaller size would not be
    // exercised.
    ASSERT_FALSE(fitsAt(text, 60, available, 3));
    const qreal size = fit(text, 60, available, 3);
    EXPECT_EQ(size, std::floor(size));
    // Half of the designed 60 is the floor of the search.
    EXPECT_GE(size, 30);
    EXPECT_TRUE(fitsAt(text, size, available, 3)) << size;
    // One size up must fail, otherwise the search stopped too early. Height alone limits three
    // lines to 53 here, as 3 * 53 = 159 fits in 160 and 3 * 54 = 162 does not.
    EXPECT_FALSE(fitsAt(text, size + 1, available, 3)) << size;
    // A word wider than the box does not fit either: the name shrinks until it does.
    const qreal wordSize = fit("Суперпредложение", 60, {400, 300}, 3);
    EXPECT_LT(wordSize, 60);
    EXPECT_LE(
        PromoNameLayout(plain("Суперпредложение"), font, wordSize, 400, 3, Qt::AlignLeft, false)
            .widestLine(),
        400);
}

TEST_F(PromoNameFit, ANameThatNeverFitsIsDrawnAtHalfSizeAndCutAtMaxLines) {
    const QString text = QStringLiteral("Every pizza on the menu ").repeated(12);
    const qreal size = fit(text, 61, {300, 200}, 3);
    // Half of 61 is 30.5, and the floor is rounded down to a whole 30.
    EXPECT_EQ(size, 30);
    const PromoNameLayout layout(plain(text), font, size, 300, 3, Qt::AlignLeft, true);
    EXPECT_EQ(layout.drawnLines(), 3);
    EXPECT_TRUE(layout.exceedsMaxLines());
    // Height counts the drawn lines, 3 * 30 = 90, not the text that was cut off.
    EXPECT_EQ(layout.height(), 90);
    // Too low for a single line at half size: the same floor.
    EXPECT_EQ(fit("Pizza", 61, {300, 10}, 3), 30);
    // Thousands of characters: the same floor, and the layout ends a line past the last drawn.
    const QString giant = text.repeated(20);
    EXPECT_EQ(fit(giant, 61, {300, 200}, 3), 30);
    const PromoNameLayout cut(plain(giant), font, 30, 300, 3, Qt::AlignLeft, true);
    // Not the true line count: layout stops at maxLines + 1 = 4, which is enough to know that the
    // name overflows without breaking thousands of characters.
    EXPECT_EQ(cut.neededLines(), 4);
    EXPECT_TRUE(cut.exceedsMaxLines());
    EXPECT_EQ(cut.height(), 90);
}

TEST_F(PromoNameFit, StrokesSitUnderTheirOwnWords) {
    const HighlightGeometry band = HighlightGeometry::forFamily(QStringLiteral("Pragmatica"));
    // The expected offsets must be measured at the layout's own pixel size, so a copy of the
    // fixture's font is set to 40.
    QFont sized = font.font;
    sized.setPixelSize(40);
    const QFontMetricsF metrics(sized);

    // The marked "free" is the second one: its stroke starts after the first words.
    const QList<PromoNameRun> repeated = {
        {"Free coffee, ", Qt::white, QColor()}, {"free", Qt::white, red}, {" cake", Qt::white, {}}};
    const auto strokes =
        PromoNameLayout(repeated, font, 40, 1000, 3, Qt::AlignLeft, true).strokes(band);
    ASSERT_EQ(strokes.size(), 1);
    // The stroke starts 6 before the word and is 12 wider than it, matching the side margins of
    // the band.
    EXPECT_NEAR(strokes[0].rect.left(), metrics.horizontalAdvance("Free coffee, ") - 6, 1.5);
    EXPECT_NEAR(strokes[0].rect.width(), metrics.horizontalAdvance("free") + 12, 1.5);
    EXPECT_EQ(strokes[0].rect.top(), 11);
    // The line box is 40 high: 40 - 11 - 7 = 22.
    EXPECT_EQ(strokes[0].rect.height(), 22);
    EXPECT_EQ(strokes[0].color, red);

    // A run over two lines has a stroke on each; a centred run is marked where it is drawn.
    const auto twoLines = PromoNameLayout({{"Big ", Qt::white, {}}, {"one\ntwo", Qt::white, red}},
                                          font, 40, 1000, 3, Qt::AlignHCenter, true)
                              .strokes(band);
    ASSERT_EQ(twoLines.size(), 2);
    EXPECT_EQ(twoLines[0].rect.top(), 11);
    // The second line begins at 40, so its band starts at 40 + 11 = 51.
    EXPECT_EQ(twoLines[1].rect.top(), 51);
    // Centred in a width of 1000, the middle is 500; equal margins on both sides do not move it.
    EXPECT_NEAR(twoLines[1].rect.center().x(), 500, 1.5);
    EXPECT_NEAR(twoLines[1].rect.width(), metrics.horizontalAdvance("two") + 12, 1.5);

    // No stroke past the drawn lines, nor in a colour the preset leaves out.
    EXPECT_TRUE(PromoNameLayout({{"a\nb\n", Qt::white, {}}, {"c", Qt::white, red}}, font, 40, 1000,
                                2, Qt::AlignLeft, true)
                    .strokes(band)
                    .isEmpty());
    // Qt::transparent is a valid QColor with zero alpha, so testing validity alone would still
    // produce a stroke here.
    EXPECT_TRUE(PromoNameLayout({{"a", Qt::white, QColor(Qt::transparent)}}, font, 40, 1000, 2,
                                Qt::AlignLeft, true)
                    .strokes(band)
                    .isEmpty());
}

}  // namespace
