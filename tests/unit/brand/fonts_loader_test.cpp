#include <gtest/gtest.h>
#include <QDir>
#include <QFile>
#include <QFontDatabase>
#include <QFontInfo>
#include <QJsonArray>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>

#include "asset_bundle.h"
#include "brand_core.h"
#include "common/test_support.h"
#include "di/registry.h"
#include "fonts_loader.h"

namespace {

QByteArray shippedFont() {
    return *AssetBundle().load(QStringLiteral("assets/fonts/Inter-Regular.otf"));
}

// Answers GET requests on loopback from a path -> body table; anything else is a 404.
class TinyHttpServer {
public:
    TinyHttpServer() {
        server.listen(QHostAddress::LocalHost);
        QObject::connect(&server, &QTcpServer::newConnection, [this] {
            while (QTcpSocket* socket = server.nextPendingConnection()) {
                QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
                    buffer[socket] += socket->readAll();
                    if (!buffer[socket].contains("\r\n\r\n")) return;
                    const QByteArray target = buffer[socket].split(' ').value(1);
                    requests << QString::fromLatin1(target);
                    const auto it = files.constFind(QString::fromLatin1(target));
                    const QByteArray status = it == files.constEnd() ? "404 Not Found" : "200 OK";
                    const QByteArray body = it == files.constEnd() ? QByteArray() : *it;
                    socket->write("HTTP/1.1 " + status +
                                  "\r\nContent-Length: " + QByteArray::number(body.size()) +
                                  "\r\nConnection: close\r\n\r\n" + body);
                    socket->disconnectFromHost();
                });
                QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            }
        });
    }
    QString host() const {
        return QStringLiteral("127.0.0.1:") + QString::number(server.serverPort());
    }

    QTcpServer server;
    QHash<QString, QByteArray> files;
    QHash<QTcpSocket*, QByteArray> buffer;
    QStringList requests;
};

class BrandFontsTest : public ::testing::Test {
protected:
    void SetUp() override {
        capture = resetRegistryWithCapturingLogger();
        ASSERT_TRUE(assetsDir.isValid() && documentsDir.isValid());
        writeFile(assetsDir.filePath("FontManifest.json"),
                  R"([{"family": "Declared Display"}, {"fonts": []}])");
        bundle = std::make_shared<AssetBundle>(assetsDir.path());
    }
    void TearDown() override { di.reset(); }

