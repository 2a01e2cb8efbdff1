#pragma once

#include <QColor>
#include <QHash>
#include <QRgb>
#include <QString>
#include <optional>

#include "brand/design_blocks.h"

// The grounds the views draw on, one rule per preset, in colour keys of the active design:
// the page under the order pane and the idle slides, the left panel, the greeting cards,
// the order's title bar, and the card of every dialog (the payment card and the service
// dialogs) over its dimming scrim.
struct DesignGrounds {
    static QString page(DesignPreset preset);
    static QString panel(DesignPreset preset);
    static QString card(DesignPreset preset);
    static QString titleBar(DesignPreset preset);
    static QString dialog(DesignPreset preset, bool dark);
    static QString dialogText(DesignPreset preset, bool dark);  // before the contrast check
    static QString scrim(DesignPreset preset);
    static int scrimAlpha(DesignPreset preset);  // of 255
};

// The WCAG contrast ratio of two colours, 1 to 21.
double contrastRatio(QRgb a, QRgb b);
// The colours of the active design by key.
QHash<QString, QRgb> activeDesignColors();
std::optional<QRgb> activeDesignColor(const QString& key);
// The same as a colour; black for a key the design does not have.
QColor activeColorOrBlack(const QString& key);

// No text is drawn below this ratio against the ground it sits on.
inline constexpr double minimumTextContrast = 2.0;

// How a text stands among the others: regular, or faint on purpose (a zero figure, a hint).
enum class TextTone { regular, faint };

// The text colour key as designed, or — where it would draw below the minimum contrast on
// its ground — one of the preset's neutral text colours: the strongest for a regular text,
// the faintest that still reads for a faint one.
QString readableKey(const QString& textKey, const QString& groundKey, DesignPreset preset,
                    TextTone tone = TextTone::regular);
