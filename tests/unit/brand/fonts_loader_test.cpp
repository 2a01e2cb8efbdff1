#include <gtest/gtest.h>
#include <QDir>
#include <QFile>
#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QJsonArray>
#include <QRawFont>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <cstdlib>
#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include "brand/asset_bundle.h"
#include "brand/brand_assets_setup.h"
#include "brand/brand_core.h"
#include "brand/fonts_loader.h"
#include "common/test_support.h"
#include "support/di/registry.h"
#include "ui/controls/design_bridge.h"

namespace {

// A default-built AssetBundle reads the program's own assets, not the fixture's folder. The result
// is dereferenced at once, so this file has to be packaged.
QByteArray shippedFont() {
    return *AssetBundle().load(QStringLiteral("assets/fonts/Inter-Regular.otf"));
}

// The font a designed text of this configured family draws with (the brand's fallback
// "Pragmatica", which this machine lacks, after it, as every design style has).
QFont designFont(const QString& family, int pixelSize = 48) {
    TextStyle style;
    style.family = family;
    style.fallbacks = {QStringLiteral("Pragmatica")};
    style.size = pixelSize;
    return DesignBridge::fontFor(style, 1.0);
}

// Letters whose widths tell these fonts and their weights apart.
const QString kSample = QStringLiteral("Шиншилла 111 Imm");

// The reference width, taken from the file without asking Qt to match a family. Its default size
// must stay equal to the one in designFont, or the two widths no longer compare.
qreal fileAdvance(const QByteArray& bytes, int pixelSize = 48) {
    return fontFileAdvance(bytes, kSample, pixelSize);
}

// The family Qt picked for the Latin and Cyrillic text of the font.
std::string drawnFamily(const QFont& font) {
    // QFontInfo describes the font that was matched, while QFont::family() would merely echo the
    // request, so a silent fallback shows up here.
    return QFontInfo(font).family().toStdString();
}

// Kerning and hinting both move glyph advances, so they are switched off on a copy. That leaves a
// width comparable with fileAdvance to within a pixel.
qreal drawnAdvance(const QFont& font) {
    QFont unkerned = font;
    unkerned.setKerning(false);
    unkerned.setHintingPreference(QFont::PreferNoHinting);
    return QFontMetricsF(unkerned).horizontalAdvance(kSample);
}

// Answers GET requests on loopback from a path -> body table; anything else is a 404.
class TinyHttpServer {
public:
    TinyHttpServer() {
        // No port is given, so the system picks a free one and parallel test runs do not collide.
        server.listen(QHostAddress::LocalHost);
        // The handlers run in the event loop of the thread that built the server, while a test
        // waits for its download. They capture this, so the object must stay in place for as long
        // as it serves.
        QObject::connect(&server, &QTcpServer::newConnection, [this] {
            // One newConnection signal may stand for several waiting connections, so the queue is
            // drained until it returns null.
            while (QTcpSocket* socket = server.nextPendingConnection()) {
                QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
                    // TCP may deliver a request in pieces, so the bytes are gathered per socket
                    // and nothing is answered before the blank line that ends the headers.
                    buffer[socket] += socket->readAll();
                    if (!buffer[socket].contains("\r\n\r\n")) return;
                    // The request line "GET /a.ttf?v=2 HTTP/1.1" splits into three parts, and part
                    // 1 is the target with its query. value(1) gives an empty array if there is no
                    // such part.
                    const QByteArray target = buffer[socket].split(' ').value(1);
                    // Recorded before the lookup, so a request answered with 404 is listed as
                    // well.
                    requests << QString::fromLatin1(target);
                    const auto it = files.constFind(QString::fromLatin1(target));
                    const QByteArray status = it == files.constEnd() ? "404 Not Found" : "200 OK";
                    const QByteArray body = it == files.constEnd() ? QByteArray() : *it;
                    // Content-Length tells the client where the body ends, and "Connection: close"
                    // announces that this socket serves a single answer.
                    socket->write("HTTP/1.1 " + status +
                                  "\r\nContent-Length: " + QByteArray::number(body.size()) +
                                  "\r\nConnection: close\r\n\r\n" + body);
                    // Closing this way still sends the bytes waiting in the write buffer; abort()
                    // would drop them.
                    socket->disconnectFromHost();
                });
                // The socket is the sender of this signal, so it must not be deleted until its
                // handler has returned.
                QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            }
        });
    }
    QString host() const {
        return QStringLiteral("127.0.0.1:") + QString::number(server.serverPort());
    }

    QTcpServer server;
    // Keys are whole request targets, so a query string is part of the key.
    QHash<QString, QByteArray> files;
    QHash<QTcpSocket*, QByteArray> buffer;
    QStringList requests;
};

