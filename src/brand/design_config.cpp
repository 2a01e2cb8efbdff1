/*
 * Reads and writes the design configuration and the small records nested in it.
 * GS_DESIGN_CONFIG_FIELDS lists each field as a member, a JSON key and a kind; it is expanded
 * three times, for the key list, the reader and the writer, so the three cannot drift apart. The
 * kind selects a Codec, which holds the conversion in both directions. Fields without a value stay
 * unset and are not written. The last methods interpret single fields or swap whole preset blocks
 * in a copy.
 */
#include "brand/design_config.h"

using namespace DesignValues;

// Both ends are kept as plain text: nothing here parses them or checks that "from" comes before
// "to", and a missing end becomes an empty string.
TimeInterval TimeInterval::fromJson(const QJsonObject& object) {
    TimeInterval result;
    result.from = readText(object, QStringLiteral("from")).value_or(QString());
    result.to = readText(object, QStringLiteral("to")).value_or(QString());
    return result;
}

OrderedJson TimeInterval::toJson() const {
    return OrderedJson::object({{"from", from}, {"to", to}});
}

ButtonBarSetting ButtonBarSetting::fromJson(const QJsonObject& object) {
    ButtonBarSetting result;
    result.link = readText(object, QStringLiteral("link")).value_or(QString());
    // Labels are taken as raw JSON of whatever kind, so their shape is left to the code that uses
    // them.
    result.labels = readAny(object, QStringLiteral("labels"));
    return result;
}

OrderedJson ButtonBarSetting::toJson() const {
    OrderedJson result = OrderedJson::object({{"link", link}});
    // An unset value leaves the key out, unlike "link", which is written even when empty.
    if (labels) result.insert(QStringLiteral("labels"), writeAny(*labels));
    return result;
}

TapBarSetting TapBarSetting::fromJson(const QJsonObject& object) {
    TapBarSetting result;
    result.deeplink = readText(object, QStringLiteral("deeplink")).value_or(QString());
    result.icon = readText(object, QStringLiteral("icon")).value_or(QString());
    result.iconActive = readText(object, QStringLiteral("icon_active")).value_or(QString());
    // Read through JsonReader and not a DesignValues helper, so the rules for a missing or badly
    // typed number are those of JsonReader::integer.
    result.order = JsonReader(object).integer(QLatin1String("order"));
    return result;
}

OrderedJson TapBarSetting::toJson() const {
    return OrderedJson::object(
        {{"deeplink", deeplink}, {"icon", icon}, {"icon_active", iconActive}, {"order", order}});
}

// Missing texts become empty, and toJson then writes all five keys, so the output can hold keys
// the input did not have.
MapsConfig MapsConfig::fromJson(const QJsonObject& object) {
    MapsConfig result;
    result.mapService = readText(object, QStringLiteral("map_service")).value_or(QString());
    result.homescreenMap = readText(object, QStringLiteral("homescreen_map")).value_or(QString());
    result.mapStyle = readText(object, QStringLiteral("map_style")).value_or(QString());
    result.apiKey = readText(object, QStringLiteral("api_key")).value_or(QString());
    result.yandexWebApiKey =
        readText(object, QStringLiteral("yandex_web_api_key")).value_or(QString());
    return result;
}

OrderedJson MapsConfig::toJson() const {
    return OrderedJson::object({{"map_service", mapService},
                                {"homescreen_map", homescreenMap},
                                {"map_style", mapStyle},
                                {"api_key", apiKey},
                                {"yandex_web_api_key", yandexWebApiKey}});
}

// The members stay raw and optional: what a value means is not decided here, and an absent
// question remains distinct from one that is present.
DesignConfigQuestionnaire DesignConfigQuestionnaire::fromJson(const QJsonObject& object) {
    DesignConfigQuestionnaire result;
    result.sex = readAny(object, QStringLiteral("sex"));
    result.email = readAny(object, QStringLiteral("email"));
    result.lastName = readAny(object, QStringLiteral("last_name"));
    result.birthDate = readAny(object, QStringLiteral("birth_date"));
    result.firstName = readAny(object, QStringLiteral("first_name"));
    return result;
}

OrderedJson DesignConfigQuestionnaire::toJson() const {
    OrderedJson result = OrderedJson::object();
    // Pairs each key with a pointer to its member, so no value is copied. In the loop *value is
    // the optional and **value the JSON inside it, which may be read only after the test.
    const std::pair<const char*, const std::optional<QJsonValue>*> fields[] = {
        {"sex", &sex},
        {"email", &email},
        {"last_name", &lastName},
        {"birth_date", &birthDate},
        {"first_name", &firstName}};
    for (const auto& [key, value] : fields)
        if (*value) result.insert(QString::fromLatin1(key), writeAny(**value));
    return result;
}

