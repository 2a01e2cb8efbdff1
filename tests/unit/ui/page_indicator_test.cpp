#include <gtest/gtest.h>

#include <limits>

#include "ui/controls/page_indicator_style.h"

namespace {

QColor keyed(const QString& key) {
    return QColor::fromRgb(qHash(key) & 0xFFFFFF);
}

TEST(PageIndicator, NothingForOnePageDotsUpToFiveThenTheLabel) {
    const struct {
        int pages;
        const char* kind;
    } cases[] = {{-1, "none"}, {0, "none"},  {1, "none"},  {2, "dots"},
                 {5, "dots"},  {6, "label"}, {7, "label"}, {100, "label"}};
    for (const auto& c : cases)
        EXPECT_EQ(PageIndicatorLook::kindFor(c.pages), QLatin1String(c.kind)) << c.pages;
}

// The mark moves once a turn is past its middle (the middle itself still counts as the page
// left), and positions past the end or before the start wrap.
TEST(PageIndicator, IndexFollowsTheSlidePastItsMiddle) {
    const struct {
        double position;
        int count;
        int index;
    } cases[] = {{0, 3, 0},  {1.4, 3, 1}, {1.5, 3, 1}, {1.51, 3, 2}, {2.6, 3, 0},
                 {3, 3, 0},  {4, 3, 1},   {30, 3, 0},  {-0.4, 3, 0}, {-0.6, 3, 2},
                 {-1, 3, 2}, {0.5, 1, 0}, {5.7, 7, 6}, {6.5, 7, 6},  {6.51, 7, 0}};
    for (const auto& c : cases)
        EXPECT_EQ(PageIndicatorLook::indexAt(c.position, c.count, 9), c.index)
            << c.position << " of " << c.count;
    // With nothing to show, or a position that is not a number, the mark stays put.
    EXPECT_EQ(PageIndicatorLook::indexAt(2.0, 0, 4), 4);
    EXPECT_EQ(PageIndicatorLook::indexAt(std::numeric_limits<double>::quiet_NaN(), 3, 4), 4);
}

TEST(PageIndicator, EachPresetDrawsItsOwnDotsAndLabel) {
    const PageIndicatorLook basicLight = PageIndicatorLook::of(DesignPreset::basic, false, keyed);
    const PageIndicatorLook basicDark = PageIndicatorLook::of(DesignPreset::basic, true, keyed);
    EXPECT_EQ(basicLight.holder, keyed("basic_3"));
    EXPECT_EQ(basicDark.holder, keyed("basic_1"));
    EXPECT_EQ(basicLight.holderRadius, 12);
    EXPECT_EQ(basicLight.otherDotRing, keyed("secondary"));
    EXPECT_EQ(basicDark.otherDotRing, keyed("light"));
    EXPECT_EQ(basicLight.otherDotFill.alpha(), 0);
    EXPECT_EQ(basicLight.labelStyleKey, QLatin1String("small"));
    EXPECT_EQ(basicDark.labelStyleKey, QLatin1String("small_2"));
    EXPECT_EQ(basicDark.labelTextKey, QLatin1String("light"));

    // Classic: square, filled dots, the others a faint fill.
    const PageIndicatorLook classic = PageIndicatorLook::of(DesignPreset::classic, true, keyed);
    EXPECT_EQ(classic.holderRadius, 0);
    EXPECT_EQ(classic.currentDot, keyed("general"));
    EXPECT_EQ(classic.otherDotFill.rgb(), keyed("basic_2").rgb());
    EXPECT_EQ(classic.otherDotFill.alpha(), 102);
    EXPECT_EQ(classic.otherDotRing.alpha(), 0);

    // Modern: small rings beside a full current dot, a bold label on tight lines.
    const PageIndicatorLook modernLight = PageIndicatorLook::of(DesignPreset::modern, false, keyed);
    const PageIndicatorLook modernDark = PageIndicatorLook::of(DesignPreset::modern, true, keyed);
    EXPECT_EQ(modernLight.otherDotSize, 6);
    EXPECT_EQ(modernLight.currentDotSize, 10);
    EXPECT_EQ(modernLight.otherDotRingWidth, 2);
    EXPECT_EQ(modernLight.otherDotRing, keyed("basic_2"));
    EXPECT_EQ(modernDark.otherDotRing, keyed("basic_3"));
    EXPECT_EQ(modernLight.labelBoxKey, QLatin1String("plain_1"));
    EXPECT_EQ(modernDark.labelTextKey, QLatin1String("basic_3"));
    EXPECT_EQ(modernLight.labelWeight, 700);
    EXPECT_TRUE(modernLight.labelTightLines);
    EXPECT_FALSE(basicLight.labelTightLines);
}

}  // namespace
