/*
 * Maps each preset to the colour keys its surfaces use, then resolves those keys to real colours
 * and checks that text can be read on them. The key rules are pure functions of preset and theme.
 * Colour lookups go through one table that is built once per design revision and guarded by a
 * mutex. readableKey joins the two halves: it measures the designed text colour against its ground
 * and, when the contrast is too low, searches the preset's neutral keys for a replacement.
 */
#include "ui/controls/design_grounds.h"

#include <QColor>
#include <QMutex>
#include <cmath>

#include "brand/service_tavlen_design.h"
#include "ui/controls/design_preset.h"

QString DesignGrounds::page(DesignPreset preset) {
    // Modern's "general" is its title bar: the page takes the light/dark base instead.
    return presetKey(preset, "plain_1", "basic_3", "basic_1");
}

QString DesignGrounds::panel(DesignPreset preset) {
    return presetKey(preset, "basic_1", "superdark", "basic_2");
}

QString DesignGrounds::card(DesignPreset) {
    return QStringLiteral("plain_1");
}

QString DesignGrounds::titleBar(DesignPreset) {
    return QStringLiteral("general");
}

// The theme matters only for modern: basic and classic give the same key whether dark is set or
// not.
QString DesignGrounds::dialog(DesignPreset preset, bool dark) {
    return presetKey(preset, "plain_1", "basic_3", dark ? "basic_1" : "basic_3");
}

QString DesignGrounds::dialogText(DesignPreset preset, bool dark) {
    return presetKey(preset, "basic_3", "basic_2", dark ? "basic_3" : "basic_1");
}

QString DesignGrounds::scrim(DesignPreset preset) {
    return presetKey(preset, "plain_2", "superdark", "plain_1");
}

// Out of 255, so 102 dims at 40 percent and 204 at 80 percent.
int DesignGrounds::scrimAlpha(DesignPreset preset) {
    return presetPick(preset, 102, 204, 102);
}

namespace {

// Each channel is brought to 0..1 and made linear before weighting. The weights add up to 1, so
// black gives 0 and white gives 1. Alpha is ignored.
double relativeLuminance(QRgb rgb) {
    const auto channel = [](int value) {
        const double c = value / 255.0;
        return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(qRed(rgb)) + 0.7152 * channel(qGreen(rgb)) +
           0.0722 * channel(qBlue(rgb));
}

}  // namespace

// The order of the arguments does not matter, as the lighter colour goes on top. The 0.05 keeps
// the divisor above zero: white on black gives 1.05 / 0.05 = 21, equal colours give 1.
double contrastRatio(QRgb a, QRgb b) {
    const double la = relativeLuminance(a);
    const double lb = relativeLuminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

QHash<QString, QRgb> activeDesignColors() {
    // Building the preset's record takes longer than a whole context's view update, and
    // every colour key of every view asks: kept until the design changes.
    static QMutex mutex;
    // Empty until the first build, so no revision number, not even 0, can match before there is a
    // table.
    static std::optional<quint64> keptRevision;
    static QHash<QString, QRgb> kept;
    const QMutexLocker lock(&mutex);
    // Read before the colours are collected. If the design changes during the build, the older
    // number is stored and the next call builds again.
    const quint64 revision = currentDesignRevision();
    if (keptRevision == revision) return kept;
    const auto collect = [](const DesignBlockBase& block) {
        QHash<QString, QRgb> colours;
        for (const QString& key : block.schema().colorKeys)
            if (const auto colour = block.color(key)) colours.insert(key, *colour);
        return colours;
    };
    kept = configSwitch([&](const DesignConfigBasic& block) { return collect(block); },
                        [&](const DesignConfigClassic& block) { return collect(block); },
                        [&](const DesignConfigModern& block) { return collect(block); });
    keptRevision = revision;
    return kept;
}

std::optional<QRgb> activeDesignColor(const QString& key) {
    const QHash<QString, QRgb> colours = activeDesignColors();
    const auto it = colours.constFind(key);
    return it == colours.constEnd() ? std::nullopt : std::optional<QRgb>(*it);
}

QColor activeColorOrBlack(const QString& key) {
    const std::optional<QRgb> rgb = activeDesignColor(key);
    return rgb ? QColor::fromRgba(*rgb) : QColor(Qt::black);
}

QString readableKey(const QString& textKey, const QString& groundKey, DesignPreset preset,
                    TextTone tone) {
    // One look at the design per call: building the preset's record is not free.
    const QHash<QString, QRgb> colours = activeDesignColors();
    const auto find = [&colours](const QString& key) {
        const auto it = colours.constFind(key);
        return it == colours.constEnd() ? std::nullopt : std::optional<QRgb>(*it);
    };
    const std::optional<QRgb> ground = find(groundKey);
    const std::optional<QRgb> text = find(textKey);
    // With either key absent there is no ratio to compare, so the designed key goes back
    // unchanged.
    if (!ground || !text || contrastRatio(*text, *ground) >= minimumTextContrast) return textKey;
    // Neutral colours only: a brand colour would read as a signal. A faint text may take the
    // greys, a regular one the base text colours.
    const auto neutral = [tone](const QString& key) {
        if (key.startsWith(QLatin1String("basic_")) || key.startsWith(QLatin1String("plain_")))
            return true;
        return tone == TextTone::faint &&
               (key.startsWith(QLatin1String("dark_")) || key == QLatin1String("superdark"));
    };
    QString faintest;
    double faintestRatio = 0;
    // Starting from the designed key means a candidate must beat it strictly; if none does, the
    // text keeps its own colour.
    QString strongest = textKey;
    double strongestRatio = contrastRatio(*text, *ground);
    for (const QString& candidate : designBlockSchema(preset).colorKeys) {
        const std::optional<QRgb> colour =
            neutral(candidate) ? activeDesignColor(candidate) : std::nullopt;
        if (!colour) continue;
        const double ratio = contrastRatio(*colour, *ground);
        if (ratio >= minimumTextContrast && (faintest.isEmpty() || ratio < faintestRatio)) {
            faintest = candidate;
            faintestRatio = ratio;
        }
        if (ratio > strongestRatio) {
            strongest = candidate;
            strongestRatio = ratio;
        }
    }
    // With a designed ratio of 1.5 and neutrals at 2.4, 5 and 12, a faint text gets the 2.4 key
    // and a regular one the 12 key. If no neutral reaches the minimum, a faint text also takes the
    // strongest, which may still be below it.
    return tone == TextTone::faint && !faintest.isEmpty() ? faintest : strongest;
}
