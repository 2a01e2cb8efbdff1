/*
 * Holds a brand's design settings as typed, optional values and declares how they go to and from
 * JSON. One macro table lists each setting with its JSON key and a kind, and expanding it inside
 * the class turns a row into an optional member whose type comes from that kind. The small record
 * classes are the nested objects that some rows hold, singly, in a list or in a map. The preset
 * tests and getters work on those same members, so they reflect the values last read or assigned.
 */
#pragma once

#include <QMap>

#include "brand/design_blocks.h"

enum class ColorTheme { light, dark };
enum class ProductImageShape { rectangle, square };

// Both ends stay as text. Neither is optional, so a missing end can't be told from an empty one
// once the object exists.
class TimeInterval : public JsonSerializableModel {
public:
    GS_JSON_MODEL(TimeInterval)
    QString from;
    QString to;
    static TimeInterval fromJson(const QJsonObject& object);
    OrderedJson toJson() const override;
};

class ButtonBarSetting : public JsonSerializableModel {
public:
    GS_JSON_MODEL(ButtonBarSetting)
    QString link;
    // Holds JSON of whatever shape was given. An unset optional means there is no value, which is
    // not the same as holding a JSON null.
    std::optional<QJsonValue> labels;
    static ButtonBarSetting fromJson(const QJsonObject& object);
    OrderedJson toJson() const override;
};

class TapBarSetting : public JsonSerializableModel {
public:
    GS_JSON_MODEL(TapBarSetting)
    QString deeplink;
    QString icon;
    QString iconActive;
    // Needs the initialiser: a plain integer member is otherwise indeterminate in a default-built
    // object, while the QString members start out empty.
    qint64 order = 0;
    static TapBarSetting fromJson(const QJsonObject& object);
    OrderedJson toJson() const override;
};

// DesignConfig has its own homescreenMap and mapStyle beside its maps record. They are separate
// members, so assigning one here leaves the other as it was.
class MapsConfig : public JsonSerializableModel {
public:
    GS_JSON_MODEL(MapsConfig)
    QString mapService;
    QString homescreenMap;
    QString mapStyle;
    QString apiKey;
    QString yandexWebApiKey;
    static MapsConfig fromJson(const QJsonObject& object);
    OrderedJson toJson() const override;
};

// Each answer setting is kept as raw JSON, so this type does not fix whether it is a flag, a text
// or an object. Code that uses one has to check its JSON type first.
class DesignConfigQuestionnaire : public JsonSerializableModel {
public:
    GS_JSON_MODEL(DesignConfigQuestionnaire)
    std::optional<QJsonValue> sex;
    std::optional<QJsonValue> email;
    std::optional<QJsonValue> lastName;
    std::optional<QJsonValue> birthDate;
    std::optional<QJsonValue> firstName;
    static DesignConfigQuestionnaire fromJson(const QJsonObject& object);
    OrderedJson toJson() const override;
};

// How each kind of field of DesignConfig is read and written.
namespace DesignFieldKind {
// The kinds are tags that carry a nested Type and no data. Type is the bare value; the optional
// around it is added where the members are declared, so a kind must not add its own.
struct Text {
    using Type = QString;
};
// Suits settings whose JSON type is not fixed. The value is not converted, so the user of the
// member has to test what it holds.
struct Any {
    using Type = QJsonValue;
};
// QRgb is an unsigned 32-bit number laid out as 0xAARRGGBB, so the alpha byte counts: 0xFF000000
// is opaque black, while 0 is fully transparent.
struct Color {
    using Type = QRgb;
};
struct Number {
    using Type = double;
};
// A list that is present but empty differs from an unset member, and the optional around the list
// keeps the two apart.
struct Texts {
    using Type = QStringList;
};
struct Theme {
    using Type = ColorTheme;
};
// QMap walks its entries sorted by key, so the order in which they were inserted is not kept. The
// struct also hides the comma in the map type: written straight into a table row, the preprocessor
// would split it into two macro arguments.
struct Onboarding {
    using Type = QMap<QString, QStringList>;
};
// Wrapped in a struct for the same reason as Onboarding, because its map type contains a comma
// too.
struct Schedule {
    using Type = QMap<QString, TimeInterval>;
};
// R must be a complete type by the time DesignConfig is defined, since the optional stores it in
// place. A forward declaration is not enough. With a single template argument, a row such as
// Record<MapsConfig> has no comma and passes through the macro whole.
template <class R>
struct Record {
    using Type = R;
};
// Keeps the records in list order and allows duplicates; nothing here indexes them by a key.
template <class R>
struct RecordList {
    using Type = QList<R>;
};
}  // namespace DesignFieldKind

