/*
 * Finds out which brand assets can be loaded and remembers the answer per path. init() runs once:
 * it probes the paths of the named-assets file, takes the build configuration from di, probes the
 * preloader picture and starts font registration in the background. isAssetExists() then answers
 * from the recorded results without touching the bundle. ServiceTavlenBuildConfig must therefore
 * be available in di before init() is called.
 */
#include "brand/service_assets.h"

#include <QJsonDocument>
#include <QJsonObject>

#include "backend/crash/crash_reporter.h"
#include "brand/fonts_loader.h"
#include "brand/service_tavlen_build_config.h"
#include "brand/service_tavlen_design.h"
#include "support/app_error.h"
#include "support/async/unhandled.h"
#include "support/di/registry.h"
#include "support/events/app_events.h"
#include "support/logging/log.h"

namespace {

class AssetsError : public AppError {
public:
    using AppError::AppError;
};

}  // namespace

ServiceAssets::ServiceAssets() : ServiceAssets(AssetBundle::current()) {}

ServiceAssets::ServiceAssets(std::shared_ptr<AssetBundle> assets) : _assets(std::move(assets)) {}

QCoro::Task<void> ServiceAssets::init() {
    if (_started) {
        logT(QStringLiteral("Skip - already init"));
        co_return;
    }
    // Set before the first co_await, so a second call during loading returns at once, without
    // waiting for the first to finish.
    _started = true;
    co_await _loadAssets();
    _buildConfig = di.get<ServiceTavlenBuildConfig>()->getBuildConfig();
    // Only the file name is kept: "images/loader.gif" becomes "loader.gif". Without a configured
    // file the name is empty and nothing is probed.
    const QString fileName =
        _buildConfig->generalConfig.config.getPreloaderFile().value_or(QString()).section(
            QLatin1Char('/'), -1);
    if (!fileName.isEmpty()) {
        const QString path = QStringLiteral("assets/images/") + fileName;
        if (_loadAsset(path)) _preloaderPath = path;
    }
    // init() does not wait for the fonts. The configuration is a parameter, not a capture, because
    // a coroutine keeps its parameters in its own frame while captures would die with the
    // temporary lambda.
    runDetached([](BuildConfig config) -> QCoro::Task<void> {
        FontsLoader loader;
        const FontsLoadResult result = co_await loader.loadFonts(std::move(config));
        Q_UNUSED(result);
    }(*_buildConfig));
    if (di.isRegistered<ToolsEventBus>())
        _subscription =
            di.get<ToolsEventBus>()->subscribe<EventDesignUpdate>([](const EventDesignUpdate&) {});
}

QCoro::Task<void> ServiceAssets::_loadAssets() {
    try {
        const QString path = QString::fromLatin1(namedAssetsPath);
        const std::optional<QByteArray> bytes = _assets->load(path);
        if (!bytes) throw AssetsError(QStringLiteral("Asset not found: ") + path);
        // A blank file means "no named assets" and is not a parse error.
        if (!bytes->trimmed().isEmpty()) {
            QJsonParseError parseError;
            const QJsonDocument document = QJsonDocument::fromJson(*bytes, &parseError);
            if (parseError.error != QJsonParseError::NoError)
                throw AssetsError(path + QStringLiteral(": ") + parseError.errorString());
            if (!document.isObject()) throw AssetsError(path + QStringLiteral(" is not an object"));
            const QJsonObject object = document.object();
            QHash<QString, QString> named;
            for (auto it = object.constBegin(); it != object.constEnd(); ++it) {
                if (!it.value().isString())
                    throw AssetsError(path + QStringLiteral(": value of [") + it.key() +
                                      QStringLiteral("] is not a text"));
                named.insert(it.key(), it.value().toString());
            }
            // Assigned only after every entry has proved to be text, so one bad value leaves no
            // half-filled map.
            _namedAssets = named;
            for (const QString& assetPath : std::as_const(_namedAssets)) _loadAsset(assetPath);
        }
    } catch (const std::exception& error) {
        logE(QStringLiteral("Failed load assets"), error);
        if (di.isRegistered<CrashReporter>())
            di.get<CrashReporter>()->captureException(QStringLiteral("AssetsLoadError"),
                                                      QString::fromUtf8(error.what()));
    }
    co_return;
}

// Records failures as well as successes in _loaded. The bytes go to the caller and are not kept
// here.
std::optional<QByteArray> ServiceAssets::_loadAsset(const QString& path) {
    logI(QStringLiteral("Попытка загрузить файл: ") + path);
    std::optional<QByteArray> bytes = _assets->load(path);
    if (bytes) {
        _loaded.insert(path, true);
        logI(QStringLiteral("Файл ") + path + QStringLiteral(" успешно загружен"));
        return bytes;
    }
    _loaded.insert(path, false);
    logI(QStringLiteral("Ошибка при загрузке файла: ") + path +
         QStringLiteral(". Файл не существует или недоступен."));
    return std::nullopt;
}

bool ServiceAssets::isAssetExists(const QString& pathOrName) const {
    // The argument is tried as a path first, then as a name mapped to its path. A path that was
    // never probed reads as not existing, even if it is packaged.
    const auto it = _loaded.constFind(pathOrName);
    if (it != _loaded.constEnd()) return *it;
    return _loaded.value(_namedAssets.value(pathOrName, QStringLiteral("fake")), false);
}

void ServiceAssets::onDispose() {
    if (_subscription) _subscription->unsubscribe();
    // After the reset a repeated call does nothing.
    _subscription.reset();
}

std::optional<QString> ServiceAssets::preloaderAsset() const {
    return _preloaderPath;
}

QString designedAsset() {
    const QString preset = activePresetName();
    if (preset == QLatin1String("classic")) return QStringLiteral("assets/classic/image_promo.png");
    if (preset == QLatin1String("modern")) return QStringLiteral("assets/modern/image_promo.png");
    // Any preset other than the two above gets the basic picture.
    return QStringLiteral("assets/basic/image_promo.png");
}
