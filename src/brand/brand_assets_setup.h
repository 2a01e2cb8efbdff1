#pragma once

#include <QString>

// Registers the texts, assets and fonts services in `di` and the shipped fallback fonts.
// Translate is also the program's TextProvider.
void setupBrandAssetsDI();

// The family of the shipped open font; the fallback after the brand's own families.
QString fallbackFontFamily();

// The system's colour emoji font, after the shipped one: names from the server carry emoji.
QString emojiFontFamily();