// clang-format off
// Member, JSON key and kind of the 81 fields, in writing order.
#define GS_DESIGN_CONFIG_FIELDS(X) \
    X(activeOrder, "active_order", Text) \
    X(alarmEfood, "alarm_efood", Text) \
    X(androidNotificationIcon, "android_notification_icon", Text) \
    X(appMetricaAppId, "app_metrica_app_id", Text) \
    X(appMetricaKey, "app_metrica_key", Text) \
    X(appleTracking, "apple_tracking", Any) \
    X(avatarPlaceholderFemale, "avatar_placeholder_female", Text) \
    X(avatarPlaceholderMale, "avatar_placeholder_male", Text) \
    X(avatarPlaceholderNeutral, "avatar_placeholder_neutral", Text) \
    X(backgroundDish, "background_dish", Text) \
    X(backgroundImage, "background_image", Text) \
    X(bannerLabelTextColor, "banner_label_text_color", Color) \
    X(brandCoverPlaceholder, "brand_cover_placeholder", Text) \
    X(buttonBarSettings, "button_bar_settings", RecordList<ButtonBarSetting>) \
    X(buttonBorderRadius, "button_border_radius", Number) \
    X(buttonPrimaryTextColor, "button_primary_text_color", Color) \
    X(buttonSecondaryTextColor, "button_secondary_text_color", Color) \
    X(caps, "caps", Any) \
    X(catalogCartButtonEnabled, "catalog_cart_button_enabled", Any) \
    X(categorySchedule, "category_schedule", Schedule) \
    X(clickHouseUserName, "click_house_user_name", Text) \
    X(clickHousePassword, "click_house_password", Text) \
    X(codeType, "code_type", Text) \
    X(collapseModifierList, "collapse_modifier_list", Any) \
    X(colorStyles, "color_styles", Record<ColorStyles>) \
    X(colorTheme, "color_theme", Theme) \
    X(confirmationLoyaltyStatus, "confirmation_loyalty_status", Any) \
    X(designConfigBasic, "design_config_basic", Record<DesignConfigBasicOptional>) \
    X(designConfigClassic, "design_config_classic", Record<DesignConfigClassicOptional>) \
    X(designConfigModern, "design_config_modern", Record<DesignConfigModernOptional>) \
    X(dishPlaceholder, "dish_placeholder", Text) \
    X(displayMode, "display_mode", Text) \
    X(emailVisibility, "email_visibility", Any) \
    X(favoriteIconActive, "favorite_icon_active", Text) \
    X(favoriteIconDisable, "favorite_icon_disable", Text) \
    X(fontStyles, "font_styles", Record<FontStyles>) \
    X(headerLogo, "header_logo", Text) \
    X(heartIconColor, "heart_icon_color", Color) \
    X(hideAddButtonInProductCard, "hide_add_button_in_product_card", Any) \
    X(highlightChanges, "highlight_changes", Any) \
    X(homescreenMap, "homescreen_map", Text) \
    X(ipadIos, "ipad_ios", Text) \
    X(itcTeamId, "itc_team_id", Text) \
    X(level1, "level_1", Color) \
    X(level2, "level_2", Color) \
    X(level3, "level_3", Color) \
    X(level4, "level_4", Color) \
    X(loyaltySystem, "loyalty_system", Text) \
    X(nearestTime, "nearest_time", Any) \
    X(mapStyle, "map_style", Text) \
    X(maps, "maps", Record<MapsConfig>) \
    X(menuPriceProductOnly, "menu_price_product_only", Any) \
    X(multibrandStartScreen, "multibrand_start_screen", Text) \
    X(mychoice, "mychoice", Any) \
    X(onboarding, "onboarding", Onboarding) \
    X(preloaderFile, "preloader_file", Text) \
    X(preloaderTone, "preloader_tone", Color) \
    X(preset, "preset", Text) \
    X(productCardBorders, "product_card_borders", Text) \
    X(productImageShape, "product_image_shape", Text) \
    X(productListPriceTextColor, "product_list_price_text_color", Color) \
    X(promotionBannerPlaceholder, "promotion_banner_placeholder", Text) \
    X(questionnaire, "questionnaire", Record<DesignConfigQuestionnaire>) \
    X(restaurantForDeliveryShow, "restaurant_for_delivery_show", Any) \
    X(roundedCard, "rounded_card", Number) \
    X(roundedCardMargin, "rounded_card_margin", Number) \
    X(serviceProducts, "service_products", Texts) \
    X(spentPointsType, "spent_points_type", Text) \
    X(spicesDishImage, "spices_dish_image", Text) \
    X(splashScreenBackground, "splash_screen_background", Text) \
    X(splashScreenBackgroundVideo, "splash_screen_background_video", Text) \
    X(splashScreenLogo, "splash_screen_logo", Text) \
    X(splashScreenPreloader, "splash_screen_preloader", Any) \
    X(splashScreenSurfaceColor, "splash_screen_surface_color", Text) \
    X(stampsDoneIcon, "stamps_done_icon", Text) \
    X(stopList, "stop-list", Text) \
    X(tapbarSettings, "tapbar_settings", RecordList<TapBarSetting>) \
    X(tabActiveTextColor, "tab_active_text_color", Color) \
    X(tabBarIconActiveColor, "tab_bar_icon_active_color", Color) \
    X(teamId, "team_id", Text) \
    X(timeChangingControl, "time_changing_control", Text)
