/*
 * Stores theme colours and text styles by JSON key and lays partial sets of them over one another.
 * Each preset has a schema, and its key lists drive the reading, writing, filtering and completing
 * of a block. ColorStyles and FontStyles are smaller sets with key lists of their own; they reach
 * a block through its copyWith methods, which go through JSON so that the block's schema filters
 * them. A complete block is a partial one whose gaps were filled from defaults. The template
 * members are defined here, so the instantiations at the end must cover each preset in use.
 */
#include "brand/design_blocks.h"

#include "brand/design_presets.h"

using namespace DesignValues;

// The list is built on the first call and shared afterwards; its order is the order in which
// toJson inserts. Some keys, such as "flex_background", are in no preset schema, so they can be
// read with color() but do not survive an overlay on a block.
const QStringList& ColorStyles::keys() {
    static const QStringList result = {"plain_1",
                                       "plain_2",
                                       "basic_1",
                                       "basic_2",
                                       "basic_3",
                                       "dark_1",
                                       "dark_2",
                                       "general",
                                       "secondary",
                                       "tertiary",
                                       "superdark",
                                       "light",
                                       "hint",
                                       "error",
                                       "success",
                                       "active_order_color",
                                       "order_complite",
                                       "order_error",
                                       "bottombar_background",
                                       "bottombar_icon",
                                       "flex_background"};
    return result;
}

ColorStyles ColorStyles::fromJson(const QJsonObject& object) {
    ColorStyles result;
    // A key without a colour passes none to setColor, which stores nothing, so absent keys take no
    // room in the map.
    for (const QString& key : keys()) result.setColor(key, readColor(object, key));
    return result;
}

OrderedJson ColorStyles::toJson() const {
    OrderedJson result = OrderedJson::object();
    // Walks keys() and not the hash, because QHash has no stable order. A colour set under a key
    // outside this list is therefore kept in memory but not written.
    for (const QString& key : keys())
        if (const auto value = color(key)) result.insert(key, colorText(*value));
    return result;
}

std::optional<QRgb> ColorStyles::color(const QString& key) const {
    const auto it = _colors.constFind(key);
    return it == _colors.constEnd() ? std::nullopt : std::optional<QRgb>(*it);
}

// None removes the entry, so a stored key always has a value. The key is not checked against
// keys().
void ColorStyles::setColor(const QString& key, std::optional<QRgb> value) {
    if (value)
        _colors.insert(key, *value);
    else
        _colors.remove(key);
}

// None of these names is also a colour key, so font and colour overlays cannot overwrite each
// other in a block's JSON.
const QStringList& FontStyles::keys() {
    static const QStringList result = {"small", "small_2", "medium", "name",
                                       "basic", "big",     "title"};
    return result;
}

FontStyles FontStyles::fromJson(const QJsonObject& object) {
    FontStyles result;
    for (const QString& key : keys()) result.setStyle(key, readTextStyle(object, key));
    return result;
}

OrderedJson FontStyles::toJson() const {
    OrderedJson result = OrderedJson::object();
    // The fixed key list gives a stable output order here too, and styles set under other keys are
    // left out.
    for (const QString& key : keys())
        if (const auto value = style(key)) result.insert(key, value->toJson());
    return result;
}

std::optional<TextStyle> FontStyles::style(const QString& key) const {
    const auto it = _styles.constFind(key);
    return it == _styles.constEnd() ? std::nullopt : std::optional<TextStyle>(*it);
}

// Like ColorStyles::setColor, takes a key that keys() does not list; none erases the style.
void FontStyles::setStyle(const QString& key, std::optional<TextStyle> value) {
    if (value)
        _styles.insert(key, *value);
    else
        _styles.remove(key);
}

// All three schemas are built on the first call, whichever preset is asked for. They must stay
// static: presetPick returns a reference to one of them, and each block keeps a pointer to it for
// its whole life.
const DesignBlockSchema& designBlockSchema(DesignPreset preset) {
    static const DesignBlockSchema basic{
        DesignPreset::basic,
        {"small", "small_2", "g_small_2", "medium", "name", "basic", "big"},
        {"plain_1", "plain_2", "basic_1", "basic_2", "basic_3", "dark_1", "superdark", "light",
         "general", "general_v2", "secondary", "secondary_v2", "green", "error", "success", "hint",
         "process"}};
    static const DesignBlockSchema classic{
        DesignPreset::classic,
        {"small", "small_2", "medium", "name", "basic", "big", "title"},
        {"basic_1", "basic_2", "basic_3", "dark_1", "dark_2", "superdark", "plain_1", "general",
         "secondary", "tertiary", "hint", "error", "success", "process"}};
    static const DesignBlockSchema modern{
        DesignPreset::modern,
        {"small", "small_2", "medium", "name", "basic", "big"},
        {"basic_1", "basic_2", "basic_3", "plain_1", "general", "secondary", "tertiary", "dark_1",
         "green", "error", "success", "process", "hint"}};
    return presetPick(preset, basic, classic, modern);
}

