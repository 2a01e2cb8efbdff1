/*
 * Checks how brand design JSON is read into typed records and written back. Most tests take one
 * path: literal text goes through parse(), a fromJson() reader builds the record, and its fields,
 * its getters or its rewritten JSON are compared with expected values. Two kinds of reading are
 * told apart: strict ones, which throw JsonReadError, and lenient ones, which leave the field
 * empty. The later tests cover the per-preset blocks, their built-in default, light and dark
 * values, and the overlaying of shared colours and fonts. No state is shared between the tests.
 */
#include <gtest/gtest.h>
#include <QJsonArray>
#include <QJsonDocument>

#include "brand/design_config.h"
#include "brand/design_presets.h"

namespace {

// Malformed text gives a null document, whose object() is empty, so a typo in a literal behaves
// like "{}" instead of raising an error here. A test that expects a throw would then fail for lack
// of one.
QJsonObject parse(const char* json) {
    return QJsonDocument::fromJson(QByteArray(json)).object();
}

// The text is compared character by character, so these checks also pin the order of the keys and
// the absence of unset ones, which comparing two QJsonObject values could not show.
QString written(const DesignConfig& config) {
    return config.jsonText();
}

// One colour text with its parsed ARGB value and the form it is written back in. Rows that must
// not parse hold nullopt and a null written, so written may be read only when value is set.
struct ColorCase {
    const char* text;
    std::optional<QRgb> value;
    const char* written;
};

// Six digits get an opaque FF alpha in front, and other lengths are taken as a plain hexadecimal
// number. So "#FFF" is 0x00000FFF, not white, and the ten digits of "#1FF1E1E1E1" keep their low
// 32 bits, F1E1E1E1. The "#" is optional, but at least one digit is needed. Writing uses eight
// lower-case digits with alpha first.
TEST(BrandDesignModel, ColorTextForms) {
    const ColorCase cases[] = {
        {"#1E1E1E", 0xFF1E1E1E, "#ff1e1e1e"},
        {"1E1E1E", 0xFF1E1E1E, "#ff1e1e1e"},
        {"#FF1E1E1E", 0xFF1E1E1E, "#ff1e1e1e"},
        {"FF1E1E1E", 0xFF1E1E1E, "#ff1e1e1e"},
        {"#801E1E1E", 0x801E1E1E, "#801e1e1e"},
        {"#FFF", 0x00000FFF, "#00000fff"},
        {"#0000", 0x0, "#00000000"},
        {"#1FF1E1E1E1", 0xF1E1E1E1, "#f1e1e1e1"},
        {"#GG1E1E", std::nullopt, nullptr},
        {"", std::nullopt, nullptr},
        {"#", std::nullopt, nullptr},
        {"red", std::nullopt, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(DesignValues::parseColor(QString::fromLatin1(c.text)), c.value);
        // Without this guard the rejected rows would pass a null pointer on as the expected text
        // and dereference an empty optional.
        if (c.value) {
            EXPECT_EQ(DesignValues::colorText(*c.value), QLatin1String(c.written));
        }
    }
}

// A colour that is present must be readable: bad digits or a number throw, also one level down
// inside color_styles. An explicit null is accepted and counts as unset.
TEST(BrandDesignModel, ColorFieldsReadStrictly) {
    const auto config = DesignConfig::fromJson(parse(R"({"preloader_tone": "#1E1E1E"})"));
    EXPECT_EQ(config.preloaderTone, 0xFF1E1E1E);
    EXPECT_EQ(written(config), QStringLiteral(R"({"preloader_tone":"#ff1e1e1e"})"));
    EXPECT_THROW(DesignConfig::fromJson(parse(R"({"preloader_tone": "zz"})")), JsonReadError);
    EXPECT_THROW(DesignConfig::fromJson(parse(R"({"level_1": 5})")), JsonReadError);
    EXPECT_THROW(DesignConfig::fromJson(parse(R"({"color_styles": {"general": "#XYZXYZ"}})")),
                 JsonReadError);
    EXPECT_FALSE(DesignConfig::fromJson(parse(R"({"level_1": null})")).level1);
}

// In JSON letter_spacing is a percentage of the size, while the record holds an absolute length: 4
// percent of 12 is 0.48, and writing divides by the size again to get 4 back.
TEST(BrandDesignModel, TextStyleForm) {
    const auto style = TextStyle::fromJson(
        parse(R"({"size": 12, "letter_spacing": 4, "font_family": "Pragmatica"})"));
    EXPECT_DOUBLE_EQ(*style.letterSpacing, 0.48);
    EXPECT_EQ(style.fallbacks, QStringList{"Pragmatica"});
    EXPECT_TRUE(style.variations.isEmpty());
    const QJsonObject back = style.toJson().toJsonValue().toObject();
    EXPECT_DOUBLE_EQ(back.value("letter_spacing").toDouble(), 4.0);
    // isNull() is false for a missing key, which reads as undefined, so this proves that height is
    // written as an explicit null. An absent weight, by contrast, leaves no key at all.
    EXPECT_TRUE(back.value("height").isNull());
    EXPECT_FALSE(back.contains("weight"));
    // The ordered text puts size first, whereas a QJsonObject sorts its keys, so the order has to
    // be checked on the text.
    EXPECT_EQ(QString::fromUtf8(style.toJson().toJsonText()),
              R"({"size":12,"height":null,"font_family":"Pragmatica","letter_spacing":4})");

    // Spacing needs a size; axes in reading order; family from a file path.
    const auto axes = TextStyle::fromJson(parse(
        R"({"letter_spacing": 4, "width": "8 0", "weight": 600, "font_family": "fonts/Brand-Bold.v2.ttf"})"));
    // The percentage has nothing to apply to without a size, so the spacing is dropped, and it is
    // written back as null below.
    EXPECT_FALSE(axes.letterSpacing);
    // The folder goes, and so does everything from the first dot on: "fonts/Brand-Bold.v2.ttf"
    // becomes "Brand-Bold", not "Brand-Bold.v2".
    EXPECT_EQ(axes.family, QStringLiteral("Brand-Bold"));
    // The wght axis comes before wdth although the JSON names width first. The text "8 0" has its
    // space removed and reads as 80.
    EXPECT_EQ(axes.variations, (QList<FontVariation>{{"wght", 600}, {"wdth", 80}}));
    const QJsonObject axesBack = axes.toJson().toJsonValue().toObject();
    EXPECT_EQ(axesBack.value("weight").toDouble(), 600);
    EXPECT_EQ(axesBack.value("width").toDouble(), 80);
    EXPECT_TRUE(axesBack.value("letter_spacing").isNull());

    // font_family is the one required member: missing, null or of another type, it makes the whole
    // style fail.
    for (const char* bad : {R"({"size": 12})", R"({"font_family": null})", R"({"font_family": 3})"})
        EXPECT_THROW(TextStyle::fromJson(parse(bad)), JsonReadError) << bad;
    // A null style is allowed and simply means no style under that key, while an object without
    // font_family fails the reading of the entire configuration.
    const auto config = DesignConfig::fromJson(parse(R"({"font_styles": {"small": null}})"));
    EXPECT_FALSE(config.fontStyles->style("small"));
    EXPECT_THROW(DesignConfig::fromJson(parse(R"({"font_styles": {"small": {"size": 1}}})")),
                 JsonReadError);
}

// Numbers may arrive as text. Spaces are removed even inside it, so "1 2.5" gives 12.5, and
// whatever is still not a number gives nullopt. Booleans, arrays and null are not converted
// either.
TEST(BrandDesignModel, LenientNumbers) {
    const std::pair<QJsonValue, std::optional<double>> cases[] = {
        {QJsonValue(12), 12.0},
        {QJsonValue(12.5), 12.5},
        {QJsonValue("1 2.5"), 12.5},
        {QJsonValue(" 7 "), 7.0},
        {QJsonValue("abc"), std::nullopt},
        {QJsonValue(""), std::nullopt},
        {QJsonValue(true), std::nullopt},
        {QJsonValue(QJsonArray{1}), std::nullopt},
        {QJsonValue(QJsonValue::Null), std::nullopt},
    };
    for (const auto& [value, expected] : cases) {
        // A QJsonDocument holds only an object or an array at its top, so the value is wrapped in
        // an array to be printable in the failure message.
        EXPECT_EQ(DesignValues::asDoubleNullable(value), expected)
            << QJsonDocument(QJsonArray{value}).toJson().toStdString();
    }
    const auto style =
        TextStyle::fromJson(parse(R"({"size": "1 2.5", "height": "abc", "font_family": "F"})"));
    // Comparing the optional itself makes an empty size an ordinary failed check; dereferencing it
    // first would be undefined behaviour.
    EXPECT_EQ(style.size, 12.5);
    EXPECT_FALSE(style.height);
    const auto config = DesignConfig::fromJson(parse(R"({"rounded_card": "abc"})"));
    // An unreadable number field ends up unset and does not throw, unlike an unreadable colour.
    EXPECT_FALSE(config.roundedCard);
}

// These getters turn loosely typed settings into answers. Upper case is the default and is
// switched off by false, 0, "no" or "Off"; an unrecognised word such as "maybe" leaves it on, as
// does a missing key.
TEST(BrandDesignModel, CapsShapeAndThemeQueries) {
    const std::pair<const char*, bool> caps[] = {
        {R"({})", true},
        {R"({"caps": "Off"})", false},
        {R"({"caps": 2})", true},
        {R"({"caps": 0})", false},
        {R"({"caps": "YES"})", true},
        {R"({"caps": false})", false},
        {R"({"caps": "no"})", false},
        {R"({"caps": "maybe"})", true},
    };
    for (const auto& [json, upper] : caps)
        EXPECT_EQ(DesignConfig::fromJson(parse(json)).isDefaultUpperCase(), upper) << json;

    // The shape name is matched with its case, so "Rectangle" is unknown and falls back to square,
    // the same answer as for a missing key.
    EXPECT_EQ(DesignConfig::fromJson(parse(R"({"product_image_shape": "Rectangle"})"))
                  .getProductImageShape(),
              ProductImageShape::square);
    EXPECT_EQ(DesignConfig::fromJson(parse(R"({"product_image_shape": "rectangle"})"))
                  .getProductImageShape(),
              ProductImageShape::rectangle);
    EXPECT_EQ(DesignConfig().getProductImageShape(), ProductImageShape::square);

    // Theme names are case-sensitive too. An unknown one is discarded while reading, so it also
    // disappears from the written JSON.
    const auto dark = DesignConfig::fromJson(parse(R"({"color_theme": "Dark"})"));
    EXPECT_FALSE(dark.colorTheme);
    EXPECT_EQ(written(dark), "{}");

    // An unrecognised preset makes all three queries false. The record itself does not fall back
    // to basic, so callers must handle the case where none of them holds.
    const auto preset = DesignConfig::fromJson(parse(R"({"preset": "Classic"})"));
    EXPECT_FALSE(preset.isBasic() || preset.isClassic() || preset.isModern());
    EXPECT_TRUE(DesignConfig::fromJson(parse(R"({"preset": "modern"})")).isModern());
}

// Nested records are read with only some members given. Missing texts in them are written back as
// empty strings, whereas top-level fields that were not given stay out of the output.
TEST(BrandDesignModel, NestedRecordsAndFailures) {
    const auto config = DesignConfig::fromJson(parse(R"({
        "tapbar_settings": [{"order": 2.9, "icon": "a"}],
        "button_bar_settings": [{"labels": {"ru": "x"}}],
        "category_schedule": {"bar": {"from": "10:00"}},
        "maps": {"api_key": "k"},
        "questionnaire": {"sex": true},
        "onboarding": {"first": ["a", "b"]},
        "service_products": ["p"]})"));
    // The order is cut to a whole number, not rounded: 2.9 becomes 2.
    EXPECT_EQ(config.tapbarSettings->first().order, 2);
    EXPECT_EQ(
        written(config),
        QStringLiteral(
            R"({"button_bar_settings":[{"link":"","labels":{"ru":"x"}}],"category_schedule":{"bar":{"from":"10:00","to":""}},)"
            R"("maps":{"map_service":"","homescreen_map":"","map_style":"","api_key":"k","yandex_web_api_key":""},)"
            R"("onboarding":{"first":["a","b"]},"questionnaire":{"sex":true},"service_products":["p"],)"
            R"("tapbar_settings":[{"deeplink":"","icon":"a","icon_active":"","order":2}]})"));

    // Each row breaks one type rule, at the top level or inside a nested list, map or record. The
    // order "2" is refused although it looks like a number: this field does not use the lenient
    // conversion. The style with only a size fails because it has no font_family.
    const char* failures[] = {
        R"({"active_order": 1})",
        R"({"service_products": ["a", 1]})",
        R"({"service_products": "a"})",
        R"({"maps": []})",
        R"({"questionnaire": "x"})",
        R"({"design_config_basic": []})",
        R"({"design_config_basic": {"languages": {"ru": 1}}})",
        R"({"design_config_basic": {"small": {"size": 3}}})",
        R"({"tapbar_settings": [{"order": "2"}]})",
        R"({"tapbar_settings": [1]})",
        R"({"button_bar_settings": {}})",
        R"({"category_schedule": {"bar": 1}})",
        R"({"onboarding": {"first": [1]}})",
    };
    for (const char* json : failures)
        EXPECT_THROW(DesignConfig::fromJson(parse(json)), JsonReadError) << json;
    // Lenient and ignored values never fail.
    EXPECT_NO_THROW(DesignConfig::fromJson(parse(
        R"({"unknown": 1, "color_theme": "blue", "caps": [1], "apple_tracking": {"a": 1}})")));
}

// The back end's eighty fields and the screen's own "highlight_changes".
TEST(BrandDesignModel, WritesItsFieldsInOrder) {
    // An ASSERT, because the at() calls below need a list of this length and would read past the
    // end of a shorter one.
    ASSERT_EQ(DesignConfig::keys().size(), 81);
    EXPECT_EQ(DesignConfig::keys().first(), "active_order");
    EXPECT_EQ(DesignConfig::keys().at(39), "highlight_changes");
    EXPECT_EQ(DesignConfig::keys().at(75), "stop-list");
    EXPECT_EQ(DesignConfig::keys().last(), "time_changing_control");

    // Every field set, given in reverse: written back in table order.
    QJsonObject full;
    const QStringList keys = DesignConfig::keys();
    // Named here because the placeholder text "t" is no valid colour and would make the reading
    // throw.
    const QStringList colors = {"banner_label_text_color",
                                "button_primary_text_color",
                                "button_secondary_text_color",
                                "heart_icon_color",
                                "level_1",
                                "level_2",
                                "level_3",
                                "level_4",
                                "preloader_tone",
                                "product_list_price_text_color",
                                "tab_active_text_color",
                                "tab_bar_icon_active_color"};
    // Gives every key a value its reader accepts, starting from plain text and replacing it where
    // the field has another type. A new key of such a type needs its own branch, or fromJson()
    // throws or drops it and the key comparison below fails.
    for (const QString& key : keys) {
        QJsonValue value = QStringLiteral("t");
        if (colors.contains(key)) value = QStringLiteral("#ff102030");
        // The text "t" would be read as no number, leaving these fields unset and missing from the
        // output.
        if (key == "button_border_radius" || key == "rounded_card" || key == "rounded_card_margin")
            value = 3.5;
        if (key == "color_theme") value = QStringLiteral("dark");
        // Empty arrays and objects are enough, since a field counts as set once its key has a
        // value of the right type.
        if (key.endsWith("settings") || key == "service_products") value = QJsonArray();
        if (key == "color_styles" || key == "font_styles" || key == "maps" ||
            key == "questionnaire" || key == "category_schedule" || key == "onboarding" ||
            key.startsWith("design_config_"))
            value = QJsonObject();
        full.insert(key, value);
    }
    const DesignConfig config = DesignConfig::fromJson(full);
    // Kept in a named variable because a temporary inside the range expression of the loop could
    // be destroyed before the first pass.
    const OrderedJson json = config.toJson();
    QStringList writtenKeys;
    for (const auto& member : json.members()) writtenKeys << member.first;
    // Comparing complete lists catches a missing or surplus key as well as a wrong order.
    EXPECT_EQ(writtenKeys, keys);
    // Round trip and equality by JSON.
    EXPECT_EQ(DesignConfig::fromJson(config.toJsonObject()), config);
    EXPECT_NE(DesignConfig::fromJson(parse(R"({"preset": "basic"})")), config);
    EXPECT_EQ(written(DesignConfig::fromJson(QJsonObject())), "{}");
    EXPECT_TRUE(config.toString().startsWith("DesignConfig: {\"active_order\""));
}

// A preset block keeps only the keys of its own preset: "plain_2" is dropped here just like
// "unknown". Output runs from text styles through "languages" to colours, whatever the input
// order, and the null inside a language entry survives the round trip.
TEST(BrandDesignModel, PresetBlocksWriteInOrderAndRoundTrip) {
    const auto block = DesignConfigClassicOptional::fromJson(parse(
        R"({"general": "#977C2C", "unknown": 1, "plain_2": "#000000", "languages": {"ru": {"big": null}}, "small": {"size": 10, "font_family": "A"}})"));
    EXPECT_EQ(QString::fromUtf8(block.toJson().toJsonText()),
              R"({"small":{"size":10,"height":null,"font_family":"A","letter_spacing":null},)"
              R"("languages":{"ru":{"big":null}},"general":"#ff977c2c"})");
    EXPECT_EQ(DesignConfigClassicOptional::fromJson(block.toJson().toJsonValue().toObject()),
              block);

    // A complete record writes every key, "languages" included.
    const DesignConfigModern modern;
    QStringList writtenKeys;
    const OrderedJson modernJson = modern.toJson();
    for (const auto& member : modernJson.members()) writtenKeys << member.first;
    EXPECT_EQ(writtenKeys, QStringList({"small",   "small_2",   "medium",    "name",     "basic",
                                        "big",     "languages", "basic_1",   "basic_2",  "basic_3",
                                        "plain_1", "general",   "secondary", "tertiary", "dark_1",
                                        "green",   "error",     "success",   "process",  "hint"}));
    EXPECT_EQ(modern.typeName(), "DesignConfigModern");
    // The optional counterpart starts with nothing set, so it writes nothing, while the complete
    // record above writes all its keys.
    EXPECT_EQ(DesignConfigModernOptional().toJson().toJsonText(), "{}");
}

// Each preset has three sets of values: the defaults of the complete record, and the light and
// dark blocks. They may all differ, as for "process" in modern, so the rows favour keys where
// mixing up two sets would show.
TEST(BrandDesignModel, PresetValueTables) {
    struct Row {
        const char* preset;
        const char* key;
        QRgb defaults, light, dark;
    };
    const Row rows[] = {
        {"basic", "plain_1", 0xFFFFFFFF, 0xFFFEFEFE, 0xFF000000},
        {"basic", "hint", 0xFFFFF1DC, 0xFFFFF1DC, 0xFF505050},
        {"basic", "success", 0xFF42AF00, 0xFF42AF00, 0xFF43AF00},
        {"classic", "general", 0xFFD1B155, 0xFF977C2C, 0xFFD1B155},
        {"classic", "superdark", 0xFF303030, 0xFFD8D8D8, 0xFF303030},
        {"classic", "process", 0xFFFFDC60, 0xFFCD9800, 0xFFFFDC60},
        {"modern", "process", 0xFF5F4E11, 0xFFD8B845, 0xFFAB900A},
        {"modern", "general", 0xFFFF6060, 0xFFFF6060, 0xFF490606},
        {"modern", "hint", 0xFFFFF1DC, 0xFFFFF1DC, 0xFF981F1F},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.preset) + " " + row.key);
        const QString key = QString::fromLatin1(row.key);
        if (QLatin1String(row.preset) == "basic") {
            // colorValue() on a complete record gives a plain colour; color() on an optional block
            // gives an optional one, which may be empty.
            EXPECT_EQ(DesignConfigBasic().colorValue(key), row.defaults);
            EXPECT_EQ(DesignConfigBasicOptional::light().color(key), row.light);
            EXPECT_EQ(DesignConfigBasicOptional::dark().color(key), row.dark);
        } else if (QLatin1String(row.preset) == "classic") {
            EXPECT_EQ(DesignConfigClassic().colorValue(key), row.defaults);
            EXPECT_EQ(DesignConfigClassicOptional::light().color(key), row.light);
            EXPECT_EQ(DesignConfigClassicOptional::dark().color(key), row.dark);
        } else {
            EXPECT_EQ(DesignConfigModern().colorValue(key), row.defaults);
            EXPECT_EQ(DesignConfigModernOptional::light().color(key), row.light);
            EXPECT_EQ(DesignConfigModernOptional::dark().color(key), row.dark);
        }
    }
    // Classic defaults are its dark block; every block fills every key, no "languages".
    const DesignConfigClassic classic;
    const auto classicDark = DesignConfigClassicOptional::dark();
    for (const QString& key : classic.schema().colorKeys)
        EXPECT_EQ(classic.color(key), classicDark.color(key)) << key.toStdString();
    EXPECT_FALSE(classicDark.languages());
    // Twenty-four members: the count would be one higher if "languages" were written.
    EXPECT_EQ(DesignConfigBasicOptional::light().toJson().members().size(), 7 + 17);

    const TextStyle name = DesignConfigClassic().textStyle("name");
    EXPECT_EQ(name.family, "Helsa Display");
    EXPECT_TRUE(name.fallbacks.isEmpty());
    EXPECT_TRUE(name.variations.isEmpty());
    const TextStyle small2 = DesignConfigBasic().textStyle("small_2");
    EXPECT_EQ(small2.size, 14);
    // Height is a multiple of the size: 14 times 1.2142857142857142 is a line of 17.
    EXPECT_DOUBLE_EQ(*small2.height, 1.2142857142857142);
    EXPECT_EQ(small2.variation("wght"), 600);
    EXPECT_EQ(small2.variation("wdth"), 80);
    EXPECT_EQ(small2.fallbacks, QStringList{"Pragmatica"});
    EXPECT_FALSE(DesignConfigModern().textStyle("name").letterSpacing);
    EXPECT_EQ(DesignConfigClassic().textStyle("title").variation("wght"), 400);
}

// fromOptional() takes what the block sets and fills the gaps from its second argument: "general"
// comes from the block, "plain_1" from the defaults, and languages, set in neither, end up empty.
TEST(BrandDesignModel, FromOptionalAndOverlays) {
    DesignConfigBasicOptional block;
    block.setColor("general", 0xFF123456);
    const auto complete = DesignConfigBasic::fromOptional(block, DesignConfigBasic());
    EXPECT_EQ(complete.colorValue("general"), 0xFF123456);
    EXPECT_EQ(complete.colorValue("plain_1"), 0xFFFFFFFF);
    EXPECT_EQ(complete.languages(), DesignLanguages{});

    // One shared set of colours with keys that not every preset has: "light" belongs to basic and
    // "dark_2" to classic. An overlay changes the keys its block knows and adds no others.
    ColorStyles colors = ColorStyles::fromJson(
        parse(R"({"general": "#010203", "dark_2": "#040506", "light": "#070809"})"));
    const auto basic = DesignConfigBasicOptional::light().copyWithColorStyle(colors);
    EXPECT_EQ(basic.color("general"), 0xFF010203);
    EXPECT_EQ(basic.color("light"), 0xFF070809);
    EXPECT_FALSE(basic.color("dark_2"));
    const auto classic = DesignConfigClassicOptional::dark().copyWithColorStyle(colors);
    EXPECT_EQ(classic.color("dark_2"), 0xFF040506);
    EXPECT_FALSE(classic.color("light"));

    const FontStyles fonts =
        FontStyles::fromJson(parse(R"({"title": {"size": 5, "font_family": "T"}})"));
    // Classic has a "title" style and takes the new one. Basic has none, so its copy equals the
    // original, just as when no font styles are given at all.
    EXPECT_EQ(DesignConfigClassicOptional::dark().copyWithFontStyle(fonts).style("title")->size, 5);
    EXPECT_EQ(DesignConfigBasicOptional::light().copyWithFontStyle(fonts),
              DesignConfigBasicOptional::light());
    EXPECT_EQ(DesignConfigBasicOptional::light().copyWithFontStyle(std::nullopt),
              DesignConfigBasicOptional::light());
}

}  // namespace