QString colorThemeName(ColorTheme theme) {
    // Whatever is not dark is written as "light", so a theme added to the enum needs a branch both
    // here and in colorThemeFromName.
    return theme == ColorTheme::dark ? QStringLiteral("dark") : QStringLiteral("light");
}

// Compares exactly, including case: "dark" gives the dark theme, while "Dark" or an empty text
// gives none.
std::optional<ColorTheme> colorThemeFromName(const QString& name) {
    if (name == QLatin1String("light")) return ColorTheme::light;
    if (name == QLatin1String("dark")) return ColorTheme::dark;
    return std::nullopt;
}

namespace {

// Declared without a body on purpose of use: a field whose kind has no specialisation fails to
// compile. Each specialisation offers read(), which returns an optional, and write(), which takes
// the bare value and is called for set fields alone.
template <class Kind>
struct Codec;

template <>
struct Codec<DesignFieldKind::Text> {
    static std::optional<QString> read(const QJsonObject& object, const QString& key) {
        return readText(object, key);
    }
    static OrderedJson write(const QString& value) { return value; }
};

template <>
struct Codec<DesignFieldKind::Any> {
    static std::optional<QJsonValue> read(const QJsonObject& object, const QString& key) {
        return readAny(object, key);
    }
    static OrderedJson write(const QJsonValue& value) { return writeAny(value); }
};

template <>
struct Codec<DesignFieldKind::Color> {
    static std::optional<QRgb> read(const QJsonObject& object, const QString& key) {
        return readColor(object, key);
    }
    static OrderedJson write(QRgb value) { return colorText(value); }
};

template <>
struct Codec<DesignFieldKind::Number> {
    static std::optional<double> read(const QJsonObject& object, const QString& key) {
        return readNumber(object, key);
    }
    static OrderedJson write(double value) { return value; }
};

template <>
struct Codec<DesignFieldKind::Texts> {
    static std::optional<QStringList> read(const QJsonObject& object, const QString& key) {
        return readTexts(object, key);
    }
    static OrderedJson write(const QStringList& value) { return writeTexts(value); }
};

template <>
struct Codec<DesignFieldKind::Theme> {
    // Unknown themes read as none.
    static std::optional<ColorTheme> read(const QJsonObject& object, const QString& key) {
        const auto text = readText(object, key);
        // An unknown name does not fail; it is treated like an absent one. A theme "sepia" thus
        // reads as none, and its key is gone when the configuration is written again.
        return text ? colorThemeFromName(*text) : std::nullopt;
    }
    static OrderedJson write(ColorTheme value) { return colorThemeName(value); }
};

template <>
struct Codec<DesignFieldKind::Onboarding> {
    static std::optional<QMap<QString, QStringList>> read(const QJsonObject& object,
                                                          const QString& key) {
        const auto entries = readObject(object, key);
        // A missing object gives none and an empty one gives an empty map, so {} is written back
        // as {} and a missing key stays missing.
        if (!entries) return std::nullopt;
        QMap<QString, QStringList> result;
        // If readTexts finds no list, the entry's key is still kept, with an empty list.
        for (auto it = entries->begin(); it != entries->end(); ++it)
            result.insert(it.key(), readTexts(*entries, it.key()).value_or(QStringList()));
        return result;
    }
    static OrderedJson write(const QMap<QString, QStringList>& value) {
        OrderedJson result = OrderedJson::object();
        for (auto it = value.cbegin(); it != value.cend(); ++it)
            result.insert(it.key(), writeTexts(*it));
        return result;
    }
};

template <>
struct Codec<DesignFieldKind::Schedule> {
    static std::optional<QMap<QString, TimeInterval>> read(const QJsonObject& object,
                                                           const QString& key) {
        const auto entries = readObject(object, key);
        if (!entries) return std::nullopt;
        QMap<QString, TimeInterval> result;
        for (auto it = entries->begin(); it != entries->end(); ++it) {
            // Checked before toObject(), which would quietly turn another kind into an empty
            // object and so into an interval of empty texts. With key "hours" and a number under
            // "mon" the path is "hours.mon".
            if (!it->isObject()) fail(key + QLatin1Char('.') + it.key(), "an object");
            result.insert(it.key(), TimeInterval::fromJson(it->toObject()));
        }
        return result;
    }
    static OrderedJson write(const QMap<QString, TimeInterval>& value) {
        OrderedJson result = OrderedJson::object();
        for (auto it = value.cbegin(); it != value.cend(); ++it)
            result.insert(it.key(), it->toJson());
        return result;
    }
};

// Covers each record type that has a static fromJson and a toJson, so a new nested record needs no
// codec of its own.
template <class R>
struct Codec<DesignFieldKind::Record<R>> {
    static std::optional<R> read(const QJsonObject& object, const QString& key) {
        const auto nested = readObject(object, key);
        if (!nested) return std::nullopt;
        return R::fromJson(*nested);
    }
    static OrderedJson write(const R& value) { return value.toJson(); }
};

template <class R>
struct Codec<DesignFieldKind::RecordList<R>> {
    static std::optional<QList<R>> read(const QJsonObject& object, const QString& key) {
        const auto array = readArray(object, key);
        // None and an empty list are kept apart, so a present but empty array is written back as
        // [].
        if (!array) return std::nullopt;
        QList<R> result;
        for (qsizetype i = 0; i < array->size(); ++i) {
            // Stops at the first element that is not an object, counting from 0: the third element
            // is reported with "[2]" after the key.
            if (!array->at(i).isObject()) fail(key + QStringLiteral("[%1]").arg(i), "an object");
            result.append(R::fromJson(array->at(i).toObject()));
        }
        return result;
    }
    static OrderedJson write(const QList<R>& value) {
        OrderedJson result = OrderedJson::array();
        for (const R& record : value) result.append(record.toJson());
        return result;
    }
};

}  // namespace