std::optional<TextStyle> DesignBlockBase::style(const QString& key) const {
    const auto it = _styles.constFind(key);
    return it == _styles.constEnd() ? std::nullopt : std::optional<TextStyle>(*it);
}

std::optional<QRgb> DesignBlockBase::color(const QString& key) const {
    const auto it = _colors.constFind(key);
    return it == _colors.constEnd() ? std::nullopt : std::optional<QRgb>(*it);
}

void DesignBlockBase::setStyle(const QString& key, std::optional<TextStyle> value) {
    // Keeps the rule that the map holds schema keys and nothing else. For example "title" is
    // accepted by a classic block and ignored by a modern one.
    if (!_schema->styleKeys.contains(key)) return;
    if (value)
        _styles.insert(key, *value);
    else
        _styles.remove(key);
}

void DesignBlockBase::setColor(const QString& key, std::optional<QRgb> value) {
    // The same filter for colours: "dark_2" is stored by a classic block and dropped by the other
    // two.
    if (!_schema->colorKeys.contains(key)) return;
    if (value)
        _colors.insert(key, *value);
    else
        _colors.remove(key);
}

OrderedJson DesignBlockBase::toJson() const {
    OrderedJson result = OrderedJson::object();
    for (const QString& key : _schema->styleKeys)
        if (const auto value = style(key)) result.insert(key, value->toJson());
    // A complete record writes "languages" even when it has none, as an empty object, while an
    // optional one leaves the key out. The _complete test matters after setLanguages() was given
    // none.
    if (_languages || _complete) {
        OrderedJson languages = OrderedJson::object();
        const DesignLanguages all = _languages.value_or(DesignLanguages{});
        for (auto language = all.cbegin(); language != all.cend(); ++language) {
            OrderedJson styles = OrderedJson::object();
            // An entry without a style is still written, with a default OrderedJson as its value,
            // so its key is not lost.
            for (auto entry = language->cbegin(); entry != language->cend(); ++entry)
                styles.insert(entry.key(),
                              entry->has_value() ? entry->value().toJson() : OrderedJson());
            languages.insert(language.key(), std::move(styles));
        }
        result.insert(QStringLiteral("languages"), std::move(languages));
    }
    for (const QString& key : _schema->colorKeys)
        if (const auto value = color(key)) result.insert(key, colorText(*value));
    return result;
}

// Reads into the existing block. Schema keys missing from the object are cleared, because none
// reaches the setters, whereas a missing "languages" leaves the present languages as they were.
void DesignBlockBase::readFrom(const QJsonObject& object) {
    for (const QString& key : _schema->styleKeys) setStyle(key, readTextStyle(object, key));
    if (const auto languages = readObject(object, QStringLiteral("languages"))) {
        DesignLanguages all;
        for (auto language = languages->begin(); language != languages->end(); ++language) {
            const QString path = QStringLiteral("languages.") + language.key();
            if (!language->isObject()) fail(path, "an object");
            const QJsonObject entries = language->toObject();
            QMap<QString, std::optional<TextStyle>> styles;
            for (auto entry = entries.begin(); entry != entries.end(); ++entry) {
                // Null is kept as an entry without a style, which differs from the key being
                // absent. The style keys inside a language are not compared with the schema.
                if (entry->isNull()) {
                    styles.insert(entry.key(), std::nullopt);
                    continue;
                }
                // The path leads to the exact entry: a number under "small" of language "en" is
                // reported as "languages.en.small".
                if (!entry->isObject()) fail(path + QLatin1Char('.') + entry.key(), "an object");
                styles.insert(entry.key(), readTextStyle(entries, entry.key()));
            }
            all.insert(language.key(), styles);
        }
        // Assigned after the whole loop, so an entry that fails leaves the former languages
        // untouched.
        _languages = all;
    }
    for (const QString& key : _schema->colorKeys) setColor(key, readColor(object, key));
}

// Fills gaps and never replaces a value that is present. A key missing from the defaults as well
// stays missing. Absent languages become an empty map; those of the defaults are not taken over.
void DesignBlockBase::completeFrom(const DesignBlockBase& defaults) {
    for (const QString& key : _schema->styleKeys)
        if (!style(key)) setStyle(key, defaults.style(key));
    for (const QString& key : _schema->colorKeys)
        if (!color(key)) setColor(key, defaults.color(key));
    if (!_languages) _languages = DesignLanguages{};
    _complete = true;
}

