#include "ui/controls/controls_style.h"

#include "brand/service_tavlen_design.h"
#include "support/di/registry.h"
#include "support/events/app_events.h"
#include "ui/controls/design_grounds.h"
#include "ui/controls/design_preset.h"

namespace {

QColor withAlpha(QColor colour, int alpha) {
    colour.setAlpha(alpha);
    return colour;
}

}  // namespace

ControlsLook ControlsLook::of(DesignPreset preset, bool dark, const DesignConfig& design,
                              const std::function<QColor(const QString&)>& color) {
    const auto key = [&](const char* basic, const char* classic, const char* modern) {
        return color(presetKey(preset, basic, classic, modern));
    };
    ControlsLook look;
    look.progressOverlay = design.preloaderTone ? QColor::fromRgba(*design.preloaderTone)
                                                : withAlpha(key("plain_2", "superdark", "plain_1"),
                                                            presetPick(preset, 102, 204, 102));
    look.progressMark = key("general", "general", "secondary");
    look.progressMarksRound = preset != DesignPreset::modern;
    look.buttonCornerRadius =
        design.buttonBorderRadius.value_or(preset == DesignPreset::basic ? 4 : 0);
    look.buttonTextStyleKey = presetKey(preset, "medium", "small_2", "medium");
    look.primaryFill = key("general", "general", "secondary");
    look.primaryDisabledFill = key("basic_1", "secondary", "dark_1");
    if (design.buttonPrimaryTextColor) {
        look.primaryText = look.primaryDisabledText =
            QColor::fromRgba(*design.buttonPrimaryTextColor);
    } else if (preset == DesignPreset::basic) {
        look.primaryText = color(QStringLiteral("basic_1"));
        look.primaryDisabledText = color(QStringLiteral("basic_2"));
    } else {
        look.primaryText = look.primaryDisabledText =
            color(preset == DesignPreset::classic || !dark ? QStringLiteral("basic_3")
                                                           : QStringLiteral("basic_1"));
    }
    look.primaryDisabledVeil = preset == DesignPreset::modern;
    look.secondaryText = key("basic_3", "basic_1", "basic_3");
    return look;
}

ControlsStyle::ControlsStyle(QObject* parent) : QObject(parent) {
    if (di.isRegistered<ToolsEventBus>())
        _subscription = di.get<ToolsEventBus>()->subscribe<EventDesignUpdate>(
            [this](const EventDesignUpdate&) { refresh(); });
    if (di.isRegistered<ServiceTavlenDesign>())
        _designListener = di.get<ServiceTavlenDesign>()->addDesignListener([this] { refresh(); });
    refresh();
}

ControlsStyle::~ControlsStyle() {
    if (_subscription) _subscription->unsubscribe();
    if (_designListener >= 0 && di.isRegistered<ServiceTavlenDesign>())
        di.get<ServiceTavlenDesign>()->removeDesignListener(_designListener);
}

ControlsStyle* ControlsStyle::create(QQmlEngine*, QJSEngine*) {
    return new ControlsStyle;
}

void ControlsStyle::refresh() {
    const DesignConfig& design = currentDesignConfig();
    _look = ControlsLook::of(designPresetFromName(activePresetName()), isDark(), design,
                             [](const QString& key) {
                                 const std::optional<QRgb> rgb = activeDesignColor(key);
                                 return rgb ? QColor::fromRgba(*rgb) : QColor(Qt::black);
                             });
    emit changed();
}
