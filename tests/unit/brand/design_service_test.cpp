/*
 * Checks how the design service turns a brand configuration into the design in force, and when it
 * tells others. Each test feeds JSON through the fixture's setDesign(), which makes the service
 * recompute, and then reads the result through the free helper functions or from the stored
 * configuration. The values layer up: theme tables at the bottom, then the brand's preset block
 * with its language entry, then the shared colours and fonts for the active preset. Preset and
 * theme set by hand on the service outrank the brand and stay until cleared.
 */
#include <QJsonArray>

#include "brand_test_fixture.h"
#include "support/events/app_events.h"

namespace {

// configSwitch() calls the callback that fits the active preset, so the same key may give another
// colour after a change of preset. Three callbacks are needed because each preset has its own
// record type; an unknown preset ends in the basic one.
QRgb color(const QString& key) {
    return configSwitch([&](const DesignConfigBasic& b) { return b.colorValue(key); },
                        [&](const DesignConfigClassic& c) { return c.colorValue(key); },
                        [&](const DesignConfigModern& m) { return m.colorValue(key); });
}

// Gives the style as designed, without the display factor that textSwitch() applies.
TextStyle style(const QString& key) {
    return configSwitch([&](const DesignConfigBasic& b) { return b.textStyle(key); },
                        [&](const DesignConfigClassic& c) { return c.textStyle(key); },
                        [&](const DesignConfigModern& m) { return m.textStyle(key); });
}

using DesignServiceTest = BrandServicesTest;

// Before any configuration the basic record's own defaults show, with plain_1 as FFFFFF. An empty
// brand configuration already triggers the full computation, which fills from the light table,
// where plain_1 is FEFEFE. That small difference tells the two states apart.
TEST_F(DesignServiceTest, BeforeAnyConfigAndWithAnEmptyOne) {
    EXPECT_EQ(
        design()->designConfig.jsonText(),
        R"({"design_config_basic":{},"design_config_classic":{},"design_config_modern":{},"preset":"basic"})");
    EXPECT_TRUE(isBasic());
    EXPECT_TRUE(isLight());
    EXPECT_EQ(color("plain_1"), 0xFFFFFFFF);
    EXPECT_EQ(activePresetName(), "basic");

    setDesign("{}");
    EXPECT_TRUE(isBasic());
    EXPECT_TRUE(isLight());
    EXPECT_EQ(color("plain_1"), 0xFFFEFEFE);
    // All three blocks are complete records now.
    const DesignConfig& config = design()->designConfig;
    // Inactive presets are filled as well. Classic without a theme uses its dark table, hence the
    // black.
    EXPECT_EQ(config.designConfigClassic->color("plain_1"), 0xFF000000);
    // Six text styles, "languages" and thirteen colours.
    EXPECT_EQ(config.designConfigModern->toJson().members().size(), 6 + 1 + 13);
}

// A configuration, the key to look up under its active preset, and the colour and theme expected
// of it.
struct ThemeCase {
    const char* name;
    const char* design;
    const char* key;
    QRgb expected;
    bool dark;
};

// Ranks the sources of a colour: color_styles beats the preset's block, and the block beats the
// theme table, key by key. Without a theme classic is dark and basic is light. The cases share one
// service, so each also shows that nothing of the previous configuration is left behind.
TEST_F(DesignServiceTest, PresetThemeAndOverrides) {
    const ThemeCase cases[] = {
        {"classic without theme is dark", R"({"preset":"classic"})", "plain_1", 0xFF000000, true},
        {"classic light", R"({"preset":"classic","color_theme":"light"})", "general", 0xFF977C2C,
         false},
        {"modern dark", R"({"preset":"modern","color_theme":"dark"})", "general", 0xFF490606, true},
        {"basic dark", R"({"color_theme":"dark"})", "plain_1", 0xFF000000, true},
        {"block value wins over the theme",
         R"({"preset":"classic","design_config_classic":{"general":"#010203"}})", "general",
         0xFF010203, true},
        {"the rest of that block comes from the theme",
         R"({"preset":"classic","design_config_classic":{"general":"#010203"}})", "process",
         0xFFFFDC60, true},
        {"color_styles reach the active block",
         R"({"color_styles":{"general":"#0A0B0C"},"design_config_basic":{"general":"#010203"}})",
         "general", 0xFF0A0B0C, false},
        {"unknown preset draws basic light, no overlay",
         R"({"preset":"fancy","color_styles":{"general":"#0A0B0C"}})", "general", 0xFFFF1E1E,
         false},
    };
    for (const ThemeCase& c : cases) {
        SCOPED_TRACE(c.name);
        setDesign(c.design);
        EXPECT_EQ(color(QString::fromLatin1(c.key)), c.expected);
        EXPECT_EQ(isDark(), c.dark);
        EXPECT_EQ(isLight(), !c.dark);
    }

    // With no preset named, basic is active and the only one to take color_styles. Classic keeps
    // its own dark_2 although it knows that key, so the overlay follows the active preset and not
    // merely the known keys.
    setDesign(R"({"color_styles":{"general":"#0A0B0C","dark_2":"#0D0E0F"}})");
    const DesignConfig& config = design()->designConfig;
    EXPECT_EQ(config.designConfigBasic->color("general"), 0xFF0A0B0C);
    EXPECT_EQ(config.designConfigClassic->color("general"), 0xFFD1B155);
    EXPECT_EQ(config.designConfigModern->color("general"), 0xFFFF6060);
    EXPECT_EQ(config.designConfigClassic->color("dark_2"), 0xFF686868);
}

TEST_F(DesignServiceTest, FontStylesReachOnlyKnownKeysOfTheActivePreset) {
    // A bare member without braces, so that it can be put into the two configurations below.
    const QByteArray fonts =
        R"("font_styles":{"title":{"size":33,"font_family":"T"},"big":{"size":99,"font_family":"B"}})";
    setDesign("{" + fonts + "}");
    // Basic has a "big" style but no "title", so only the first is taken over. Classic, which has
    // both, is inactive here and keeps its own sizes of 70 and 110.
    EXPECT_EQ(style("big").size, 99);
    EXPECT_EQ(design()->designConfig.designConfigClassic->style("title")->size, 70);
    EXPECT_EQ(design()->designConfig.designConfigClassic->style("big")->size, 110);

    setDesign(R"({"preset":"classic",)" + fonts + "}");
    EXPECT_EQ(style("title").size, 33);
    EXPECT_EQ(style("title").family, "T");
    EXPECT_EQ(style("big").size, 99);
    // Back at the built-in 100, not the 99 of the previous step: each computation starts from the
    // configuration given and not from the last result.
    EXPECT_EQ(design()->designConfig.designConfigBasic->style("big")->size, 100);
}

// The "ru" entry is laid over the raw block before the theme fills the gaps. For "big" the size
// therefore goes from 90 to 80 and the family changes with it.
TEST_F(DesignServiceTest, RussianLanguageEntryReplacesBlockValuesAndIsLogged) {
    setDesign(R"({"design_config_basic":{"big":{"size":90,"font_family":"Old"},
        "languages":{"ru":{"big":{"size":80,"font_family":"New"},"small":null}}}})");
    EXPECT_EQ(style("big").size, 80);
    EXPECT_EQ(style("big").family, "New");
    // A null style replaces the value too: the preset's own small style comes back.
    EXPECT_EQ(style("small").size, 12);

