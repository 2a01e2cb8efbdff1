#include "assets_bridge.h"

#include "di/registry.h"
#include "events/app_events.h"
#include "service_assets.h"

AssetsBridge::AssetsBridge(QObject* parent) : QObject(parent) {
    if (di.isRegistered<ToolsEventBus>())
        _subscription = di.get<ToolsEventBus>()->subscribe<EventDesignUpdate>(
            [this](const EventDesignUpdate&) { emit changed(); });
}

AssetsBridge::~AssetsBridge() {
    if (_subscription) _subscription->unsubscribe();
}

AssetsBridge* AssetsBridge::create(QQmlEngine* engine, QJSEngine* scriptEngine) {
    Q_UNUSED(engine);
    Q_UNUSED(scriptEngine);
    return new AssetsBridge;
}

bool AssetsBridge::exists(const QString& pathOrName) const {
    return di.isRegistered<ServiceAssets>() && di.get<ServiceAssets>()->isAssetExists(pathOrName);
}

QString AssetsBridge::preloaderUrl() const {
    if (!di.isRegistered<ServiceAssets>()) return {};
    const auto path = di.get<ServiceAssets>()->preloaderAsset();
    return path ? QStringLiteral("qrc:/") + *path : QString();
}

QString AssetsBridge::designedAsset() const {
    return QStringLiteral("qrc:/") + ::designedAsset();
}
