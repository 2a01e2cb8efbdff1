/*
 * Checks how a ControlsLook is worked out from the design preset, the dark flag and the brand's
 * own design options. Each test builds looks through lookOf(), which parses a JSON object into a
 * DesignConfig and passes keyed() as the colour source. A field can then be compared with keyed()
 * of the expected key, which shows the key that was chosen without needing a real palette. Brand
 * options are expected to win over the preset's defaults.
 */
#include <gtest/gtest.h>

#include <QJsonObject>

#include "brand/design_config.h"
#include "ui/controls/controls_style.h"

namespace {

// Every key its own colour, so a test sees which key a control draws with.
QColor keyed(const QString& key) {
    // The mask leaves one byte each for red, green and blue. fromRgb makes the colour opaque, so a
    // test that expects a translucent one sets the alpha itself.
    return QColor::fromRgb(qHash(key) & 0xFFFFFF);
}

// Without the last argument a test sees the light look.
ControlsLook lookOf(DesignPreset preset, const QJsonObject& design = {}, bool dark = false) {
    return ControlsLook::of(preset, dark, DesignConfig::fromJson(design), keyed);
}

const DesignPreset presets[] = {DesignPreset::basic, DesignPreset::classic, DesignPreset::modern};

TEST(ControlsLook, ButtonCornersFollowTheBrandOptionElseThePreset) {
    // 12 is neither of the preset defaults below, so a match proves the option was read.
    for (const DesignPreset preset : presets)
        EXPECT_EQ(lookOf(preset, {{"button_border_radius", 12}}).buttonCornerRadius, 12);
    EXPECT_EQ(lookOf(DesignPreset::basic).buttonCornerRadius, 4);
    EXPECT_EQ(lookOf(DesignPreset::classic).buttonCornerRadius, 0);
    EXPECT_EQ(lookOf(DesignPreset::modern).buttonCornerRadius, 0);
}

TEST(ControlsLook, PrimaryButtonTextTakesTheBrandColourEnabledOrNot) {
    const ControlsLook branded =
        lookOf(DesignPreset::basic, {{"button_primary_text_color", "#123456"}});
    EXPECT_EQ(branded.primaryText, QColor("#123456"));
    EXPECT_EQ(branded.primaryDisabledText, QColor("#123456"));
    const ControlsLook plain = lookOf(DesignPreset::basic);
    EXPECT_EQ(plain.primaryText, keyed("basic_1"));
    EXPECT_EQ(plain.primaryDisabledText, keyed("basic_2"));
    // Modern dark draws light text on its buttons, modern light dark text.
    EXPECT_EQ(lookOf(DesignPreset::modern, {}, true).primaryText, keyed("basic_1"));
    EXPECT_EQ(lookOf(DesignPreset::modern, {}, false).primaryText, keyed("basic_3"));
    // Only modern veils its disabled button.
    EXPECT_FALSE(plain.primaryDisabledVeil);
    EXPECT_TRUE(lookOf(DesignPreset::modern).primaryDisabledVeil);
}

TEST(ControlsLook, ProgressOverlayIsTheBrandToneElseThePresetVeil) {
    // Alpha runs to 255: 102 is a 40% veil, 204 an 80% one.
    const struct {
        DesignPreset preset;
        const char* key;
        int alpha;
    } veils[] = {{DesignPreset::basic, "plain_2", 102},
                 {DesignPreset::classic, "superdark", 204},
                 {DesignPreset::modern, "plain_1", 102}};
    for (const auto& veil : veils) {
        QColor expected = keyed(veil.key);
        expected.setAlpha(veil.alpha);
        EXPECT_EQ(lookOf(veil.preset).progressOverlay, expected) << veil.key;
        // The option's text puts alpha first, QColor's constructor last, so "#80102030" is 0x10,
        // 0x20, 0x30 with alpha 0x80.
        EXPECT_EQ(lookOf(veil.preset, {{"preloader_tone", "#80102030"}}).progressOverlay,
                  QColor(0x10, 0x20, 0x30, 0x80));
    }
    EXPECT_TRUE(lookOf(DesignPreset::classic).progressMarksRound);
    EXPECT_FALSE(lookOf(DesignPreset::modern).progressMarksRound);
    EXPECT_EQ(lookOf(DesignPreset::modern).progressMark, keyed("secondary"));
}

TEST(ControlsLook, DebugButtonIsBlackOnBasicAndWhiteElsewhereOnItsOwnFaintCircle) {
    EXPECT_EQ(lookOf(DesignPreset::basic).debugIconBackground, QColor(0, 0, 0, 0x1F));
    EXPECT_EQ(lookOf(DesignPreset::basic).debugIcon, QColor(Qt::black));
    for (const DesignPreset preset : {DesignPreset::classic, DesignPreset::modern}) {
        EXPECT_EQ(lookOf(preset).debugIcon, QColor(Qt::white));
        EXPECT_EQ(lookOf(preset).debugIconBackground, QColor(255, 255, 255, 0x1F));
    }
}

}  // namespace
