#pragma once

#include <QHash>
#include <QMap>

#include "backend/json/json_serializable_model.h"
#include "brand/design_values.h"

enum class DesignPreset { basic, classic, modern };

// One value per preset, in the order basic / classic / modern.
template <class T>
const T& presetPick(DesignPreset preset, const T& basic, const T& classic, const T& modern) {
    switch (preset) {
        case DesignPreset::classic:
            return classic;
        case DesignPreset::modern:
            return modern;
        case DesignPreset::basic:
            break;
    }
    return basic;
}

// Language code -> text style key -> style (a null style is kept as none).
using DesignLanguages = QMap<QString, QMap<QString, std::optional<TextStyle>>>;

// "color_styles": 21 optional colours, overlaid on the active preset block.
class ColorStyles : public JsonSerializableModel {
public:
    GS_JSON_MODEL(ColorStyles)
    static const QStringList& keys();
    static ColorStyles fromJson(const QJsonObject& object);
    OrderedJson toJson() const override;
    std::optional<QRgb> color(const QString& key) const;
    void setColor(const QString& key, std::optional<QRgb> value);

private:
    QHash<QString, QRgb> _colors;
};

// "font_styles": 7 optional text styles, overlaid on the active preset block.
class FontStyles : public JsonSerializableModel {
public:
    GS_JSON_MODEL(FontStyles)
    static const QStringList& keys();
    static FontStyles fromJson(const QJsonObject& object);
    OrderedJson toJson() const override;
    std::optional<TextStyle> style(const QString& key) const;
    void setStyle(const QString& key, std::optional<TextStyle> value);

private:
    QHash<QString, TextStyle> _styles;
};

// The keys one preset block knows, in writing order.
struct DesignBlockSchema {
    DesignPreset preset;
    QStringList styleKeys;
    QStringList colorKeys;
};
const DesignBlockSchema& designBlockSchema(DesignPreset preset);

// Values shared by the optional and the complete records of a preset block.
class DesignBlockBase : public JsonSerializableModel {
public:
    const DesignBlockSchema& schema() const { return *_schema; }
    DesignPreset preset() const { return _schema->preset; }

    std::optional<TextStyle> style(const QString& key) const;
    std::optional<QRgb> color(const QString& key) const;
    const std::optional<DesignLanguages>& languages() const { return _languages; }

    // Keys outside the schema are ignored.
    void setStyle(const QString& key, std::optional<TextStyle> value);
    void setColor(const QString& key, std::optional<QRgb> value);
    void setLanguages(std::optional<DesignLanguages> value) { _languages = std::move(value); }

    // Present values only; a complete record has them all.
    OrderedJson toJson() const override;

protected:
    explicit DesignBlockBase(DesignPreset preset) : _schema(&designBlockSchema(preset)) {}
    void readFrom(const QJsonObject& object);
    void completeFrom(const DesignBlockBase& defaults);
    bool _complete = false;

private:
    const DesignBlockSchema* _schema;
    QHash<QString, TextStyle> _styles;
    QHash<QString, QRgb> _colors;
    std::optional<DesignLanguages> _languages;
};

// A preset block in which every value is optional.
template <DesignPreset P>
class DesignConfigBlockOptional : public DesignBlockBase {
public:
    DesignConfigBlockOptional() : DesignBlockBase(P) {}
    QString typeName() const override;

    static DesignConfigBlockOptional fromJson(const QJsonObject& object);
    // Fixed theme blocks: every style and colour, no "languages".
    static DesignConfigBlockOptional light();
    static DesignConfigBlockOptional dark();

    // Overlays through JSON: keys this block does not know are dropped.
    DesignConfigBlockOptional copyWithFontStyle(const std::optional<FontStyles>& fontStyles) const;
    DesignConfigBlockOptional copyWithColorStyle(
        const std::optional<ColorStyles>& colorStyles) const;
};

// A preset block with every value present; the default constructor gives the
// preset defaults.
template <DesignPreset P>
class DesignConfigBlock : public DesignConfigBlockOptional<P> {
public:
    DesignConfigBlock();
    QString typeName() const override;

    static DesignConfigBlock fromOptional(const DesignConfigBlockOptional<P>& block,
                                          const DesignConfigBlock& defaults = DesignConfigBlock());

    // Present by construction.
    TextStyle textStyle(const QString& key) const;
    QRgb colorValue(const QString& key) const;
};

using DesignConfigBasicOptional = DesignConfigBlockOptional<DesignPreset::basic>;
using DesignConfigClassicOptional = DesignConfigBlockOptional<DesignPreset::classic>;
using DesignConfigModernOptional = DesignConfigBlockOptional<DesignPreset::modern>;
using DesignConfigBasic = DesignConfigBlock<DesignPreset::basic>;
using DesignConfigClassic = DesignConfigBlock<DesignPreset::classic>;
using DesignConfigModern = DesignConfigBlock<DesignPreset::modern>;

extern template class DesignConfigBlockOptional<DesignPreset::basic>;
extern template class DesignConfigBlockOptional<DesignPreset::classic>;
extern template class DesignConfigBlockOptional<DesignPreset::modern>;
extern template class DesignConfigBlock<DesignPreset::basic>;
extern template class DesignConfigBlock<DesignPreset::classic>;
extern template class DesignConfigBlock<DesignPreset::modern>;
