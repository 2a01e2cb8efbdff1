#include <gtest/gtest.h>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QRawFont>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

#include "brand/asset_bundle.h"
#include "brand/fonts_loader.h"
#include "brand/service_display_scale.h"
#include "brand/service_tavlen_build_config.h"
#include "common/test_support.h"
#include "shell/app.h"
#include "shell/config_product.h"
#include "support/di/registry.h"
#include "ui/controls/remote_images.h"

// A brand font file is named by the configuration ("Local-Bold.ttf", family "Local-Bold"),
// its font calls itself otherwise ("Noto Serif"): designed texts must draw with that file,
// not with the shipped fallback Inter.
namespace {

QByteArray interRegular() {
    return *AssetBundle().load(QStringLiteral("assets/fonts/Inter-Regular.otf"));
}

constexpr int kPixelSize = 48;

// Letters whose widths tell these fonts and their weights apart.
const QString kSample = QStringLiteral("Шиншилла 111 Imm");

qreal fileAdvance(const QByteArray& bytes) {
    return fontFileAdvance(bytes, kSample, kPixelSize);
}

// Designed texts (the design's "big", "basic", "medium" and "name" styles, each set to one
// configured family) above reference texts asking for the real fonts by their own names.
const char* kScene = R"(
import GuestScreen.Controls
import QtQuick
Window {
    width: 900
    height: 760
    visible: true
    color: "white"
    Column {
        x: 20
        y: 10
        spacing: 8
        Text { objectName: "bold"; text: sample; color: "black"; font: Design.fonts.big }
        Text { objectName: "regular"; text: sample; color: "black"; font: Design.fonts.basic }
        Text { objectName: "sameName"; text: sample; color: "black"; font: Design.fonts.medium }
        Text { objectName: "absent"; text: sample; color: "black"; font: Design.fonts.name }
        Text { objectName: "serifBoldReference"; text: sample; color: "black"
               font { family: "Noto Serif"; weight: Font.Bold; pixelSize: 48 } }
        Text { objectName: "serifReference"; text: sample; color: "black"
               font { family: "Noto Serif"; pixelSize: 48 } }
        Text { objectName: "sansReference"; text: sample; color: "black"
               font { family: "Noto Sans"; pixelSize: 48 } }
        Text { objectName: "interReference"; text: sample; color: "black"
               font { family: "Inter"; pixelSize: 48 } }
    }
    property string sample
}
)";

// Where the brand's files come from.
enum class FontSource { Documents, PackagedAssets };

std::ostream& operator<<(std::ostream& out, FontSource source) {
    return out << (source == FontSource::Documents ? "Documents" : "PackagedAssets");
}

// Ink of a drawn text: the columns holding dark pixels and how dark they are in all.
struct Ink {
    int left = -1;
    int right = -1;
    double darkness = 0;
    int width() const { return left < 0 ? 0 : right - left + 1; }
};

class BrandFontsRender : public ::testing::TestWithParam<FontSource> {
protected:
    void SetUp() override {
        ASSERT_TRUE(home.isValid() && assets.isValid() && emptyDocuments.isValid());
        startAppServices(home.path());
        di.get<ServiceDisplayScale>()->init(QSizeF(1024, 768), 1.0);
    }
    void TearDown() override {
        window.reset();
        engine.reset();
        di.reset();
    }

    // The brand's file names, other per source so that each case registers its own.
    static QString brandName(const char* weight) {
        return (GetParam() == FontSource::Documents ? QStringLiteral("Local-")
                                                    : QStringLiteral("Packaged-")) +
               QLatin1String(weight);
    }

