/*
 * Works out the colours, text style keys and shapes of the controls for the current design.
 * ControlsLook::of() maps the preset, the dark flag, the design's own values and a colour lookup
 * to one complete look. ControlsStyle keeps that look and rebuilds it whole, at construction and
 * when the design watch calls back, then emits changed().
 */
#include "ui/controls/controls_style.h"

#include "brand/service_tavlen_design.h"
#include "ui/controls/design_grounds.h"
#include "ui/controls/design_preset.h"
#include "ui/controls/design_watch.h"

namespace {

QColor withAlpha(QColor colour, int alpha) {
    colour.setAlpha(alpha);
    return colour;
}

}  // namespace

ControlsLook ControlsLook::of(DesignPreset preset, bool dark, const DesignConfig& design,
                              const std::function<QColor(const QString&)>& color) {
    // Takes one colour key per preset, in the order basic, classic, modern, and resolves the
    // chosen one through `color`.
    const auto key = [&](const char* basic, const char* classic, const char* modern) {
        return color(presetKey(preset, basic, classic, modern));
    };
    ControlsLook look;
    // A tone from the design brings its own alpha, which fromRgba() keeps; the preset's scrim
    // alpha applies only without one.
    look.progressOverlay = design.preloaderTone ? QColor::fromRgba(*design.preloaderTone)
                                                : withAlpha(color(DesignGrounds::scrim(preset)),
                                                            DesignGrounds::scrimAlpha(preset));
    look.progressMark = key("general", "general", "secondary");
    look.progressMarksRound = preset != DesignPreset::modern;
    // Only an absent radius falls back to the preset, so a design value of 0 gives square corners
    // even on basic.
    look.buttonCornerRadius =
        design.buttonBorderRadius.value_or(preset == DesignPreset::basic ? 4 : 0);
    look.buttonTextStyleKey = presetKey(preset, "medium", "small_2", "medium");
    look.primaryFill = key("general", "general", "secondary");
    look.primaryDisabledFill = key("basic_1", "secondary", "dark_1");
    // A text colour from the design overrides every preset and serves both states, so a disabled
    // button then differs by its fill or veil, not its text.
    if (design.buttonPrimaryTextColor) {
        look.primaryText = look.primaryDisabledText =
            QColor::fromRgba(*design.buttonPrimaryTextColor);
    } else if (preset == DesignPreset::basic) {
        look.primaryText = color(QStringLiteral("basic_1"));
        look.primaryDisabledText = color(QStringLiteral("basic_2"));
    } else {
        // Classic takes basic_3 in both modes; modern takes basic_3 when light and basic_1 when
        // dark.
        look.primaryText = look.primaryDisabledText =
            color(preset == DesignPreset::classic || !dark ? QStringLiteral("basic_3")
                                                           : QStringLiteral("basic_1"));
    }
    look.primaryDisabledVeil = preset == DesignPreset::modern;
    look.secondaryText = key("basic_3", "basic_1", "basic_3");
    look.divider = key("basic_2", "secondary", "basic_2");
    look.emphasisedDivider = key("basic_2", "secondary", "basic_3");
    look.icon = key("basic_3", "basic_2", "basic_3");
    look.fieldText = key("basic_3", "basic_1", "basic_3");
    look.fieldLabel = key("general_v2", "secondary", "basic_1");
    // Unlike the other field colours, the hint's key is chosen against the dialog ground, which is
    // picked by preset and dark mode.
    look.fieldHint = color(readableKey(
        QStringLiteral("dark_1"), DesignGrounds::dialog(preset, dark), preset, TextTone::faint));
    look.fieldFocusedUnderline = key("basic_3", "dark_1", "dark_1");
    look.fieldLabelStyleKey = presetKey(preset, "small", "small", "small_2");
    // Only classic depends on dark mode here: superdark when light, basic_3 when dark. Modern
    // takes basic_3 in both.
    look.navigationBar = preset == DesignPreset::basic ? color(QStringLiteral("light"))
                         : preset == DesignPreset::classic && !dark
                             ? color(QStringLiteral("superdark"))
                             : color(QStringLiteral("basic_3"));
    // Black on the light basic screens, white on the others, each on itself at 12 %.
    look.debugIcon = preset == DesignPreset::basic ? QColor(Qt::black) : QColor(Qt::white);
    look.debugIconBackground = look.debugIcon;
    // 0x1F is 31 of 255, about 12 %. The alpha is set on the copy, so the icon itself stays
    // opaque.
    look.debugIconBackground.setAlpha(0x1F);
    return look;
}

ControlsStyle::ControlsStyle(QObject* parent)
    : QObject(parent), _watch(std::make_unique<DesignWatch>([this] { refresh(); })) {
    // Fills the look before the constructor returns, so the first reader need not wait for a
    // design change.
    refresh();
}

ControlsStyle::~ControlsStyle() = default;

ControlsStyle* ControlsStyle::create(QQmlEngine*, QJSEngine*) {
    return new ControlsStyle;
}

void ControlsStyle::refresh() {
    const DesignConfig& design = currentDesignConfig();
    // The new look is stored before changed() goes out, so listeners that read it back get the new
    // values.
    _look = ControlsLook::of(designPresetFromName(activePresetName()), isDark(), design,
                             activeColorOrBlack);
    emit changed();
}
