#pragma once

#include <QString>

// The preset the views draw, as Design.preset names it; unknown names draw basic.
enum class DesignPreset { basic, classic, modern };

inline DesignPreset designPresetFromName(const QString& name) {
    if (name == QLatin1String("classic")) return DesignPreset::classic;
    if (name == QLatin1String("modern")) return DesignPreset::modern;
    return DesignPreset::basic;
}

// One value per preset, in the order basic / classic / modern.
template <class T>
T presetPick(DesignPreset preset, T basic, T classic, T modern) {
    switch (preset) {
        case DesignPreset::classic:
            return classic;
        case DesignPreset::modern:
            return modern;
        case DesignPreset::basic:
            break;
    }
    return basic;
}

inline QString presetKey(DesignPreset preset, const char* basic, const char* classic,
                         const char* modern) {
    return QString::fromLatin1(presetPick(preset, basic, classic, modern));
}