// Gives a test two empty folders, one read through the bundle as packaged assets and one holding
// downloaded files. A test fills them before it calls loadFonts.
class BrandFontsTest : public ::testing::Test {
protected:
    void SetUp() override {
        capture = resetRegistryWithCapturingLogger();
        ASSERT_TRUE(assetsDir.isValid() && documentsDir.isValid());
        // The second entry has no family and must not stop the loader. "Declared Display" is what
        // makes the configured family "Declared" count as declared by the manifest.
        writeFile(assetsDir.filePath("FontManifest.json"),
                  R"([{"family": "Declared Display"}, {"fonts": []}])");
        bundle = std::make_shared<AssetBundle>(assetsDir.path());
    }
    // The registry is global and outlives the fixture, so it is emptied before the next test.
    void TearDown() override { di.reset(); }

    // Creates the parent folders first, since QFile does not. The file is flushed and closed when
    // the function returns, so a loader started afterwards reads the full content. A failed ASSERT
    // leaves this helper, not the test that called it.
    static void writeFile(const QString& path, const QByteArray& bytes) {
        QDir().mkpath(QFileInfo(path).path());
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    FontsLoader loader() const { return FontsLoader(documentsDir.path(), bundle); }

    // A build configuration naming these families in its general design and one brand.
    static QJsonObject configWith(const QStringList& general, const QStringList& brand) {
        // {"A", "B"} becomes text_styles with style0 naming A and style1 naming B. QJsonObject
        // keeps its keys sorted, so up to ten families iterate in list order; an eleventh,
        // style10, would come before style2.
        auto block = [](const QStringList& families) {
            QJsonObject styles;
            for (int i = 0; i < families.size(); ++i)
                styles.insert(QStringLiteral("style%1").arg(i),
                              QJsonObject{{"font_family", families[i]}});
            return QJsonObject{{"design_config_basic", QJsonObject{{"text_styles", styles}}}};
        };
        // Here brands sit inside a localization, whereas the server answer in the download test
        // nests localizations inside a brand.
        return QJsonObject{
            {"general_config", QJsonObject{{"config", block(general)}}},
            {"localizations", QJsonArray{QJsonObject{
                                  {"config", QJsonObject{}},
                                  {"brands", QJsonArray{QJsonObject{{"config", block(brand)}}}}}}}};
    }

    // A plain substring filter, so it takes a level such as "[E]" or a piece of the message alike.
    QStringList linesAt(const QString& level) const { return capture->lines.filter(level); }

    QTemporaryDir assetsDir;
    QTemporaryDir documentsDir;
    std::shared_ptr<AssetBundle> bundle;
    std::shared_ptr<CapturingOutput> capture;
};

// A name taken from a configuration path becomes a file on disk, so it must be one path segment
// with a font ending. The ending is compared without regard to case.
TEST(BrandFontNames, OnlyPlainFontNamesAreSaved) {
    EXPECT_EQ(FontsLoader::fontFileName("/media/fonts/Brand-Bold.ttf?v=3#x"), "Brand-Bold.ttf");
    // The fragment has to be cut before the last slash is searched for; the other order would give
    // "b".
    EXPECT_EQ(FontsLoader::fontFileName("fonts/Brand.otf#a/b"), "Brand.otf");
    // Windows device names are refused in either case and with an ending after them:
    // "COM1.tar.ttf" is judged by the part before its first dot. "CONSOLE.ttf" passes because it
    // merely begins like one.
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

// Slashes on both sides of the joint collapse into one. A path that already has a scheme is
// returned untouched, and the scheme is recognised in capitals too.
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
    // Its font calls itself "Noto Serif": the configuration knows it by the file's name.
    const QByteArray served = notoFont("NotoSerif-Bold.ttf");
    http.files.insert("/media/fonts/Downloaded-Bold.ttf?v=2", served);
    const QJsonObject block{
        {"design_config_basic",
         QJsonObject{{"a", QJsonObject{{"font_family", "Pragmatica"}}},
                     {"b", QJsonObject{{"font_family", "/media/fonts/Downloaded-Bold.ttf?v=2"}}}}}};
    // A reserved device name with a valid font ending, so the refusal comes from the name and not
    // from the extension.
    const QJsonObject unsafe{{"design_config_modern",
                              QJsonObject{{"c", QJsonObject{{"font_family", "/media/CON.ttf"}}}}}};
    // The same block stands in the general configuration and in the brand, so the font path occurs
    // twice while one request is expected.
    const QJsonObject answer{
        {"general_config", QJsonObject{{"config", block}}},
        {"brands",
         QJsonArray{QJsonObject{{"config", block},
                                {"localizations", QJsonArray{QJsonObject{{"config", unsafe}}}}}}}};

    // One loader is kept for the whole test, because the rejected list is read from it after the
    // download.
    auto fonts = loader();
    syncWait(fonts.download(http.host(), answer));

    // Once per path, the plain family name is not fetched, the unsafe name never asked for.
    EXPECT_EQ(http.requests, QStringList{"/media/fonts/Downloaded-Bold.ttf?v=2"});
    // An unsafe name is reported here and does not fail the download, unlike a file the server
    // cannot deliver.
    EXPECT_EQ(fonts.rejectedDownloads(), QStringList{"/media/CON.ttf"});
    EXPECT_EQ(QDir(documentsDir.path()).entryList(QDir::Files), QStringList{"Downloaded-Bold.ttf"});

    // The configuration now names the family by the saved file's name without its ending.
    const FontsLoadResult result = syncWait(fonts.loadFonts(configWith({"Downloaded-Bold"}, {})));
    EXPECT_EQ(result.registered, QStringList{"Downloaded-Bold"});
    EXPECT_FALSE(linesAt("Found local file for font family Downloaded-Bold.ttf").isEmpty());
    // A text designed in the configuration's family draws with the downloaded file, not
    // with the shipped fallback after it.
    const QFont font = designFont("Downloaded-Bold");
    EXPECT_EQ(drawnFamily(font), "Noto Serif");
    EXPECT_NEAR(drawnAdvance(font), fileAdvance(served), 1.0);
    // Guards the check above: the two fonts differ by more than 20 pixels on this sample, so a
    // fallback to Inter could not pass a tolerance of 1.
    EXPECT_GT(std::abs(fileAdvance(served) - fileAdvance(shippedFont())), 20.0);
}

TEST_F(BrandFontsTest, EachConfiguredFamilyDrawsWithItsOwnFile) {
    // Two files of one font family under their own names, one file named as its font.
    const QByteArray bold = notoFont("NotoSerif-Bold.ttf");
    const QByteArray regular = notoFont("NotoSerif-Regular.ttf");
    const QByteArray sans = notoFont("NotoSans-Regular.ttf");
    writeFile(assetsDir.filePath("assets/fonts/Serif-Bold.ttf"), bold);
    writeFile(documentsDir.filePath("Serif-Regular.ttf"), regular);
    writeFile(documentsDir.filePath("Serif-Italic.ttf"), notoFont("NotoSerif-Italic.ttf"));
    writeFile(documentsDir.filePath("Noto Sans.ttf"), sans);
    writeFile(documentsDir.filePath("Shipped-SemiBold.otf"),
              *AssetBundle().load(QStringLiteral("assets/fonts/Inter-SemiBold.otf")));

    const FontsLoadResult result =
        syncWait(loader().loadFonts(configWith({"Serif-Bold", "Serif-Regular", "Serif-Italic"},
                                               {"Noto Sans", "Absent-Bold", "Shipped-SemiBold"})));
    EXPECT_EQ(result.registered, (QStringList{"Serif-Bold", "Serif-Regular", "Serif-Italic",
                                              "Noto Sans", "Shipped-SemiBold"}));
    EXPECT_EQ(result.skipped, QStringList{"Absent-Bold"});
    EXPECT_FALSE(linesAt("Font family Serif-Bold draws as [Noto Serif] weight 700").isEmpty());

    // The font's own name first, where the configured one stood; the style's fallback
    // "Pragmatica" is neither shipped nor installed, so it is not asked for.
    const QFont boldFont = designFont("Serif-Bold");
    EXPECT_EQ(boldFont.families(), (QStringList{"Noto Serif", "Inter", emojiFontFamily()}));
    EXPECT_EQ(drawnFamily(boldFont), "Noto Serif");
    EXPECT_EQ(QFontInfo(boldFont).weight(), QFont::Bold);
    EXPECT_NEAR(drawnAdvance(boldFont), fileAdvance(bold), 1.0);
    const QFont regularFont = designFont("Serif-Regular");
    EXPECT_EQ(drawnFamily(regularFont), "Noto Serif");
    EXPECT_EQ(QFontInfo(regularFont).weight(), QFont::Normal);
    EXPECT_NEAR(drawnAdvance(regularFont), fileAdvance(regular), 1.0);
    EXPECT_GT(fileAdvance(bold) - fileAdvance(regular), 10.0);
    EXPECT_TRUE(QFontInfo(designFont("Serif-Italic")).italic());
    EXPECT_FALSE(QFontInfo(regularFont).italic());
    // Weights between normal and bold are the file's too.
    EXPECT_EQ(designFont("Shipped-SemiBold").weight(), QFont::DemiBold);
    EXPECT_EQ(QFontInfo(designFont("Shipped-SemiBold")).weight(), QFont::DemiBold);
    // A weight the style names wins over its file's.
    TextStyle light;
    light.family = QStringLiteral("Serif-Bold");
    light.variations = {{QStringLiteral("wght"), 400}};
    EXPECT_EQ(DesignBridge::fontFor(light, 1).weight(), QFont::Normal);
    // The file's own name is the configured one: it draws as before.
    const QFont sansFont = designFont("Noto Sans");
    EXPECT_EQ(drawnFamily(sansFont), "Noto Sans");
    EXPECT_NEAR(drawnAdvance(sansFont), fileAdvance(sans), 1.0);
    // No file: the shipped fallback draws, and is asked for first.
    const QFont absent = designFont("Absent-Bold");
    EXPECT_EQ(absent.families(), (QStringList{"Inter", emojiFontFamily()}));
    EXPECT_EQ(drawnFamily(absent), "Inter");
    EXPECT_NEAR(drawnAdvance(absent), fileAdvance(shippedFont()), 1.0);
    EXPECT_GT(std::abs(fileAdvance(sans) - fileAdvance(shippedFont())), 20.0);
}

TEST_F(BrandFontsTest, FailedDownloadNamesTheFont) {
    TinyHttpServer http;
    // The brand list is empty but present, which is valid. The malformed answer at the end has no
    // general_config.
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
        // FAIL records the failure and returns from the test; it throws nothing, so the catch
        // below does not see it.
        FAIL() << "no failure";
    } catch (const AppBuilderException& error) {
        // The message names the path as configured, and the cause holds the full URL with the HTTP
        // status.
        EXPECT_EQ(error.message(), "Failed load font: [/missing/Gone.ttf]");
        EXPECT_EQ(error.cause(), "http://" + http.host() + "/missing/Gone.ttf - 404 Not Found");
    }
    // A malformed answer fails too.
    EXPECT_ANY_THROW(syncWait(fonts.download(http.host(), QJsonObject{{"brands", QJsonArray{}}})));
}