const QStringList& DesignConfig::keys() {
// Each field turns into one string literal followed by a comma; the comma after the last one is
// allowed in a braced list. The keys come out in the order of the field list.
#define GS_DESIGN_CONFIG_KEY(member, key, kind) QStringLiteral(key),
    static const QStringList result = {GS_DESIGN_CONFIG_FIELDS(GS_DESIGN_CONFIG_KEY)};
#undef GS_DESIGN_CONFIG_KEY
    return result;
}

DesignConfig DesignConfig::fromJson(const QJsonObject& object) {
    DesignConfig result;
// Each field becomes one assignment from its codec's read(). The kind is placed after
// DesignFieldKind::, so the list names kinds without that prefix, and the key must be a literal
// for QStringLiteral to accept it.
#define GS_DESIGN_CONFIG_READ(member, key, kind) \
    result.member = Codec<DesignFieldKind::kind>::read(object, QStringLiteral(key));
    GS_DESIGN_CONFIG_FIELDS(GS_DESIGN_CONFIG_READ)
#undef GS_DESIGN_CONFIG_READ
    return result;
}

OrderedJson DesignConfig::toJson() const {
    OrderedJson result = OrderedJson::object();
// The test guards the dereference and also keeps unset fields out of the output. Keys of the input
// that are not in the field list were never stored, so they do not come back.
#define GS_DESIGN_CONFIG_WRITE(member, key, kind) \
    if (member) result.insert(QStringLiteral(key), Codec<DesignFieldKind::kind>::write(*member));
    GS_DESIGN_CONFIG_FIELDS(GS_DESIGN_CONFIG_WRITE)
#undef GS_DESIGN_CONFIG_WRITE
    return result;
}

// Upper case is the default: the result is false only if asBool reads false from "caps". An unset
// field is passed on as a null value, and whenever asBool gives none, the answer is true.
bool DesignConfig::isDefaultUpperCase() const {
    return asBool(caps.value_or(QJsonValue())).value_or(true);
}

// Just the exact text "rectangle" selects the rectangle; an unset field or another text,
// "Rectangle" included, gives square.
ProductImageShape DesignConfig::getProductImageShape() const {
    return productImageShape == QLatin1String("rectangle") ? ProductImageShape::rectangle
                                                           : ProductImageShape::square;
}

// None means that the present block is kept, so this method cannot clear one. A given block
// replaces the old one as a whole: values it leaves unset are not filled in from the block it
// replaces. The object itself stays unchanged.
DesignConfig DesignConfig::copyWith(std::optional<DesignConfigBasicOptional> basic,
                                    std::optional<DesignConfigClassicOptional> classic,
                                    std::optional<DesignConfigModernOptional> modern) const {
    DesignConfig result = *this;
    // The argument is the method's own copy, so its content can be moved into the result.
    if (basic) result.designConfigBasic = std::move(basic);
    if (classic) result.designConfigClassic = std::move(classic);
    if (modern) result.designConfigModern = std::move(modern);
    return result;
}
