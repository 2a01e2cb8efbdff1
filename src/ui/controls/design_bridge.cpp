/*
 * Gathers the active design into maps of colours, fonts, line heights, grounds and options that
 * QML reads by key. refresh() rebuilds them all whenever the design or the display scale changes,
 * lets addFallbacks() fill the missing keys, drops the cached script objects and then emits
 * changed(). The script getters convert a map at its first look-up after that and share the result
 * between views. A bridge can be built ahead by prepareForNextEngine(), and create() then hands it
 * to the engine that asks first.
 */
#include "ui/controls/design_bridge.h"

#include "brand/brand_assets_setup.h"

#include <QColor>
#include <QFontMetricsF>
#include <QSet>
#include <algorithm>
#include <utility>

#include "brand/fonts_loader.h"
#include "brand/service_display_scale.h"
#include "brand/service_tavlen_design.h"
#include "support/di/registry.h"
#include "support/events/app_events.h"
#include "support/logging/log.h"
#include "ui/controls/design_grounds.h"
#include "ui/controls/design_preset.h"
#include "ui/controls/design_watch.h"

DesignBridge::DesignBridge(QObject* parent)
    : QObject(parent),
      _watch(std::make_unique<DesignWatch>([this] { refresh(); })),
      _scale(di.get<ServiceDisplayScale>()) {
    connect(_scale.get(), &ServiceDisplayScale::changed, this, &DesignBridge::refresh);
    // Fills the maps before anyone can read them; the connections only report later changes.
    refresh();
}

// Defined here because the header only declares DesignWatch, and unique_ptr needs the full type to
// delete it.
DesignBridge::~DesignBridge() = default;

namespace {

// A bridge built ahead and not yet handed out; null otherwise.
DesignBridge* prepared = nullptr;

}  // namespace

void DesignBridge::prepareForNextEngine() {
    if (!prepared) prepared = new DesignBridge;
}

DesignBridge* DesignBridge::create(QQmlEngine*, QJSEngine*) {
    // The exchange empties the slot, so two engines never get the same bridge.
    if (DesignBridge* ready = std::exchange(prepared, nullptr)) return ready;
    return new DesignBridge;
}

QJSValue DesignBridge::scriptValue(const QVariantMap& map,
                                   std::optional<QJSValue>& converted) const {
    if (!converted) {
        QJSEngine* engine = qjsEngine(this);
        // An early look-up gives undefined and caches nothing, so a later one, with an engine
        // present, still converts the map.
        if (!engine) return {};
        converted = engine->toScriptValue(map);
    }
    // Copies of a QJSValue refer to the same script object, so a view that writes into it changes
    // what other views read.
    return *converted;
}

QFont DesignBridge::withWeight(const QFont& font, int weight) const {
    if (weight <= 0) return font;
    QFont weighted = font;
    weighted.setWeight(QFont::Weight(weight));
    return weighted;
}

QString DesignBridge::preset() const {
    return activePresetName();
}
bool DesignBridge::isBasic() const {
    // The leading :: calls the free function; without it the method would call itself without end.
    // The same holds for the other tests below and dividerSize().
    return ::isBasic();
}
bool DesignBridge::isClassic() const {
    return ::isClassic();
}
bool DesignBridge::isModern() const {
    return ::isModern();
}
bool DesignBridge::isDark() const {
    return ::isDark();
}
bool DesignBridge::isLight() const {
    return ::isLight();
}
bool DesignBridge::upperCase() const {
    return currentDesignConfig().isDefaultUpperCase();
}
qreal DesignBridge::dividerSize() const {
    return ::dividerSize();
}

QFont DesignBridge::fontFor(const TextStyle& style, double fontScale) {
    QFont font;
    QStringList configured;
    if (style.family) configured << *style.family;
    configured << style.fallbacks;
    // The brand's files under their fonts' own names, then the shipped fallback and emoji.
    const QStringList families = designFontFamilies(configured);
    // first() needs a list that isn't empty, so designFontFamilies() must return at least one
    // family.
    font.setFamily(families.first());
    font.setFamilies(families);
    const double size = style.size.value_or(14.0) * fontScale;
    // Rounded to whole pixels: 14 at a factor of 1.25 is 17.5 and becomes 18. QFont refuses a
    // pixel size of 0 or less, hence the minimum.
    font.setPixelSize(std::max(1, qRound(size)));
    // A file of the brand is one face ("Brand-Bold.ttf"): without a weight of its own the
    // style draws in that face's, not in a sibling file of the same font.
    const std::optional<BrandFontFace> face =
        style.family ? registeredBrandFont(*style.family) : std::nullopt;
    // The style's own "wght" wins over the face's weight. Both are held to 100..900, and with
    // neither the font keeps QFont's default weight.
    if (const auto weight = style.variation(QStringLiteral("wght")))
        font.setWeight(static_cast<QFont::Weight>(qRound(std::clamp(*weight, 100.0, 900.0))));
    else if (face)
        font.setWeight(static_cast<QFont::Weight>(std::clamp(face->weight, 100, 900)));
    if (face) font.setStyle(face->style);
    // Only the size follows the display; the spacing stays as designed.
    if (style.letterSpacing) font.setLetterSpacing(QFont::AbsoluteSpacing, *style.letterSpacing);
    return font;
}

