/*
 * Checks which packaged images the program finds and which picture the loading indicator shows.
 * ServiceAssets reads a JSON list of named assets at init, tries to load the listed files, and
 * then answers by path or by name. AssetsBridge passes those answers to the interface and picks
 * the preloader from the design in effect. The services are found through the global registry, so
 * the fixture registers them before a test sets a design or starts ServiceAssets.
 */
#include <gtest/gtest.h>
#include <QDir>
#include <QFile>
#include <QJsonObject>
#include <QTemporaryDir>

#include "brand/asset_bundle.h"
#include "brand/service_assets.h"
#include "brand/service_tavlen_build_config.h"
#include "brand/service_tavlen_design.h"
#include "common/test_support.h"
#include "support/di/registry.h"
#include "support/events/app_events.h"
#include "ui/controls/assets_bridge.h"

namespace {

// A test writes its assets and sets its design first and then calls started(), because init reads
// the files at that moment.
class BrandAssetsTest : public ::testing::Test {
protected:
    void SetUp() override {
        capture = resetRegistryWithCapturingLogger();
        ASSERT_TRUE(dir.isValid());
        bundle = std::make_shared<AssetBundle>(dir.path());
        di.registerSingleton<AssetBundle>(bundle);
        di.registerSingleton<ToolsEventBus>(std::make_shared<ToolsEventBus>());
        di.registerSingleton<ServiceTavlenDesign>(std::make_shared<ServiceTavlenDesign>());
        di.registerSingleton<ServiceTavlenBuildConfig>(
            std::make_shared<ServiceTavlenBuildConfig>());
        // Font registration runs beside init and reads the manifest.
        writeAsset("FontManifest.json", "[]");
        // Needs the build configuration service registered above, and starts the test from a
        // design without values.
        setDesign({});
    }
    void TearDown() override { di.reset(); }

