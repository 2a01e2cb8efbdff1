#include "brand/brand_assets_setup.h"

#include <QThreadPool>

#include "brand/fonts_loader.h"
#include "brand/service_assets.h"
#include "brand/translate.h"
#include "brand/translator_service.h"
#include "support/config.h"
#include "support/di/registry.h"
#include "support/text_provider.h"

namespace {

bool registeringAhead = false;  // set and read on the GUI thread

}  // namespace

void setupBrandAssetsDI() {
    // The product's language picks the table's column.
    const auto translate = di.isRegistered<Config>()
                               ? std::make_shared<Translate>(di.get<Config>()->languageCode())
                               : std::make_shared<Translate>();
    di.registerSingleton<Translate>(translate);
    di.registerSingleton<TextProvider>(translate);
    di.registerFactory<TranslatorService>([] { return std::make_shared<TranslatorService>(); });
    di.registerLazySingleton<ServiceAssets>([] { return std::make_shared<ServiceAssets>(); });
    di.registerFactory<FontDownloader>([] { return std::make_shared<FontsLoader>(); });
    // Before any view draws text, unless they are being registered ahead.
    if (!registeringAhead) registerFallbackFonts();
}

void registerFallbackFontsAhead() {
    registeringAhead = true;
    // Off the event loop (the font database serialises its callers): whoever asks for the
    // family meanwhile waits for it.
    QThreadPool::globalInstance()->start([] { registerFallbackFonts(); });
}

QString fallbackFontFamily() {
    return registerFallbackFonts();
}

QString emojiFontFamily() {
#ifdef Q_OS_WIN
    return QStringLiteral("Segoe UI Emoji");
#else
    return QStringLiteral("Noto Color Emoji");  // Debian's fonts-noto-color-emoji
#endif
}

QStringList designFontFamilies(const QStringList& configuredFamilies) {
    // The order is the order of preference, and a family that comes up twice keeps its first
    // place.
    QStringList families;
    for (const QString& configured : configuredFamilies)
        for (const QString& family : brandFontFamilies(configured))
            if (!families.contains(family)) families << family;
    // The shipped open font draws whatever the brand's fonts lack, emoji come last.
    if (!families.contains(fallbackFontFamily())) families << fallbackFontFamily();
    families << emojiFontFamily();
    return families;
}
