/*
 * Tells QML which packaged pictures the current design uses. A design value is cut down to its
 * file name, placed under assets/images/, checked against ServiceAssets and returned as a qrc:
 * URL. The getters read the design afresh on each call, and the design watch emits changed() so
 * that bindings ask again.
 */
#include "ui/controls/assets_bridge.h"

#include "brand/service_assets.h"
#include "brand/service_tavlen_design.h"
#include "support/di/registry.h"
#include "ui/controls/design_watch.h"

AssetsBridge::AssetsBridge(QObject* parent)
    : QObject(parent), _watch(std::make_unique<DesignWatch>([this] { emit changed(); })) {}

// Defined here because destroying the unique_ptr needs the complete DesignWatch, which the header
// only forward-declares.
AssetsBridge::~AssetsBridge() = default;

AssetsBridge* AssetsBridge::create(QQmlEngine* engine, QJSEngine* scriptEngine) {
    Q_UNUSED(engine);
    Q_UNUSED(scriptEngine);
    // No parent is set: the QML engine takes ownership of the singleton it gets from here.
    return new AssetsBridge;
}

bool AssetsBridge::exists(const QString& pathOrName) const {
    return di.get<ServiceAssets>()->isAssetExists(pathOrName);
}

QString AssetsBridge::imageAssetPath(const QString& designValue) {
    // "brand/img/logo.png" gives "logo.png"; a value ending in "/" has no file name and gives an
    // empty path.
    const QString file = designValue.section(QLatin1Char('/'), -1);
    return file.isEmpty() ? QString() : QStringLiteral("assets/images/") + file;
}

QString AssetsBridge::packagedImageUrl(const QString& designValue) const {
    const QString path = imageAssetPath(designValue);
    return !path.isEmpty() && exists(path) ? QStringLiteral("qrc:/") + path : QString();
}

PreloaderPicture AssetsBridge::preloaderPicture(const QString& designValue,
                                                const std::function<bool(const QString&)>& exists) {
    const QString path = imageAssetPath(designValue);
    const QString lower = path.toLower();
    const bool raster =
        lower.endsWith(QLatin1String(".png")) || lower.endsWith(QLatin1String(".jpg"));
    const bool vector = lower.endsWith(QLatin1String(".svg"));
    // The extension decides before existence is asked, so an empty value or "logo.webp" gives
    // "grid", while a missing "logo.png" gives "none". Case is ignored for this test but kept in
    // the URL.
    if (!raster && !vector) return {QStringLiteral("grid"), {}};
    if (!exists(path)) return {QStringLiteral("none"), {}};
    return {raster ? QStringLiteral("raster") : QStringLiteral("vector"),
            QStringLiteral("qrc:/") + path};
}

PreloaderPicture AssetsBridge::preloaderPicture() const {
    return preloaderPicture(currentDesignConfig().getPreloaderFile().value_or(QString()),
                            [this](const QString& path) { return exists(path); });
}

QString AssetsBridge::profilePlaceholderUrl() const {
    const DesignConfig& design = currentDesignConfig();
    const auto named = [](const std::optional<QString>& value) {
        return value && !value->isEmpty();
    };
    // The female and male values only count as a sign that the design wants a picture; neither is
    // shown. With just the female one set, the result is profile_male.svg, if packaged.
    if (!named(design.avatarPlaceholderFemale) && !named(design.avatarPlaceholderMale) &&
        !named(design.avatarPlaceholderNeutral))
        return {};
    // The neutral picture, else the packaged male one.
    const QString neutral = design.avatarPlaceholderNeutral.value_or(QString());
    return packagedImageUrl(neutral.isEmpty() ? QStringLiteral("profile_male.svg") : neutral);
}

QString AssetsBridge::dishPlaceholderUrl() const {
    return packagedImageUrl(currentDesignConfig().dishPlaceholder.value_or(QString()));
}

QString AssetsBridge::designedAsset() const {
    // The leading :: selects the free function; without it the method would call itself.
    return QStringLiteral("qrc:/") + ::designedAsset();
}
