#pragma once

#include <QString>

#include "brand/design_blocks.h"

// The preset the views draw, as Design.preset names it; unknown names draw basic.
inline DesignPreset designPresetFromName(const QString& name) {
    if (name == QLatin1String("classic")) return DesignPreset::classic;
    if (name == QLatin1String("modern")) return DesignPreset::modern;
    return DesignPreset::basic;
}

inline QString presetKey(DesignPreset preset, const char* basic, const char* classic,
                         const char* modern) {
    return QString::fromLatin1(presetPick(preset, basic, classic, modern));
}