// clang-format on

// The brand's design description. Every field is optional; absent fields are not written.
class DesignConfig : public JsonSerializableModel {
public:
    GS_JSON_MODEL(DesignConfig)

#define GS_DESIGN_CONFIG_MEMBER(member, key, kind) \
    std::optional<DesignFieldKind::kind::Type> member;
    GS_DESIGN_CONFIG_FIELDS(GS_DESIGN_CONFIG_MEMBER)
#undef GS_DESIGN_CONFIG_MEMBER

    static const QStringList& keys();  // the 81 keys in writing order

    // Throws JsonReadError on a value that breaks the reading rules.
    static DesignConfig fromJson(const QJsonObject& object);
    OrderedJson toJson() const override;
    // QJsonObject keeps its keys sorted, so the writing order of toJson is lost here. Use toJson
    // directly when the order of the output matters.
    QJsonObject toJsonObject() const {
        return toJson().toJsonValue().toObject();
    }

    // An unset preset equals no text, so all three preset tests are false then, as they are for an
    // unknown name. The match is case-sensitive: "Basic" is not "basic". Callers therefore can't
    // conclude from two false answers that the third is true.
    bool isBasic() const {
        return preset == QLatin1String("basic");
    }
    bool isClassic() const {
        return preset == QLatin1String("classic");
    }
    bool isModern() const {
        return preset == QLatin1String("modern");
    }
    bool isDefaultUpperCase() const;
    // The productImageShape member holds text, while this gives the enum. The return type has no
    // empty state, so a caller can't see from the result whether the setting was present.
    ProductImageShape getProductImageShape() const;
    // Returns a reference into this object, which is valid only as long as the config lives. Copy
    // the value when the config is a temporary, such as the result of copyWith.
    const std::optional<QString>& getPreloaderFile() const {
        return preloaderFile;
    }

    // Replaces the preset blocks that are given.
    DesignConfig copyWith(std::optional<DesignConfigBasicOptional> basic,
                          std::optional<DesignConfigClassicOptional> classic,
                          std::optional<DesignConfigModernOptional> modern) const;
};

QString colorThemeName(ColorTheme theme);
// The result is optional because a text need not name a theme, so test it before use.
std::optional<ColorTheme> colorThemeFromName(const QString& name);
