/*
 * Builds a fresh set of brand services for each test: SetUp() resets the registry with a capturing
 * logger, then adds the event bus, storage, brand services and view services, and TearDown()
 * empties it. Tests reach the services through the registry, feed them JSON by setDesign() or
 * writeAsset(), and read the log back through lines() or allText().
 */
#pragma once

#include <gtest/gtest.h>
#include <QJsonDocument>
#include <QSettings>
#include <QTemporaryDir>

#include "brand/brand_setup.h"
#include "brand/service_display_scale.h"
#include "brand/service_tavlen_build_config.h"
#include "brand/service_tavlen_design.h"
#include "common/test_support.h"
#include "support/di/registry.h"
#include "support/events/tools_event_bus.h"
#include "support/storage/tools_storage.h"

// The brand services over an in-memory store, a capturing log and a temporary asset root.
class BrandServicesTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(folder.isValid());
        capture = resetRegistryWithCapturingLogger();
        di.registerSingleton<ToolsEventBus>(std::make_shared<ToolsEventBus>());
        registerMemoryStorage(folder.path());
        setupBrandDI();
        // Registered after setupBrandDI() so that this instance, which reads assets from the
        // temporary folder, is the one in use.
        di.registerSingleton<ServiceTavlenBuildConfig>(
            std::make_shared<ServiceTavlenBuildConfig>(folder.path()));
        registerViewServices();
    }
    void TearDown() override { di.reset(); }

    static QJsonObject parse(const QByteArray& json) {
        // Malformed JSON gives an empty object here, not an error.
        return QJsonDocument::fromJson(json).object();
    }
    std::shared_ptr<ServiceTavlenDesign> design() { return di.get<ServiceTavlenDesign>(); }
    std::shared_ptr<ServiceTavlenBuildConfig> buildConfig() {
        return di.get<ServiceTavlenBuildConfig>();
    }
    // A build configuration whose general design is the given JSON.
    void setDesign(const QByteArray& designJson) {
        BuildConfig config;
        config.generalConfig.config = DesignConfig::fromJson(parse(designJson));
        buildConfig()->setBuildConfig(config);
    }
    void writeAsset(const QByteArray& content) {
        QDir(folder.path()).mkpath("assets");
        // The file object closes on return, so the content is on disk before a service reads it.
        QFile file(folder.filePath("assets/build_config.json"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
    }
    // Level label onward, without the time stamp.
    QStringList lines() const {
        QStringList result;
        // The stamp takes two space-separated fields; section() from index 2 keeps the rest,
        // spaces included.
        for (const QString& line : capture->lines) result << line.section(QLatin1Char(' '), 2);
        return result;
    }
    QString allText() const { return capture->lines.join('\n'); }

    QTemporaryDir folder;
    std::shared_ptr<CapturingOutput> capture;
};
