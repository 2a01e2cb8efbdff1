#pragma once

#include <QString>
#include <QStringList>

// Registers the texts, assets and fonts services in `di` and the shipped fallback fonts.
// Translate is also the program's TextProvider.
void setupBrandAssetsDI();

// Registers the shipped fallback fonts on a worker now, instead of in setupBrandAssetsDI;
// the program must ask for the family (below) before it ends, which waits for them.
void registerFallbackFontsAhead();

// The family of the shipped open font, registered at the first call; the fallback after the
// brand's own families.
QString fallbackFontFamily();

// The system's colour emoji font, after the shipped one: names from the server carry emoji.
QString emojiFontFamily();

// The family list a designed text asks Qt for: each configured family (the style's own,
// then its fallbacks) under the name its registered file's font really has, then the
// shipped fallback, then colour emoji.
QStringList designFontFamilies(const QStringList& configuredFamilies);
