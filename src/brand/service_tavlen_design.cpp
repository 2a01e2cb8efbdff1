/*
 * Works out the effective design by merging JSON sources in order of priority, applying the
 * overrides of the current language, and filling the gaps from a light or dark theme.
 * onBuildConfigUpdate runs that computation, stores the result under a new revision and calls the
 * listeners; the setters for colour and preset go through it and then post an event. The free
 * functions at the end read the registered service's result, or the built-in default when there is
 * none.
 */
#include "brand/service_tavlen_design.h"

#include <atomic>

#include <QJsonDocument>
#include <QLocale>

#include "brand/service_display_scale.h"
#include "brand/service_tavlen_build_config.h"
#include "support/config.h"
#include "support/di/registry.h"
#include "support/events/app_events.h"
#include "support/logging/log.h"
#include "support/secret_mask.h"
#include "support/storage/tools_storage.h"

namespace {

// The merged design is searched for language overrides under these keys only; a block not listed
// here would keep its "languages" entry unapplied.
const QStringList blockKeys = {QStringLiteral("design_config_basic"),
                               QStringLiteral("design_config_classic"),
                               QStringLiteral("design_config_modern")};

// Used for log lines. QJsonDocument takes only an object or an array at the top, so scalars are
// written by hand; strings come out without quotes.
QString jsonText(const QJsonValue& value) {
    if (value.isUndefined() || value.isNull()) return QStringLiteral("null");
    if (value.isObject())
        return QString::fromUtf8(QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact));
    if (value.isArray())
        return QString::fromUtf8(QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact));
    if (value.isString()) return value.toString();
    if (value.isBool()) return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    return QString::number(value.toDouble(), 'g', QLocale::FloatingPointShortest);
}

// An absent block becomes an empty object, which lets the theme supply everything in themed(). The
// overloads let that template pick the conversion by the stored type.
QJsonObject blockJson(const std::optional<DesignConfigBasicOptional>& block) {
    return block ? block->toJson().toJsonValue().toObject() : QJsonObject();
}
QJsonObject blockJson(const std::optional<DesignConfigClassicOptional>& block) {
    return block ? block->toJson().toJsonValue().toObject() : QJsonObject();
}
QJsonObject blockJson(const std::optional<DesignConfigModernOptional>& block) {
    return block ? block->toJson().toJsonValue().toObject() : QJsonObject();
}

// The configuration's block with every value it lacks taken from the theme block,
// then completed from the preset defaults.
template <DesignPreset P, class Stored>
DesignConfigBlock<P> themed(const Stored& stored, const DesignConfigBlockOptional<P>& theme) {
    // The stored block comes first and therefore wins: stored {a: 1} over theme {a: 2, b: 3} gives
    // {a: 1, b: 3}.
    const QJsonObject merged = ServiceTavlenDesign::_mergeMaps(
        {blockJson(stored), theme.toJson().toJsonValue().toObject()});
    return DesignConfigBlock<P>::fromOptional(DesignConfigBlockOptional<P>::fromJson(merged));
}

}  // namespace

const DesignConfig& ServiceTavlenDesign::defaultDesignConfig() {
    // Built once on the first call and kept for the life of the program, so the returned reference
    // stays valid.
    static const DesignConfig config = [] {
        DesignConfig result;
        result.preset = QStringLiteral("basic");
        result.designConfigBasic = DesignConfigBasicOptional();
        result.designConfigClassic = DesignConfigClassicOptional();
        result.designConfigModern = DesignConfigModernOptional();
        return result;
    }();
    return config;
}

// The first source holding a key wins, and its value is taken whole: {a: {x: 1}} before {a: {y:
// 2}, b: 3} gives {a: {x: 1}, b: 3}, without y. A key holding null counts as present too.
QJsonObject ServiceTavlenDesign::_mergeMaps(const QList<QJsonObject>& list) {
    QJsonObject result;
    for (const QJsonObject& source : list)
        for (auto it = source.begin(); it != source.end(); ++it)
            if (!result.contains(it.key())) result.insert(it.key(), it.value());
    return result;
}