    static void writeFile(const QString& path, const QByteArray& bytes) {
        QDir().mkpath(QFileInfo(path).path());
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    FontsLoader loader() const { return FontsLoader(documentsDir.path(), bundle); }

    // A build configuration naming these families in its general design and one brand.
    static QJsonObject configWith(const QStringList& general, const QStringList& brand) {
        auto block = [](const QStringList& families) {
            QJsonObject styles;
            for (int i = 0; i < families.size(); ++i)
                styles.insert(QStringLiteral("style%1").arg(i),
                              QJsonObject{{"font_family", families[i]}});
            return QJsonObject{{"design_config_basic", QJsonObject{{"text_styles", styles}}}};
        };
        return QJsonObject{
            {"general_config", QJsonObject{{"config", block(general)}}},
            {"localizations", QJsonArray{QJsonObject{
                                  {"config", QJsonObject{}},
                                  {"brands", QJsonArray{QJsonObject{{"config", block(brand)}}}}}}}};
    }

    QStringList linesAt(const QString& level) const { return capture->lines.filter(level); }

    QTemporaryDir assetsDir;
    QTemporaryDir documentsDir;
    std::shared_ptr<AssetBundle> bundle;
    std::shared_ptr<CapturingOutput> capture;
};

TEST(BrandFontNames, OnlyPlainFontNamesAreSaved) {
    EXPECT_EQ(FontsLoader::fontFileName("/media/fonts/Brand-Bold.ttf?v=3#x"), "Brand-Bold.ttf");
    EXPECT_EQ(FontsLoader::fontFileName("fonts/Brand.otf#a/b"), "Brand.otf");
    const QList<std::pair<QString, bool>> names{
        {"Brand-Bold.ttf", true},
        {"Brand.OTF", true},
        {"../x.ttf", false},
        {"a/b.ttf", false},
        {"a\\b.ttf", false},
        {"c:x.ttf", false},
        {".hidden.ttf", false},
        {"CON.ttf", false},
        {"con", false},
        {"Lpt9.otf", false},
        {"COM1.tar.ttf", false},
        {"CONSOLE.ttf", true},
        {"font.exe", false},
        {"font", false},
        {"font.ttf.exe", false},
        {QStringLiteral("bad\nname.ttf"), false},
        {QStringLiteral("bad") + QChar(0x7f) + QStringLiteral(".ttf"), false},
        {"", false},
    };
    for (const auto& [name, safe] : names)
        EXPECT_EQ(FontsLoader::isSafeFontFileName(name), safe) << name.toStdString();
}

TEST(BrandFontNames, HostAndPathJoinWithOneSlash) {
    EXPECT_EQ(FontsLoader::fontUrl("cfg.example", "/media/a.ttf"),
              "http://cfg.example/media/a.ttf");
    EXPECT_EQ(FontsLoader::fontUrl("cfg.example", "media/a.ttf"), "http://cfg.example/media/a.ttf");
    EXPECT_EQ(FontsLoader::fontUrl("cfg.example/", "//media/a.ttf"),
              "http://cfg.example/media/a.ttf");
    EXPECT_EQ(FontsLoader::fontUrl("cfg.example", "HTTPS://cdn.example/a.ttf"),
              "HTTPS://cdn.example/a.ttf");
}

TEST_F(BrandFontsTest, DownloadedFontIsSavedAndRegistered) {
    TinyHttpServer http;
    http.files.insert("/media/fonts/Downloaded-Bold.ttf?v=2", shippedFont());
    const QJsonObject block{
        {"design_config_basic",
         QJsonObject{{"a", QJsonObject{{"font_family", "Pragmatica"}}},
                     {"b", QJsonObject{{"font_family", "/media/fonts/Downloaded-Bold.ttf?v=2"}}}}}};
    const QJsonObject unsafe{{"design_config_modern",
                              QJsonObject{{"c", QJsonObject{{"font_family", "/media/CON.ttf"}}}}}};
    const QJsonObject answer{
        {"general_config", QJsonObject{{"config", block}}},
        {"brands",
         QJsonArray{QJsonObject{{"config", block},
                                {"localizations", QJsonArray{QJsonObject{{"config", unsafe}}}}}}}};

    auto fonts = loader();
    syncWait(fonts.download(http.host(), answer));

    // Once per path, the plain family name is not fetched, the unsafe name never asked for.
    EXPECT_EQ(http.requests, QStringList{"/media/fonts/Downloaded-Bold.ttf?v=2"});
    EXPECT_EQ(fonts.rejectedDownloads(), QStringList{"/media/CON.ttf"});
    EXPECT_EQ(QDir(documentsDir.path()).entryList(QDir::Files), QStringList{"Downloaded-Bold.ttf"});

    const FontsLoadResult result = syncWait(fonts.loadFonts(configWith({"Downloaded-Bold"}, {})));
    EXPECT_EQ(result.registered, QStringList{"Downloaded-Bold"});
    EXPECT_FALSE(linesAt("Found local file for font family Downloaded-Bold.ttf").isEmpty());
    // The configuration's name reaches the font that was registered.
    EXPECT_EQ(QFontInfo(QFont("Downloaded-Bold")).family(), "Inter");
}

TEST_F(BrandFontsTest, FailedDownloadNamesTheFont) {
    TinyHttpServer http;
    const QJsonObject answer{
        {"general_config",
         QJsonObject{
             {"config", QJsonObject{{"design_config_basic",
                                     QJsonObject{{"s", QJsonObject{{"font_family",
                                                                    "/missing/Gone.ttf"}}}}}}}}},
        {"brands", QJsonArray{}}};
    auto fonts = loader();
    try {
        syncWait(fonts.download(http.host(), answer));
        FAIL() << "no failure";
    } catch (const AppBuilderException& error) {
        EXPECT_EQ(error.message(), "Failed load font: [/missing/Gone.ttf]");
        EXPECT_EQ(error.cause(), "http://" + http.host() + "/missing/Gone.ttf - 404 Not Found");
    }
    // A malformed answer fails too.
    EXPECT_ANY_THROW(syncWait(fonts.download(http.host(), QJsonObject{{"brands", QJsonArray{}}})));
}

TEST_F(BrandFontsTest, FamiliesFromManifestAssetsAndDocuments) {
    writeFile(assetsDir.filePath("assets/fonts/Broken.ttf"), "this is not a font");
    writeFile(assetsDir.filePath("assets/fonts/Packaged-Bold.otf"), shippedFont());
    writeFile(assetsDir.filePath("assets/fonts/Packaged-Light.otf"), "never read");
    // Second part "Bold": not a font file of the documents folder.
    writeFile(documentsDir.filePath("Dotted.Bold.ttf"), shippedFont());
    writeFile(documentsDir.filePath("Local.otf"), "not a font either");

    const FontsLoadResult result = syncWait(loader().loadFonts(configWith(
        {"Declared", "Broken", "Packaged"}, {"Missing", "Dotted", "Local", "Packaged"})));

    EXPECT_EQ(result.registered, QStringList{"Packaged"});
    EXPECT_EQ(result.failed, (QStringList{"Broken", "Local"}));
    EXPECT_EQ(result.skipped, (QStringList{"Declared", "Missing", "Dotted"}));
    EXPECT_FALSE(linesAt("Skip font family Declared from FontManifest").isEmpty());
    EXPECT_EQ(linesAt("[W]").filter("Missing").size(), 1);
    EXPECT_EQ(linesAt("[E]").size(), 2);
    EXPECT_FALSE(
        linesAt("Founded fonts [Declared, Broken, Packaged, Missing, Dotted, Local]").isEmpty());
}

TEST(BrandFallbackFonts, ShippedInterCoversCyrillic) {
    const QString family = registerFallbackFonts();
    EXPECT_EQ(family, "Inter");
    const QFontInfo info{QFont(family)};
    EXPECT_EQ(info.family(), "Inter");
    EXPECT_TRUE(QFontDatabase::writingSystems(family).contains(QFontDatabase::Cyrillic));
}

}  // namespace