    // The brand's design: each style in a family of its own file, one family with no file.
    static void configureDesign() {
        BuildConfig config = di.get<ServiceTavlenBuildConfig>()->getBuildConfig();
        const QByteArray design = QStringLiteral(R"({
            "design_config_basic": {
                "big": {"size": 48, "font_family": "/media/fonts/%1.ttf"},
                "basic": {"size": 48, "font_family": "%2"},
                "medium": {"size": 48, "font_family": "Noto Sans"},
                "name": {"size": 48, "font_family": "Absent-Bold"}
            }})")
                                      .arg(brandName("Bold"), brandName("Regular"))
                                      .toUtf8();
        config.generalConfig.config =
            DesignConfig::fromJson(QJsonDocument::fromJson(design).object());
        di.get<ServiceTavlenBuildConfig>()->setBuildConfig(config);
    }

    // Puts the files where the source keeps them and registers them the way the program
    // does at start-up.
    FontsLoadResult loadBrandFonts() const {
        const QList<std::pair<QString, QByteArray>> files{
            {brandName("Bold") + ".ttf", notoFont("NotoSerif-Bold.ttf")},
            {brandName("Regular") + ".ttf", notoFont("NotoSerif-Regular.ttf")},
            // Named as its font calls itself.
            {QStringLiteral("Noto Sans.ttf"), notoFont("NotoSans-Regular.ttf")}};
        const BuildConfig config = di.get<ServiceTavlenBuildConfig>()->getBuildConfig();
        if (GetParam() == FontSource::Documents) {
            // The program's own documents folder, inside this test's home.
            const QString documents =
                QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
            EXPECT_TRUE(documents.startsWith(home.path())) << documents.toStdString();
            if (!documents.startsWith(home.path())) return {};
            for (const auto& [name, bytes] : files) write(documents + "/" + name, bytes);
            return syncWait(FontsLoader().loadFonts(config));
        }
        write(assets.filePath("FontManifest.json"), R"([{"family": "Inter"}])");
        for (const auto& [name, bytes] : files)
            write(assets.filePath("assets/fonts/" + name), bytes);
        return syncWait(
            FontsLoader(emptyDocuments.path(), std::make_shared<AssetBundle>(assets.path()))
                .loadFonts(config));
    }

    static void write(const QString& path, const QByteArray& bytes) {
        QDir().mkpath(QFileInfo(path).path());
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }

    void open() {
        engine = std::make_unique<QQmlEngine>();
        prepareViewEngine(*engine);
        QQmlComponent component(engine.get());
        component.setData(kScene, QUrl(QStringLiteral("qrc:/test/BrandFonts.qml")));
        window.reset(qobject_cast<QQuickWindow*>(component.create()));
        ASSERT_NE(window, nullptr) << component.errorString().toStdString();
        window->setProperty("sample", kSample);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get(), 5000));
    }

    QQuickItem* text(const char* name) const {
        auto* found = window->findChild<QQuickItem*>(QLatin1String(name));
        EXPECT_NE(found, nullptr) << name;
        return found;
    }
    qreal laidOutWidth(const char* name) const {
        return text(name)->property("contentWidth").toReal();
    }

    static Ink inkOf(const QImage& shot, const QQuickItem* item) {
        const QRect area =
            item->mapRectToScene(QRectF(0, 0, item->width(), item->height())).toAlignedRect() &
            shot.rect();
        Ink ink;
        for (int x = area.left(); x <= area.right(); ++x) {
            for (int y = area.top(); y <= area.bottom(); ++y) {
                const int darkness = 255 - qGray(shot.pixel(x, y));
                ink.darkness += darkness;
                if (darkness < 96) continue;
                if (ink.left < 0) ink.left = x;
                ink.right = x;
            }
        }
        return ink;
    }

    QTemporaryDir home;
    QTemporaryDir assets;
    QTemporaryDir emptyDocuments;
    std::unique_ptr<QQmlEngine> engine;
    std::unique_ptr<QQuickWindow> window;
};

