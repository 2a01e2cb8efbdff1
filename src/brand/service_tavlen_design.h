#pragma once

#include <QJsonObject>
#include <QList>
#include <functional>
#include <map>
#include <optional>

#include "brand/build_config.h"
#include "brand/design_config.h"
#include "brand/service_tavlen_debug.h"

class ServiceTavlenBaseUrl {
public:
    // A fresh default localisation; the build configuration is not consulted.
    static Localization getLocalization() { return Localization(); }
};

// Computes the effective design from the build configuration, the defaults and the
// run-time overrides of the debug screen.
class ServiceTavlenDesign {
public:
    static const DesignConfig& defaultDesignConfig();

    DesignConfig designConfig = defaultDesignConfig();
    std::optional<QString> preset;
    std::optional<QString> colorTheme;

    // Throws when a design value breaks the reading rules; designConfig is untouched then.
    DesignConfig createDesignConfig(const std::optional<DesignConfig>& config = std::nullopt);
    static DesignConfig applyColorTheme(const DesignConfig& config);
    static QJsonObject _mergeMaps(const QList<QJsonObject>& list);

    void onBuildConfigUpdate();
    // Called after every recomputation of designConfig; returns an id for removal.
    int addDesignListener(std::function<void()> listener);
    void removeDesignListener(int id);
    void setDesignConfigColor(std::optional<QString> theme);
    void setDesignConfigType(std::optional<QString> preset);
    // Unique to this service and its current designConfig: new with every recomputation.
    quint64 revision() const { return _revision; }

private:
    static quint64 nextRevision();

    quint64 _revision = nextRevision();
    std::map<int, std::function<void()>> _listeners;
    int _nextListenerId = 0;
};

// The effective design of the registered ServiceTavlenDesign (the default one when
// none is registered).
const DesignConfig& currentDesignConfig();
// Changes whenever currentDesignConfig() may have: what is derived from the design can be
// kept until it does.
quint64 currentDesignRevision();

// Calls the builder of the active preset with its complete record: classic, else
// modern, else basic (also for an unknown preset).
template <class Basic, class Classic, class Modern>
auto configSwitch(Basic basic, Classic classic, Modern modern) {
    const DesignConfig& config = currentDesignConfig();
    if (config.isClassic())
        return classic(DesignConfigClassic::fromOptional(
            config.designConfigClassic.value_or(DesignConfigClassicOptional())));
    if (config.isModern())
        return modern(DesignConfigModern::fromOptional(
            config.designConfigModern.value_or(DesignConfigModernOptional())));
    return basic(DesignConfigBasic::fromOptional(
        config.designConfigBasic.value_or(DesignConfigBasicOptional())));
}

// The style with its size scaled by the font factor; no size counts as 14.
TextStyle scaledTextStyle(const TextStyle& style);

template <class Basic, class Classic, class Modern>
TextStyle textSwitch(Basic basic, Classic classic, Modern modern) {
    return scaledTextStyle(configSwitch(basic, classic, modern));
}

bool isBasic();
bool isClassic();
bool isModern();
ColorTheme getColorTheme();
bool isDark();
bool isLight();
double dividerSize();

// The preset views draw: "basic", "classic" or "modern".
QString activePresetName();

// Every colour and text style of the active preset's complete record, in writing order.
struct ActiveDesignValues {
    QList<QPair<QString, QRgb>> colors;
    QList<QPair<QString, TextStyle>> textStyles;
};
ActiveDesignValues activeDesignValues();