    const QStringList logged = lines();
    const QString prefix = QStringLiteral("[I] [ServiceTavlenDesign.createDesignConfig] ");
    // contains() on a list compares entire lines, so prefix, spacing and brackets must match
    // exactly.
    EXPECT_TRUE(logged.contains(prefix + "languageCode[ru]"));
    EXPECT_TRUE(logged.contains(prefix + "overrides[{}]"));
    EXPECT_TRUE(logged.contains(
        prefix +
        R"(Замена key[big]     [{"font_family":"Old","height":null,"letter_spacing":null,"size":90}] -> [{"font_family":"New","height":null,"letter_spacing":null,"size":80}])"))
        << logged.join('\n').toStdString();
    // The block itself has no small style, so the old value is logged as null too; the size 12
    // checked above is filled in later.
    EXPECT_TRUE(logged.contains(prefix + "Замена key[small]     [null] -> [null]"));
    // filter() looks for a part of the line, which leaves the long JSON after the opening brace
    // out of the check.
    EXPECT_TRUE(logged.filter(prefix + "результат {").size() >= 1);
}

// A failing computation must leave both the design and the stored build configuration as they
// were.
TEST_F(DesignServiceTest, FailedComputationKeepsThePreviousDesignAndBuildConfig) {
    setDesign(R"({"preset":"modern"})");
    const QString before = design()->designConfig.jsonText();
    // A language entry may name any key; one that is a colour breaks the block's reading.
    BuildConfig broken;
    // This reading succeeds because a language entry accepts a text style under any key. The error
    // arises when the service puts that object where the colour "general" belongs. It also shows
    // that the basic block is computed while classic is the chosen preset.
    broken.generalConfig.config = DesignConfig::fromJson(parse(
        R"({"preset":"classic","design_config_basic":{"languages":{"ru":{"general":{"font_family":"X"}}}}})"));
    EXPECT_THROW(buildConfig()->setBuildConfig(broken), JsonReadError);
    EXPECT_EQ(design()->designConfig.jsonText(), before);
    // The rejected configuration names classic, so modern here means that it did not replace the
    // earlier one.
    EXPECT_TRUE(buildConfig()->getBuildConfig().generalConfig.config.isModern());
}