qreal DesignBridge::lineHeightFor(const TextStyle& style, const QFont& font) {
    // A designed height is a multiple of the font size, not of the font's own line height.
    if (style.height) return *style.height * font.pixelSize();
    return QFontMetricsF(font).height();
}

// Every key some preset knows, and the empty key views ask with while their model is not
// set yet, has a defined value: a key the active preset lacks is logged once and draws
// with the preset's text colour and "small" style.
void DesignBridge::addFallbacks(const ActiveDesignValues& values, double fontScale) {
    // Black and a default TextStyle remain if the preset lacks "basic_3" or "small" itself.
    QColor textColor = Qt::black;
    TextStyle textStyle;
    for (const auto& [key, argb] : values.colors)
        if (key == QLatin1String("basic_3")) textColor = QColor::fromRgba(argb);
    for (const auto& [key, style] : values.textStyles)
        if (key == QLatin1String("small")) textStyle = style;
    const QFont font = fontFor(textStyle, fontScale);
    const qreal lineHeight = lineHeightFor(textStyle, font);
    // Static, so it outlives each refresh and is shared by all bridges. The preset name is part of
    // the entry: the same key missing in another preset is logged too.
    static QSet<QString> reported;
    const auto report = [&](const QString& key) {
        if (key.isEmpty() || reported.contains(preset() + key)) return;
        reported.insert(preset() + key);
        logE(QStringLiteral("Design key [%1] is missing in preset [%2]").arg(key, preset()));
    };
    QStringList colorKeys{QString()};
    QStringList styleKeys{QString()};
    for (const DesignPreset each :
         {DesignPreset::basic, DesignPreset::classic, DesignPreset::modern}) {
        colorKeys << designBlockSchema(each).colorKeys;
        styleKeys << designBlockSchema(each).styleKeys;
    }
    for (const QString& key : colorKeys) {
        // Keeps what the design set, and passes over a key that an earlier preset's list already
        // filled in.
        if (_colors.contains(key)) continue;
        if (!key.isEmpty()) report(key);
        _colors.insert(key, key.isEmpty() ? QColor(Qt::transparent) : textColor);
    }
    for (const QString& key : styleKeys) {
        // Fonts and line heights are inserted in pairs, so checking one map is enough.
        if (_fonts.contains(key)) continue;
        if (!key.isEmpty()) report(key);
        _fonts.insert(key, font);
        _lineHeights.insert(key, lineHeight);
    }
}

void DesignBridge::refresh() {
    const double fontScale = _scale->f();
    const ActiveDesignValues values = activeDesignValues();
    // Cleared first, or keys of the previous design would linger and hide that the new one lacks
    // them.
    _colors.clear();
    // fromRgba() keeps the alpha; the QColor constructor that takes a QRgb would make the colour
    // opaque.
    for (const auto& [key, argb] : values.colors) _colors.insert(key, QColor::fromRgba(argb));
    _fonts.clear();
    _lineHeights.clear();
    for (const auto& [key, style] : values.textStyles) {
        const QFont font = fontFor(style, fontScale);
        _fonts.insert(key, font);
        _lineHeights.insert(key, lineHeightFor(style, font));
    }
    // Runs before the grounds are read, so a ground whose colour key was filled in as a fallback
    // gets that colour.
    addFallbacks(values, fontScale);
    const DesignPreset active = designPresetFromName(preset());
    _grounds = {{QStringLiteral("page"), _colors.value(DesignGrounds::page(active))},
                {QStringLiteral("panel"), _colors.value(DesignGrounds::panel(active))},
                {QStringLiteral("card"), _colors.value(DesignGrounds::card(active))},
                {QStringLiteral("titleBar"), _colors.value(DesignGrounds::titleBar(active))}};
    const DesignConfig& config = currentDesignConfig();
    // Only options the configuration sets get a key; a view reads undefined for the others and can
    // tell them from a set value.
    _options.clear();
    if (config.buttonBorderRadius)
        _options.insert(QStringLiteral("button_border_radius"), *config.buttonBorderRadius);
    if (config.roundedCard) _options.insert(QStringLiteral("rounded_card"), *config.roundedCard);
    // Points at the optionals inside config, so the table must not outlive this call. Below, the
    // first * reaches the optional and the second its colour.
    const std::pair<const char*, const std::optional<QRgb>*> colorOptions[] = {
        {"button_primary_text_color", &config.buttonPrimaryTextColor},
        {"button_secondary_text_color", &config.buttonSecondaryTextColor},
        {"banner_label_text_color", &config.bannerLabelTextColor},
        {"preloader_tone", &config.preloaderTone},
        {"product_list_price_text_color", &config.productListPriceTextColor}};
    for (const auto& [key, value] : colorOptions)
        if (*value) _options.insert(QString::fromLatin1(key), QColor::fromRgba(**value));
    // Must come after the maps are complete and before changed(): views read again on that signal
    // and would otherwise get the old script objects.
    for (auto* converted :
         {&_scriptColors, &_scriptFonts, &_scriptLineHeights, &_scriptOptions, &_scriptGrounds})
        converted->reset();
    emit changed();
}
