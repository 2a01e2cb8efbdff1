#pragma once

#include <qcoro/qcorotask.h>
#include <QHash>
#include <QString>
#include <memory>
#include <optional>

#include "brand/asset_bundle.h"
#include "brand/build_config.h"
#include "support/events/tools_event_bus.h"

// Knows which brand assets are really packaged, so views ask before drawing them;
// starts the run-time font registration.
class ServiceAssets {
public:
    static constexpr auto namedAssetsPath = "assets/build_assets.json";

    ServiceAssets();
    explicit ServiceAssets(std::shared_ptr<AssetBundle> assets);

    // Never fails: missing assets only read as not existing.
    QCoro::Task<void> init();
    bool isAssetExists(const QString& pathOrName) const;
    void onDispose();

    // The packaged preloader asset path ("assets/images/<file>") when it loaded.
    std::optional<QString> preloaderAsset() const;
    const std::optional<BuildConfig>& buildConfig() const { return _buildConfig; }

private:
    QCoro::Task<void> _loadAssets();
    std::optional<QByteArray> _loadAsset(const QString& path);

    std::shared_ptr<AssetBundle> _assets;
    QHash<QString, bool> _loaded;
    QHash<QString, QString> _namedAssets;
    bool _started = false;
    std::optional<BuildConfig> _buildConfig;
    std::optional<QString> _preloaderPath;
    std::shared_ptr<EventBusSubscriber> _subscription;
};

// The promotion placeholder picture of the active preset, "assets/<preset>/image_promo.png".
QString designedAsset();