DesignConfig ServiceTavlenDesign::createDesignConfig(const std::optional<DesignConfig>& config) {
    logI(QStringLiteral("вызван"));
    QJsonObject overrides;
    // Inserted only when set, because even a null value would occupy the key in _mergeMaps and
    // hide the lower sources.
    if (colorTheme) overrides.insert(QStringLiteral("color_theme"), *colorTheme);
    if (preset) overrides.insert(QStringLiteral("preset"), *preset);
    const QJsonObject defaults = defaultDesignConfig().toJsonObject();

    QList<QJsonObject> sources;
    const bool useDefault =
        di.isRegistered<ServiceTavlenDebug>() && di.get<ServiceTavlenDebug>()->isUseDefaultConfig();
    // The switch leaves out all brand sources, but the run-time overrides still apply on top of
    // the defaults.
    if (useDefault) {
        sources = {overrides, defaults};
    } else {
        QJsonObject brandDesign;
        if (di.isRegistered<ServiceTavlenBuildConfig>()) {
            const auto service = di.get<ServiceTavlenBuildConfig>();
            if (service->hasBuildConfig())
                brandDesign = service->getBuildConfig().generalConfig.config.toJsonObject();
        }
        // The order is the priority: run-time overrides, the config passed in, the localisation,
        // the general configuration, then the defaults. A preset "modern" in the passed config
        // thus beats "classic" in the general one, and both yield to an override.
        sources = {overrides,
                   QJsonObject(),
                   config ? config->toJsonObject() : QJsonObject(),
                   ServiceTavlenBaseUrl::getLocalization().config.toJsonObject(),
                   brandDesign,
                   defaults};
    }
    QJsonObject merged = _mergeMaps(sources);

    const QString languageCode =
        di.isRegistered<Config>() ? di.get<Config>()->languageCode() : QStringLiteral("ru");
    logI(QStringLiteral("languageCode[") + languageCode + QLatin1Char(']'));
    for (const QString& blockKey : blockKeys) {
        const QJsonValue blockValue = merged.value(blockKey);
        QJsonObject block = blockValue.toObject();
        const QJsonObject languages = block.value(QLatin1String("languages")).toObject();
        const QJsonValue entryValue = languages.value(languageCode);
        // A missing or null entry means no overrides for this language. A string, number, bool or
        // array is reported under its path, for example design_config_basic.languages.ru.
        if (!entryValue.isUndefined() && !entryValue.isNull() && !entryValue.isObject())
            DesignValues::fail(blockKey + QStringLiteral(".languages.") + languageCode,
                               "an object");
        const QJsonObject entry = entryValue.toObject();
        logI(QStringLiteral("overrides[") + jsonText(entry) + QLatin1Char(']'));
        // Each override replaces the whole value of its key or adds the key if the block lacks it.
        // The loop walks the separate entry object, so inserting into the block does not disturb
        // the iterator.
        for (auto it = entry.begin(); it != entry.end(); ++it) {
            logI(QStringLiteral("Замена key[") + it.key() + QStringLiteral("]     [") +
                 jsonText(block.value(it.key())) + QStringLiteral("] -> [") + jsonText(it.value()) +
                 QLatin1Char(']'));
            block.insert(it.key(), it.value());
        }
        // toObject() returned a copy, so the changed block has to be written back. A value that is
        // not an object is left for DesignConfig::fromJson to deal with.
        if (blockValue.isObject()) merged.insert(blockKey, block);
    }

    // The theme comes after the language overrides, so it only fills values that neither the
    // merged sources nor the language supplied.
    DesignConfig result = applyColorTheme(DesignConfig::fromJson(merged));
    // Only the block of the active preset receives the shared font and colour styles, and only
    // once the theme has completed it.
    if (result.isBasic() && result.designConfigBasic) {
        result.designConfigBasic = result.designConfigBasic->copyWithFontStyle(result.fontStyles)
                                       .copyWithColorStyle(result.colorStyles);
    } else if (result.isClassic() && result.designConfigClassic) {
        result.designConfigClassic =
            result.designConfigClassic->copyWithFontStyle(result.fontStyles)
                .copyWithColorStyle(result.colorStyles);
    } else if (result.isModern() && result.designConfigModern) {
        result.designConfigModern = result.designConfigModern->copyWithFontStyle(result.fontStyles)
                                        .copyWithColorStyle(result.colorStyles);
    }
    result = result.copyWith(result.designConfigBasic, result.designConfigClassic,
                             result.designConfigModern);
    logI(QStringLiteral("результат ") + SecretMask::maskText(result.jsonText()));
    return result;
}

// Completes all three blocks, whichever preset is active. With no colour theme set, light and dark
// are both false, so the conditions are written to give basic and modern the light theme and
// classic the dark one. getColorTheme() uses the same defaults; change them together.
DesignConfig ServiceTavlenDesign::applyColorTheme(const DesignConfig& config) {
    const auto theme = config.colorTheme;
    const bool light = theme == ColorTheme::light;
    const bool dark = theme == ColorTheme::dark;
    const auto basic = themed<DesignPreset::basic>(
        config.designConfigBasic,
        dark ? DesignConfigBasicOptional::dark() : DesignConfigBasicOptional::light());
    const auto classic = themed<DesignPreset::classic>(
        config.designConfigClassic,
        light ? DesignConfigClassicOptional::light() : DesignConfigClassicOptional::dark());
    const auto modern = themed<DesignPreset::modern>(
        config.designConfigModern,
        dark ? DesignConfigModernOptional::dark() : DesignConfigModernOptional::light());
    return config.copyWith(basic, classic, modern);
}