// Sorts families into three outcomes: registered, failed when a file is found but is not a font,
// and skipped when there is no file to load.
TEST_F(BrandFontsTest, FamiliesFromManifestAssetsAndDocuments) {
    writeFile(assetsDir.filePath("assets/fonts/Broken.ttf"), "this is not a font");
    writeFile(assetsDir.filePath("assets/fonts/Packaged-Bold.otf"), shippedFont());
    // Matches "Packaged" as well, but one file per family is enough. Its content is no font, so
    // reading it would disturb the error count below.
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
    // Two errors for the two broken files; the skipped families add none.
    EXPECT_EQ(linesAt("[E]").size(), 2);
    // "Packaged" is configured twice and listed once, at the place of its first mention.
    EXPECT_FALSE(
        linesAt("Founded fonts [Declared, Broken, Packaged, Missing, Dotted, Local]").isEmpty());
}

// A family the machine has is asked for though nothing was registered for it; one it
// lacks is not: Qt would search every system font for its stand-ins at each size drawn.
TEST(BrandFallbackFonts, OnlyFamiliesTheMachineHasAreAskedFor) {
    registerFallbackFonts();
    const struct {
        QStringList configured;
        QStringList asked;
    } cases[] = {
        {{"DejaVu Sans"}, {"DejaVu Sans", "Inter", emojiFontFamily()}},
        {{"Absent Brand", "DejaVu Serif"}, {"DejaVu Serif", "Inter", emojiFontFamily()}},
        {{"Absent Brand"}, {"Inter", emojiFontFamily()}},
        {{}, {"Inter", emojiFontFamily()}},
    };
    for (const auto& [configured, asked] : cases)
        EXPECT_EQ(designFontFamilies(configured), asked) << configured.join(", ").toStdString();
}

