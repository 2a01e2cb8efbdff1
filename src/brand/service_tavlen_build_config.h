#pragma once

#include <qcoro/qcorotask.h>
#include <optional>

#include "brand/build_config.h"

// Holds the brand build configuration: the packaged file, else the development
// back end, else the built-in fallback.
class ServiceTavlenBuildConfig {
public:
    // `assetRoot` holds "assets/build_config.json"; the packaged resources by default.
    explicit ServiceTavlenBuildConfig(QString assetRoot = QStringLiteral(":/"));

    // Development back end settings; the debug screen replaces them.
    QString debugUrl;
    QString debugSecret;  // secret: never logged
    bool debugConfigLoaded = false;
    // Restores debugUrl and debugSecret from the product configuration.
    void resetDebugSettings();

    // Whether the packaged "assets/build_config.json" can be read.
    bool hasPackagedConfig() const;
    // The built-in fallback configuration.
    BuildConfig debugConfig() const;

    QCoro::Task<void> init();
    QCoro::Task<bool> initFromFile();
    QCoro::Task<void> initDev();
    QCoro::Task<void> _initFromBackEnd();
    QCoro::Task<BuildConfig> fetchFromBackEnd(QString secret, QString url);
    QCoro::Task<void> setupFonts(QString secret, QString url);

    // Recomputes the design; posts no event.
    void setBuildConfig(const BuildConfig& config);
    bool hasBuildConfig() const { return _buildConfig.has_value(); }
    // Throws std::logic_error before a configuration is set.
    const BuildConfig& getBuildConfig() const;

private:
    QCoro::Task<QJsonObject> fetchAnswer(QString secret, QString url);

    QString _assetRoot;
    std::optional<BuildConfig> _buildConfig;
};