namespace {
// Builds the same names as the aliases in the header: modern gives "DesignConfigModern" when
// complete and "DesignConfigModernOptional" otherwise.
QString presetTypeName(DesignPreset preset, bool complete) {
    QString name = QStringLiteral("DesignConfig");
    switch (preset) {
        case DesignPreset::basic:
            name += QStringLiteral("Basic");
            break;
        case DesignPreset::classic:
            name += QStringLiteral("Classic");
            break;
        case DesignPreset::modern:
            name += QStringLiteral("Modern");
            break;
    }
    return complete ? name : name + QStringLiteral("Optional");
}

// Writes the block, lays the overlay's keys on top and reads it back.
template <class Block>
Block overlay(const Block& block, const OrderedJson& styles) {
    QJsonObject json = block.toJson().toJsonValue().toObject();
    const QJsonObject top = styles.toJsonValue().toObject();
    // Replaces whole values: an overlay style for "small" takes the place of the block's entire
    // "small" style, with no merging of single properties. Keys the overlay does not have keep the
    // block's value.
    for (auto it = top.begin(); it != top.end(); ++it) json.insert(it.key(), it.value());
    // Reading back applies the schema, and this is the step that drops overlay keys the preset
    // does not know.
    return Block::fromJson(json);
}
}  // namespace

template <DesignPreset P>
QString DesignConfigBlockOptional<P>::typeName() const {
    return presetTypeName(P, false);
}

template <DesignPreset P>
DesignConfigBlockOptional<P> DesignConfigBlockOptional<P>::fromJson(const QJsonObject& object) {
    DesignConfigBlockOptional result;
    result.readFrom(object);
    return result;
}

template <DesignPreset P>
DesignConfigBlockOptional<P> DesignConfigBlockOptional<P>::light() {
    DesignConfigBlockOptional result;
    fillPresetBlock(result, PresetValues::light);
    return result;
}

template <DesignPreset P>
DesignConfigBlockOptional<P> DesignConfigBlockOptional<P>::dark() {
    DesignConfigBlockOptional result;
    fillPresetBlock(result, PresetValues::dark);
    return result;
}

// The result has the optional type even when called on a complete block, so it has to go through
// DesignConfigBlock::fromOptional to become complete again.
template <DesignPreset P>
DesignConfigBlockOptional<P> DesignConfigBlockOptional<P>::copyWithFontStyle(
    const std::optional<FontStyles>& fontStyles) const {
    if (!fontStyles) return *this;
    return overlay(*this, fontStyles->toJson());
}

// May be called before or after copyWithFontStyle with the same outcome, since the two overlays
// share no key.
template <DesignPreset P>
DesignConfigBlockOptional<P> DesignConfigBlockOptional<P>::copyWithColorStyle(
    const std::optional<ColorStyles>& colorStyles) const {
    if (!colorStyles) return *this;
    return overlay(*this, colorStyles->toJson());
}

template <DesignPreset P>
DesignConfigBlock<P>::DesignConfigBlock() {
    fillPresetBlock(*this, PresetValues::defaults);
    // Completing the block from itself copies no values; it is done to create the empty languages
    // map and to mark the record complete.
    this->completeFrom(*this);
}

template <DesignPreset P>
QString DesignConfigBlock<P>::typeName() const {
    return presetTypeName(P, true);
}

template <DesignPreset P>
DesignConfigBlock<P> DesignConfigBlock<P>::fromOptional(const DesignConfigBlockOptional<P>& block,
                                                        const DesignConfigBlock& defaults) {
    DesignConfigBlock result = defaults;
    // The cast assigns just the base part, which also brings over the optional block's languages
    // and its _complete flag. completeFrom must therefore come afterwards: it fills the gaps and
    // sets the flag again. A block with "small" alone keeps its own "small" and takes the other
    // values from the defaults.
    static_cast<DesignConfigBlockOptional<P>&>(result) = block;
    result.completeFrom(defaults);
    return result;
}

template <DesignPreset P>
TextStyle DesignConfigBlock<P>::textStyle(const QString& key) const {
    return this->style(key).value_or(TextStyle{});
}

template <DesignPreset P>
QRgb DesignConfigBlock<P>::colorValue(const QString& key) const {
    // The fallback serves keys outside the schema: "dark_2" on a basic block gives 0, which as a
    // QRgb is fully transparent black.
    return this->color(key).value_or(0);
}

// These match the extern template declarations in the header, which stop other source files from
// instantiating the classes themselves. A new preset needs its lines in both places.
template class DesignConfigBlockOptional<DesignPreset::basic>;
template class DesignConfigBlockOptional<DesignPreset::classic>;
template class DesignConfigBlockOptional<DesignPreset::modern>;
template class DesignConfigBlock<DesignPreset::basic>;
template class DesignConfigBlock<DesignPreset::classic>;
template class DesignConfigBlock<DesignPreset::modern>;