// The shipped font under a family no machine has: its names, in both encodings a font
// file writes them, spelled "Qnter" (same length, so every offset holds).
QByteArray fontOfAnAbsentFamily() {
    QByteArray bytes = shippedFont();
    bytes.replace("Inter", "Qnter");
    const QString from = QStringLiteral("Inter"), to = QStringLiteral("Qnter");
    QByteArray wideFrom, wideTo;
    for (qsizetype i = 0; i < from.size(); ++i) {
        wideFrom += '\0' + QByteArray(1, char(from[i].unicode()));
        wideTo += '\0' + QByteArray(1, char(to[i].unicode()));
    }
    return bytes.replace(wideFrom, wideTo);
}

// Installed families are remembered between texts: the answer must follow fonts that come
// and go while the screen runs.
TEST(BrandFallbackFonts, AFamilyAskedForFollowsFontsAddedAndRemoved) {
    ASSERT_FALSE(QFontDatabase::hasFamily("Qnter"));
    EXPECT_EQ(brandFontFamilies("Qnter"), QStringList{});
    const int id = QFontDatabase::addApplicationFontFromData(fontOfAnAbsentFamily());
    ASSERT_GE(id, 0);
    ASSERT_EQ(QFontDatabase::applicationFontFamilies(id), QStringList{"Qnter"});
    EXPECT_EQ(brandFontFamilies("Qnter"), QStringList{"Qnter"});
    QFontDatabase::removeApplicationFont(id);
    EXPECT_EQ(brandFontFamilies("Qnter"), QStringList{});
}

#if defined(__GLIBC__)
// The shipped faces are read where the program holds them, not copied onto the heap: the
// five of them are 2.4 MB.
TEST(BrandFallbackFonts, ShippedFacesAreReadWhereTheyLie) {
    const auto heapInUse = [] {
        const struct mallinfo2 info = mallinfo2();
        return info.uordblks + info.hblkhd;
    };
    const std::size_t before = heapInUse();
    ASSERT_FALSE(registerFallbackFonts().isEmpty());
    EXPECT_LT(heapInUse() - before, std::size_t(1) << 20) << "bytes the heap grew by";
}
#endif

TEST(BrandFallbackFonts, ShippedInterCoversCyrillic) {
    const QString family = registerFallbackFonts();
    EXPECT_EQ(family, "Inter");
    // The braces matter: with parentheses this line would declare a function instead of a
    // variable.
    const QFontInfo info{QFont(family)};
    EXPECT_EQ(info.family(), "Inter");
    EXPECT_TRUE(QFontDatabase::writingSystems(family).contains(QFontDatabase::Cyrillic));
}

}  // namespace