// With the debug flag on, the brand's preset and colours have no effect and basic light is drawn,
// but preset and theme set by hand still apply: modern with dark gives 490606 for "general".
TEST_F(DesignServiceTest, UseDefaultConfigIgnoresTheBrandButKeepsOverrides) {
    di.get<ServiceTavlenDebug>()->setUseDefaultConfig(true);
    setDesign(R"({"preset":"classic","color_styles":{"general":"#010203"}})");
    EXPECT_TRUE(isBasic());
    EXPECT_EQ(color("general"), 0xFFFF1E1E);
    design()->setDesignConfigColor(QStringLiteral("dark"));
    EXPECT_TRUE(isDark());
    design()->setDesignConfigType(QStringLiteral("modern"));
    EXPECT_TRUE(isModern());
    EXPECT_EQ(color("general"), 0xFF490606);

    di.get<ServiceTavlenDebug>()->setUseDefaultConfig(false);
    // Asks for a new computation, now from the brand that was set while the flag was on.
    design()->onBuildConfigUpdate();
    // Overrides still beat the brand.
    EXPECT_TRUE(isModern());
    EXPECT_TRUE(isDark());
}

TEST_F(DesignServiceTest, SettersPostDesignUpdateAfterTheChange) {
    setDesign(R"({"preset":"basic"})");
    QStringList seen;
    // The handler notes the active preset at the moment the event arrives. Finding "modern" there
    // proves that the new design was in place before the event was posted.
    auto subscription = di.get<ToolsEventBus>()->subscribe<EventDesignUpdate>(
        [&](const EventDesignUpdate&) { seen << activePresetName(); });
    int recomputed = 0;
    design()->addDesignListener([&] { ++recomputed; });
    design()->setDesignConfigType(QStringLiteral("modern"));
    EXPECT_EQ(seen, QStringList{"modern"});
    EXPECT_EQ(recomputed, 1);
    // The override outlives a new build configuration.
    setDesign(R"({"preset":"classic"})");
    EXPECT_TRUE(isModern());
    EXPECT_EQ(seen.size(), 1);  // recomputation alone posts nothing
    // Clearing the override brings back the brand's preset, by now classic, and posts an event as
    // setting it does.
    design()->setDesignConfigType(std::nullopt);
    EXPECT_TRUE(isClassic());
    EXPECT_EQ(seen, (QStringList{"modern", "classic"}));
    // The handler writes to the local list, so it has to be detached before the test returns.
    subscription->unsubscribe();
}

// A display of 2048 by 1536 gives a factor of 2, so textSwitch() doubles the sizes: 100 becomes
// 200, and 110 in classic becomes 220. The divider depends on the preset alone and is not scaled.
// An unknown preset behaves as basic.
TEST_F(DesignServiceTest, HelpersPerPreset) {
    di.get<ServiceDisplayScale>()->init(QSizeF(2048, 1536), 1.0);
    struct Row {
        const char* preset;
        double divider;
        const char* name;
        double bigSize;
    } rows[] = {{"basic", 1.0, "basic", 200},
                {"classic", 1.5, "classic", 220},
                {"modern", 2.0, "modern", 200},
                {"other", 1.0, "basic", 200}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.preset);
        setDesign(QByteArray(R"({"preset":")") + row.preset + "\"}");
        EXPECT_EQ(dividerSize(), row.divider);
        EXPECT_EQ(activePresetName(), row.name);
        const auto scaled =
            textSwitch([](const DesignConfigBasic& b) { return b.textStyle("big"); },
                       [](const DesignConfigClassic& c) { return c.textStyle("big"); },
                       [](const DesignConfigModern& m) { return m.textStyle("big"); });
        EXPECT_DOUBLE_EQ(*scaled.size, row.bigSize);
    }
    const auto noSize = textSwitch([](const DesignConfigBasic&) { return TextStyle(); },
                                   [](const DesignConfigClassic&) { return TextStyle(); },
                                   [](const DesignConfigModern&) { return TextStyle(); });
    // A style without a size counts as 14, times the factor 2.
    EXPECT_EQ(noSize.size, 28);
}

// Earlier maps win key by key and nested objects are not combined: "block" keeps just x from the
// first map and does not gain y. A null value is carried over like any other.
TEST_F(DesignServiceTest, MergeMapsFirstWinsShallow) {
    const QJsonObject merged = ServiceTavlenDesign::_mergeMaps(
        {parse(R"({"a":1,"block":{"x":1}})"), parse(R"({"a":2,"b":2,"block":{"y":2}})"),
         parse(R"({"c":null})")});
    EXPECT_EQ(merged, parse(R"({"a":1,"b":2,"block":{"x":1},"c":null})"));
}

}  // namespace
