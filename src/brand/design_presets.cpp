/*
 * Keeps the fixed text styles and colours of the three design presets in tables and copies the
 * matching ones into a block. The block's own preset selects the tables, and the requested value
 * set selects one of three colour columns; text styles do not depend on that set. Rows are turned
 * into styles one at a time as the block is filled, so the tables themselves are never changed.
 */
#include "brand/design_presets.h"

namespace {

// Rows point at these two strings instead of copying them. The text is read when a row is turned
// into a style, so filling a block has to wait until these globals are constructed.
const QString pragmatica = QStringLiteral("Pragmatica");
const QString helsa = QStringLiteral("Helsa Display");

// Letter spacing is in the same unit as size, not a percentage: 0.48 at size 12 is 4 percent.
// Height is a factor, and in these tables height times size is a whole number, as with
// 1.2142857142857142 * 14 = 17.
struct StyleRow {
    const char* key;
    const QString* family;
    double size;
    std::optional<double> letterSpacing;
    double height;
    std::optional<double> wght;
    std::optional<double> wdth;
};

TextStyle makeStyle(const StyleRow& row) {
    TextStyle style;
    style.family = *row.family;
    if (row.family == &pragmatica) style.fallbacks = {pragmatica};
    style.size = row.size;
    style.letterSpacing = row.letterSpacing;
    style.height = row.height;
    // The tags are the standard OpenType axes for weight and width. An axis without a value is
    // left out rather than set to 0, so the font's own default applies.
    if (row.wght) style.variations.append({QStringLiteral("wght"), *row.wght});
    if (row.wdth) style.variations.append({QStringLiteral("wdth"), *row.wdth});
    return style;
}

// Marks a number that a row leaves open; it stays unset in the style instead of becoming 0.
const std::optional<double> none;

// The key sets differ: "g_small_2" exists only in basic and "title" only in classic, so code
// shared by the presets can't count on either. All three tables are built on the first call,
// whichever preset is asked for, and live until the program ends, which keeps the returned
// reference valid.
const QList<StyleRow>& styleRows(DesignPreset preset) {
    static const QList<StyleRow> basic = {
        {"small", &pragmatica, 12, 0.48, 1.25, 450, 90},
        {"small_2", &pragmatica, 14, 0.24, 1.2142857142857142, 600, 80},
        {"g_small_2", &pragmatica, 16, 0.32, 1.125, 600, 80},
        {"medium", &pragmatica, 20, 0.4, 1.0, 600, 80},
        {"name", &pragmatica, 40, -0.4, 0.875, 700, 50},
        {"basic", &pragmatica, 60, -0.6, 0.8333333333333334, 700, 50},
        {"big", &pragmatica, 100, -2.0, 0.8, 700, 50},
    };
    static const QList<StyleRow> classic = {
        {"small", &pragmatica, 12, 0.48, 1.25, 550, 90},
        {"small_2", &pragmatica, 14, 0.42, 1.0714285714285714, 500, 90},
        {"medium", &pragmatica, 20, 0.4, 1.0, 600, 80},
        {"name", &helsa, 50, -1.0, 1.0, none, none},
        {"basic", &pragmatica, 50, -0.5, 1.0, 378, 65},
        {"big", &helsa, 110, -2.2, 0.8181818181818182, none, none},
        {"title", &helsa, 70, -1.4, 0.8571428571428571, 400, 60},
    };
    static const QList<StyleRow> modern = {
        {"small", &pragmatica, 12, 0.48, 1.25, 550, 90},
        {"small_2", &pragmatica, 14, 0.56, 1.0714285714285714, 650, 80},
        {"medium", &pragmatica, 20, 0.8, 1.0, 650, 80},
        {"name", &pragmatica, 42, none, 0.9523809523809523, 800, 60},
        {"basic", &pragmatica, 60, none, 0.8333333333333334, 800, 60},
        {"big", &pragmatica, 100, -1.0, 0.8, 760, 55},
    };
    // The three tables have the same type, so the compiler would not notice if two of them were
    // swapped.
    return presetPick(preset, basic, classic, modern);
}

// The defaults column is separate data and can't be derived from one theme. In classic it equals
// dark throughout; in basic it equals light except for "plain_1", and in modern except for
// "process". Every colour has alpha FF, so all are opaque.
struct ColorRow {
    const char* key;
    QRgb defaults;
    QRgb light;
    QRgb dark;
};

// A key such as "light" or "dark_1" is the name of a colour, not a theme; the themes are the
// columns. As with the styles, some keys exist in only one preset, for example "general_v2" in
// basic.
const QList<ColorRow>& colorRows(DesignPreset preset) {
    static const QList<ColorRow> basic = {
        {"plain_1", 0xFFFFFFFF, 0xFFFEFEFE, 0xFF000000},
        {"plain_2", 0xFF000000, 0xFF000000, 0xFFFFFFFF},
        {"basic_1", 0xFFF8F8F8, 0xFFF8F8F8, 0xFF202020},
        {"basic_2", 0xFFD8D8D8, 0xFFD8D8D8, 0xFF646464},
        {"basic_3", 0xFF101010, 0xFF101010, 0xFFF8F8F8},
        {"dark_1", 0xFF606060, 0xFF606060, 0xFF606060},
        {"superdark", 0xFF383838, 0xFF383838, 0xFF383838},
        {"light", 0xFF202020, 0xFF202020, 0xFFD8D8D8},
        {"general", 0xFFFF1E1E, 0xFFFF1E1E, 0xFFFF4040},
        {"general_v2", 0xFF008D42, 0xFF008D42, 0xFF008D42},
        {"secondary", 0xFFFEC001, 0xFFFEC001, 0xFFD4A000},
        {"secondary_v2", 0xFFFE9901, 0xFFFE9901, 0xFFFE9901},
        {"green", 0xFF43AF00, 0xFF43AF00, 0xFF43AF00},
        {"error", 0xFFFF1E1E, 0xFFFF1E1E, 0xFFFF1E1E},
        {"success", 0xFF42AF00, 0xFF42AF00, 0xFF43AF00},
        {"hint", 0xFFFFF1DC, 0xFFFFF1DC, 0xFF505050},
        {"process", 0xFFFEC001, 0xFFFEC001, 0xFFFEC001},
    };
    static const QList<ColorRow> classic = {
        {"basic_1", 0xFFF8F8F8, 0xFF080808, 0xFFF8F8F8},
        {"basic_2", 0xFFD8D8D8, 0xFF303030, 0xFFD8D8D8},
        {"basic_3", 0xFF080808, 0xFFF8F8F8, 0xFF080808},
        {"dark_1", 0xFF808080, 0xFF808080, 0xFF808080},
        {"dark_2", 0xFF686868, 0xFF686868, 0xFF686868},
        {"superdark", 0xFF303030, 0xFFD8D8D8, 0xFF303030},
        {"plain_1", 0xFF000000, 0xFFFFFFFF, 0xFF000000},
        {"general", 0xFFD1B155, 0xFF977C2C, 0xFFD1B155},
        {"secondary", 0xFF625225, 0xFF625225, 0xFF625225},
        {"tertiary", 0xFFF4B500, 0xFFF4B500, 0xFFF4B500},
        {"hint", 0xFFFFF1DC, 0xFFFCFCFC, 0xFFFFF1DC},
        {"error", 0xFFD15555, 0xFFD15555, 0xFFD15555},
        {"success", 0xFF51CF5E, 0xFF51CF5E, 0xFF51CF5E},
        {"process", 0xFFFFDC60, 0xFFCD9800, 0xFFFFDC60},
    };
    static const QList<ColorRow> modern = {
        {"basic_1", 0xFFF0F0F0, 0xFFF0F0F0, 0xFF202020},
        {"basic_2", 0xFFD0D0D0, 0xFFD0D0D0, 0xFFD0D0D0},
        {"basic_3", 0xFF202020, 0xFF202020, 0xFFF0F0F0},
        {"plain_1", 0xFF000000, 0xFF000000, 0xFFFFFFFF},
        {"general", 0xFFFF6060, 0xFFFF6060, 0xFF490606},
        {"secondary", 0xFFFFDC60, 0xFFFFDC60, 0xFFCB552A},
        {"tertiary", 0xFFFFEEB1, 0xFFFFEEB1, 0xFFFFEEB1},
        {"dark_1", 0xFF583030, 0xFF583030, 0xFFA34522},
        {"green", 0xFF00740C, 0xFF00740C, 0xFF00740C},
        {"error", 0xFF7F0000, 0xFF7F0000, 0xFFFF4343},
        {"success", 0xFF027F00, 0xFF027F00, 0xFF037F00},
        {"process", 0xFF5F4E11, 0xFFD8B845, 0xFFAB900A},
        {"hint", 0xFFFFF1DC, 0xFFFFF1DC, 0xFF981F1F},
    };
    return presetPick(preset, basic, classic, modern);
}

}  // namespace

// Touches only the keys in the tables of the block's preset. Calling it with another value set
// changes the colours, while the styles get the same values again.
void fillPresetBlock(DesignBlockBase& block, PresetValues values) {
    for (const StyleRow& row : styleRows(block.preset()))
        block.setStyle(QString::fromLatin1(row.key), makeStyle(row));
    for (const ColorRow& row : colorRows(block.preset())) {
        // Whatever is neither light nor dark ends up with the defaults, so a new PresetValues
        // entry would take that column without a compile error.
        const QRgb value = values == PresetValues::light  ? row.light
                           : values == PresetValues::dark ? row.dark
                                                          : row.defaults;
        block.setColor(QString::fromLatin1(row.key), value);
    }
}