TEST_P(BrandFontsRender, DesignedTextsDrawWithTheBrandsFilesAndInterOnlyWithoutOne) {
    configureDesign();
    // In the documents folder the fonts register before the window, as at start-up; the
    // packaged ones after it is shown, and the shown texts take them.
    const bool before = GetParam() == FontSource::Documents;
    FontsLoadResult result;
    if (before) result = loadBrandFonts();
    open();
    if (!before) result = loadBrandFonts();
    QStringList registered = result.registered;
    QStringList expected{brandName("Bold"), brandName("Regular"), QStringLiteral("Noto Sans")};
    registered.sort();
    expected.sort();
    EXPECT_EQ(registered.join(", ").toStdString(), expected.join(", ").toStdString());
    EXPECT_EQ(result.skipped.join(", ").toStdString(), "Absent-Bold");
    ASSERT_NE(window, nullptr);

    const qreal serifBold = fileAdvance(notoFont("NotoSerif-Bold.ttf"));
    const qreal serif = fileAdvance(notoFont("NotoSerif-Regular.ttf"));
    const qreal sans = fileAdvance(notoFont("NotoSans-Regular.ttf"));
    const qreal inter = fileAdvance(interRegular());
    // The sample tells every one of them apart.
    EXPECT_GT(serifBold - serif, 10);
    EXPECT_GT(serif - inter, 20);
    EXPECT_GT(sans - inter, 20);
    EXPECT_GT(std::abs(serif - sans), 5);

    // Laid out in the brand's files' glyphs (kerning aside); the missing one in Inter.
    EXPECT_TRUE(waitUntil([&] { return std::abs(laidOutWidth("bold") - serifBold) < 3; }))
        << laidOutWidth("bold") << " wide, the brand's file " << serifBold << ", Inter " << inter;
    EXPECT_NEAR(laidOutWidth("regular"), serif, 3);
    EXPECT_NEAR(laidOutWidth("sameName"), sans, 3);
    EXPECT_NEAR(laidOutWidth("absent"), inter, 3);
    EXPECT_DOUBLE_EQ(laidOutWidth("bold"), laidOutWidth("serifBoldReference"));
    EXPECT_DOUBLE_EQ(laidOutWidth("regular"), laidOutWidth("serifReference"));
    EXPECT_DOUBLE_EQ(laidOutWidth("sameName"), laidOutWidth("sansReference"));
    EXPECT_DOUBLE_EQ(laidOutWidth("absent"), laidOutWidth("interReference"));

    // Drawn as the real fonts draw: the same ink, as wide and as dark.
    QTest::qWait(50);
    const QImage shot = window->grabWindow();
    ASSERT_FALSE(shot.isNull());
    QDir().mkpath(GS_ARTIFACTS_DIR);
    EXPECT_TRUE(shot.save(QStringLiteral(GS_ARTIFACTS_DIR "/brand_fonts_%1.png")
                              .arg(before ? "documents" : "packaged")));
    const std::pair<const char*, const char*> pairs[] = {{"bold", "serifBoldReference"},
                                                         {"regular", "serifReference"},
                                                         {"sameName", "sansReference"},
                                                         {"absent", "interReference"}};
    for (const auto& [designed, reference] : pairs) {
        const Ink drawn = inkOf(shot, text(designed));
        const Ink expected = inkOf(shot, text(reference));
        EXPECT_GT(expected.width(), 200) << reference;
        EXPECT_NEAR(drawn.left, expected.left, 1) << designed;
        EXPECT_NEAR(drawn.width(), expected.width(), 1) << designed;
        EXPECT_NEAR(drawn.darkness, expected.darkness, expected.darkness * 0.03) << designed;
    }
    // The bold face is the darker one: each file drew its own weight.
    EXPECT_GT(inkOf(shot, text("bold")).darkness, inkOf(shot, text("regular")).darkness * 1.1);
}

INSTANTIATE_TEST_SUITE_P(Sources, BrandFontsRender,
                         ::testing::Values(FontSource::Documents, FontSource::PackagedAssets),
                         [](const auto& info) {
                             std::ostringstream name;
                             name << info.param;
                             return name.str();
                         });

}  // namespace