    void writeAsset(const QString& path, const QByteArray& bytes) {
        QDir(dir.path()).mkpath(QFileInfo(path).path());
        QFile file(dir.filePath(path));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    // Replaces the whole configuration, so a key set by an earlier call is gone unless it is
    // passed again.
    static void setDesign(const QJsonObject& design) {
        di.get<ServiceTavlenBuildConfig>()->setBuildConfig(BuildConfig::fromJson(
            QJsonObject{{"general_config", QJsonObject{{"config", design}}}}));
    }
    // Registers the service as well as starting it, so an AssetsBridge built later can find it.
    std::shared_ptr<ServiceAssets> started() {
        auto assets = std::make_shared<ServiceAssets>(bundle);
        di.registerSingleton<ServiceAssets>(assets);
        syncWait(assets->init());
        return assets;
    }
    // Level, caller and text, without the time stamp.
    QStringList lines() const {
        // Drops the first two fields separated by spaces, the date and the time, so expected lines
        // can be compared in full.
        QStringList result;
        for (const QString& line : capture->lines) result << line.section(QLatin1Char(' '), 2);
        return result;
    }

    QTemporaryDir dir;
    std::shared_ptr<AssetBundle> bundle;
    std::shared_ptr<CapturingOutput> capture;
};

TEST_F(BrandAssetsTest, ExistsByPathAndByName) {
    // "ghost" is listed but its file is not written, so being named is not enough to exist.
    writeAsset("assets/build_assets.json",
               R"({"logo": "assets/images/logo.png", "ghost": "assets/images/ghost.png"})");
    writeAsset("assets/images/logo.png", "png");
    auto assets = started();

    const QList<std::pair<QString, bool>> cases{
        {"assets/images/logo.png", true},
        {"logo", true},
        {"assets/images/ghost.png", false},
        {"ghost", false},
        {"unknown", false},
        {"fake", false},
    };
    for (const auto& [key, exists] : cases)
        EXPECT_EQ(assets->isAssetExists(key), exists) << key.toStdString();

    const QStringList log = lines();
    EXPECT_TRUE(
        log.contains("[I] [ServiceAssets._loadAsset] Попытка загрузить файл: "
                     "assets/images/logo.png"));
    EXPECT_TRUE(
        log.contains("[I] [ServiceAssets._loadAsset] Файл assets/images/logo.png "
                     "успешно загружен"));
    EXPECT_TRUE(
        log.contains("[I] [ServiceAssets._loadAsset] Ошибка при загрузке файла: "
                     "assets/images/ghost.png. Файл не существует или недоступен."));

    // The bridge is handed no service; it must give the same answers through the registry.
    AssetsBridge bridge;
    EXPECT_TRUE(bridge.exists("logo"));
    EXPECT_FALSE(bridge.exists("ghost"));
}

TEST_F(BrandAssetsTest, EmptyNamedListLoadsNothingQuietly) {
    // Zero bytes are not valid JSON, yet an empty list file counts as a list without entries and
    // logs no error.
    writeAsset("assets/build_assets.json", "");
    auto assets = started();
    EXPECT_TRUE(lines().filter("Попытка загрузить файл").isEmpty());
    EXPECT_TRUE(capture->lines.filter("[E]").isEmpty());
    // Once only.
    syncWait(assets->init());
    EXPECT_EQ(lines().filter("[T] [ServiceAssets.init] Skip - already init").size(), 1);
}

TEST_F(BrandAssetsTest, BrokenNamedListIsLoggedAndInitGoesOn) {
    // Valid JSON whose value is not a path. It costs the named assets but must not keep the
    // preloader below from loading.
    writeAsset("assets/build_assets.json", R"({"logo": 5})");
    writeAsset("assets/images/loader.json", "{}");
    setDesign(QJsonObject{{"preloader_file", "/media/anim/loader.json"}});
    auto assets = started();
    EXPECT_EQ(capture->lines.filter("[E]").filter("Failed load assets").size(), 1);
    // The file name is taken from the end of the configured path and looked up under
    // assets/images/.
    EXPECT_EQ(assets->preloaderAsset(), "assets/images/loader.json");
    EXPECT_TRUE(assets->isAssetExists("assets/images/loader.json"));
    // Not a picture the indicator can draw: the default grid.
    EXPECT_EQ(AssetsBridge().preloaderKind(), "grid");
}

// A named picture that is not packaged draws nothing; an ending the indicator cannot draw
// gives the default grid.
TEST(PreloaderPicture, FollowsTheNamedFileAndWhetherItIsPackaged) {
    // The packaging check is passed in as a function, so this test needs neither files nor a
    // registry.
    const auto packaged = [](const QString& path) {
        return path == "assets/images/spin.PNG" || path == "assets/images/spin.svg";
    };
    // The ending is judged before packaging: "spin.gif" is not packaged, yet it gives "grid" and
    // not "none". Endings match in capitals too, while the URL keeps the spelling of the file. A
    // path ending in a slash has no file name and counts as no picture.
    const struct {
        const char* file;
        PreloaderPicture expected;
    } cases[] = {
        {"", {"grid", ""}},
        {"/media/spin.PNG", {"raster", "qrc:/assets/images/spin.PNG"}},
        {"spin.svg", {"vector", "qrc:/assets/images/spin.svg"}},
        {"/media/missing.png", {"none", ""}},
        {"/media/missing.svg", {"none", ""}},
        {"/media/spin.gif", {"grid", ""}},
        {"/media/folder/", {"grid", ""}},
    };
    for (const auto& c : cases) {
        const PreloaderPicture picture = AssetsBridge::preloaderPicture(c.file, packaged);
        EXPECT_EQ(picture, c.expected) << c.file << " gave " << picture.kind.toStdString();
    }
}

// The indicator reads the design in effect, not the one captured at start.
TEST_F(BrandAssetsTest, PreloaderFollowsTheEffectiveDesign) {
    writeAsset("assets/build_assets.json", "{}");
    writeAsset("assets/images/spin.png", "png");
    setDesign(QJsonObject{{"preloader_file", "/media/spin.png"}});
    auto assets = started();
    EXPECT_EQ(AssetsBridge().preloaderPicture(),
              (PreloaderPicture{"raster", "qrc:/assets/images/spin.png"}));
    // The service is not started again. This file is not packaged, so the kind turns to "none" at
    // once, and clearing the design brings back the grid.
    setDesign(QJsonObject{{"preloader_file", "/media/other.png"}});
    EXPECT_EQ(AssetsBridge().preloaderKind(), "none");
    setDesign({});
    EXPECT_EQ(AssetsBridge().preloaderKind(), "grid");
}

// Without a preloader_file there is no value at all, rather than an empty path, and no image load
// is attempted.
TEST_F(BrandAssetsTest, NoPreloaderWithoutDesignValue) {
    writeAsset("assets/build_assets.json", "{}");
    auto assets = started();
    EXPECT_FALSE(assets->preloaderAsset());
    EXPECT_TRUE(lines().filter("assets/images/").isEmpty());
    EXPECT_EQ(AssetsBridge().preloaderUrl(), "");
    EXPECT_EQ(AssetsBridge().preloaderKind(), "grid");
}

TEST_F(BrandAssetsTest, PromoPlaceholderFollowsPreset) {
    for (const QString preset : {"basic", "classic", "modern"}) {
        setDesign(QJsonObject{{"preset", preset}});
        // The preset names the folder: "classic" gives assets/classic/image_promo.png, and the
        // bridge adds the "qrc:/" prefix for the interface.
        EXPECT_EQ(designedAsset(), "assets/" + preset + "/image_promo.png");
        EXPECT_EQ(AssetsBridge().designedAsset(), "qrc:/assets/" + preset + "/image_promo.png");
        // The shipped program holds the placeholder of every preset.
        EXPECT_TRUE(AssetBundle().load(designedAsset()));
    }
}

TEST_F(BrandAssetsTest, ShippedNamedAssetsAreAllPackaged) {
    // Uses the program's own assets instead of the fixture's folder, so a listed file that was
    // left out of the package fails here.
    ServiceAssets assets(std::make_shared<AssetBundle>());
    syncWait(assets.init());
    for (const QString name : {"promo_basic", "promo_classic", "promo_modern"})
        EXPECT_TRUE(assets.isAssetExists(name)) << name.toStdString();
    EXPECT_TRUE(capture->lines.filter("[E]").isEmpty());
}

}  // namespace
