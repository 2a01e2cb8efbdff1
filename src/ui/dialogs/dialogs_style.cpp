/*
 * Turns the active design preset and theme into the colours and layout choices that the dialogs
 * bind to. The design watch calls refresh, which builds a complete look through DialogsLook::of,
 * stores it and then emits a single changed signal for all the properties. The getters only read
 * the stored look, so no colour is worked out during a binding.
 */
#include "ui/dialogs/dialogs_style.h"

#include "brand/service_tavlen_design.h"
#include "ui/controls/design_grounds.h"
#include "ui/controls/design_preset.h"
#include "ui/controls/design_watch.h"

DialogsLook DialogsLook::of(
    DesignPreset preset, bool dark, const std::function<QColor(const QString&)>& color,
    const std::function<QString(const QString&, const QString&)>& readable) {
    DialogsLook look;
    look.scrim = color(DesignGrounds::scrim(preset));
    look.scrim.setAlpha(DesignGrounds::scrimAlpha(preset));
    // The card's key is kept beside its colour because the text and error keys are chosen to read
    // against this ground.
    const QString card = DesignGrounds::dialog(preset, dark);
    look.card = color(card);
    look.text = look.closeIcon = color(readable(DesignGrounds::dialogText(preset, dark), card));
    // Modern's light "error" all but vanishes on its dark card.
    look.errorLabel =
        color(readable(preset == DesignPreset::modern && !dark ? QStringLiteral("general")
                                                               : QStringLiteral("error"),
                       card));
    look.errorAboveTitle = preset != DesignPreset::basic;
    look.errorAlignment = preset == DesignPreset::basic ? Qt::AlignLeft : Qt::AlignHCenter;
    look.countdownBorderOpacity = preset == DesignPreset::basic ? 0.5 : 0.3;
    look.secondaryOutlined = preset == DesignPreset::basic;
    return look;
}

DialogsStyle::DialogsStyle(QObject* parent)
    : QObject(parent), _watch(std::make_unique<DesignWatch>([this] { refresh(); })) {
    // Fills the look at once, so the first binding reads decided values and not the struct's
    // defaults.
    refresh();
}

// Defined here because the unique_ptr needs the complete DesignWatch to delete it, and the header
// only declares that class.
DialogsStyle::~DialogsStyle() = default;

DialogsStyle* DialogsStyle::create(QQmlEngine*, QJSEngine*) {
    return new DialogsStyle;
}

void DialogsStyle::refresh() {
    const DesignPreset preset = designPresetFromName(activePresetName());
    _look = DialogsLook::of(preset, isDark(), activeColorOrBlack,
                            [preset](const QString& text, const QString& ground) {
                                return readableKey(text, ground, preset);
                            });
    emit changed();
}