void ServiceTavlenDesign::onBuildConfigUpdate() {
    logI(QStringLiteral("вызван"));
    const Localization localization = ServiceTavlenBaseUrl::getLocalization();
    std::optional<DesignConfig> brandConfig;
    // A brand's own design counts only when there is exactly one brand; with none or several, no
    // config is passed on.
    if (localization.brands.size() == 1) brandConfig = localization.brands.first().config;
    // If this throws, the assignment never happens: the old design and revision stay and no
    // listener is called.
    designConfig = createDesignConfig(brandConfig);
    // Raised before the listeners run, so anything they read that is cached by revision is seen as
    // outdated.
    _revision = nextRevision();
    logI(QStringLiteral("результат ") + SecretMask::maskText(designConfig.jsonText()));
    // Listeners may add or remove entries while the copy is being walked.
    const auto listeners = _listeners;
    for (const auto& [id, listener] : listeners) listener();
}

int ServiceTavlenDesign::addDesignListener(std::function<void()> listener) {
    // Ids are not reused after a removal, so a stale id cannot remove someone else's listener.
    const int id = _nextListenerId++;
    _listeners.emplace(id, std::move(listener));
    return id;
}

void ServiceTavlenDesign::removeDesignListener(int id) {
    _listeners.erase(id);
}

// An empty optional lifts the override and lets the configured theme through again.
void ServiceTavlenDesign::setDesignConfigColor(std::optional<QString> theme) {
    colorTheme = std::move(theme);
    onBuildConfigUpdate();
    // Posted after the recomputation, so handlers of the event read the new design.
    if (di.isRegistered<ToolsEventBus>()) di.get<ToolsEventBus>()->post(EventDesignUpdate{});
}

// Works like setDesignConfigColor, for the preset: an empty optional returns to the configured
// one.
void ServiceTavlenDesign::setDesignConfigType(std::optional<QString> newPreset) {
    preset = std::move(newPreset);
    onBuildConfigUpdate();
    if (di.isRegistered<ToolsEventBus>()) di.get<ToolsEventBus>()->post(EventDesignUpdate{});
}

// The counter is shared by all instances, so a service registered in place of another does not
// repeat its revisions. The first number handed out is 1.
quint64 ServiceTavlenDesign::nextRevision() {
    // 0 stands for the built-in default design.
    static std::atomic<quint64> last{0};
    return ++last;
}

quint64 currentDesignRevision() {
    return di.isRegistered<ServiceTavlenDesign>() ? di.get<ServiceTavlenDesign>()->revision() : 0;
}

// The reference leads to the live member of the registered service: its content changes with the
// next recomputation, and it must not outlive that service.
const DesignConfig& currentDesignConfig() {
    if (!di.isRegistered<ServiceTavlenDesign>()) return ServiceTavlenDesign::defaultDesignConfig();
    return di.get<ServiceTavlenDesign>()->designConfig;
}

TextStyle scaledTextStyle(const TextStyle& style) {
    const double factor =
        di.isRegistered<ServiceDisplayScale>() ? di.get<ServiceDisplayScale>()->f() : 1.0;
    // Without a registered scale the factor is 1. A style with no size and a factor of 1.5 comes
    // out at 14 * 1.5 = 21.
    return style.withSize(style.size.value_or(14.0) * factor);
}

bool isBasic() {
    return currentDesignConfig().isBasic();
}

bool isClassic() {
    return currentDesignConfig().isClassic();
}

bool isModern() {
    return currentDesignConfig().isModern();
}

ColorTheme getColorTheme() {
    const DesignConfig& config = currentDesignConfig();
    if (config.colorTheme) return *config.colorTheme;
    return config.isClassic() ? ColorTheme::dark : ColorTheme::light;
}

bool isDark() {
    return getColorTheme() == ColorTheme::dark;
}

bool isLight() {
    return getColorTheme() == ColorTheme::light;
}

// configSwitch deduces one return type, so all three builders must return the same type; writing 2
// instead of 2.0 would not compile.
double dividerSize() {
    return configSwitch([](const DesignConfigBasic&) { return 1.0; },
                        [](const DesignConfigClassic&) { return 1.5; },
                        [](const DesignConfigModern&) { return 2.0; });
}

// Follows the branch configSwitch takes rather than the configured text, so an unknown preset
// yields "basic".
QString activePresetName() {
    return configSwitch([](const DesignConfigBasic&) { return QStringLiteral("basic"); },
                        [](const DesignConfigClassic&) { return QStringLiteral("classic"); },
                        [](const DesignConfigModern&) { return QStringLiteral("modern"); });
}

ActiveDesignValues activeDesignValues() {
    // Values are copied out because the block is a temporary that configSwitch builds for the
    // call. The schema's key lists fix the order; a colour without a value is listed as 0, which
    // is fully transparent, and a missing style as a default TextStyle.
    auto collect = [](const DesignBlockBase& block) {
        ActiveDesignValues values;
        for (const QString& key : block.schema().colorKeys)
            values.colors.append({key, block.color(key).value_or(0)});
        for (const QString& key : block.schema().styleKeys)
            values.textStyles.append({key, block.style(key).value_or(TextStyle())});
        return values;
    };
    return configSwitch([&](const DesignConfigBasic& block) { return collect(block); },
                        [&](const DesignConfigClassic& block) { return collect(block); },
                        [&](const DesignConfigModern& block) { return collect(block); });
}
