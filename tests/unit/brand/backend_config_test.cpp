/*
 * Checks loading of the build configuration over HTTPS from a local server, followed by the font
 * step. The fixture swaps in a downloader that records its calls, or fails on demand, and points
 * the service at the server with a secret. The server's answer becomes the build configuration,
 * and the same address is asked again for the fonts.
 */
#include "brand/font_downloader.h"
#include "brand_test_fixture.h"
#include "common/tiny_https_server.h"

namespace {

class RecordingFontDownloader : public FontDownloader {
public:
    QCoro::Task<void> download(QString host, QJsonObject answer) override {
        // Recorded before the throw, so a failing download still counts as a call.
        calls << qMakePair(host, answer);
        if (fail) throw std::runtime_error("font failed");
        co_return;
    }
    QList<QPair<QString, QJsonObject>> calls;
    bool fail = false;
};

class BackEndConfigTest : public BrandServicesTest {
protected:
    void SetUp() override {
        BrandServicesTest::SetUp();
        trust = std::make_unique<TrustLoopbackCertificate>();
        downloader = std::make_shared<RecordingFontDownloader>();
        di.registerSingleton<FontDownloader>(downloader);
    }
    void TearDown() override {
        trust.reset();
        BrandServicesTest::TearDown();
    }
    // The configuration id path, asked over plain http: the service upgrades it.
    void pointAt(const TinyHttpsServer& server) {
        buildConfig()->debugUrl = server.plainUrl("/api/v01/config-app/id/");
        buildConfig()->debugSecret = secret;
    }

    const QString secret = QStringLiteral("Api-Key abcdefgh.0123456789abcdef0123456789abcdef");
    std::shared_ptr<RecordingFontDownloader> downloader;
    std::unique_ptr<TrustLoopbackCertificate> trust;
};

const QByteArray answer = R"({"general_config": {"config": {"preset": "modern",
    "click_house_password": "ch-pass-77"}}, "brands": [{"config": {}}]})";

TEST_F(BackEndConfigTest, LoadsFromTheBackEndAndHandsTheAnswerToTheFonts) {
    TinyHttpsServer server(answer);
    pointAt(server);
    // The temporary asset root is empty, so init() fails on the file step and goes on to the back
    // end.
    syncWait(buildConfig()->init());  // no packaged file here

    EXPECT_TRUE(isModern());
    ASSERT_EQ(server.requests.size(), 2);  // the configuration, then again for the fonts
    for (const QByteArray& request : server.requests) {
        EXPECT_TRUE(request.startsWith("GET /api/v01/config-app/id/ HTTP/1.1"));
        EXPECT_TRUE(request.contains("Authorization: " + secret.toUtf8()));
    }
    ASSERT_EQ(downloader->calls.size(), 1);
    // The downloader gets only host and port, without scheme or path, and the whole answer as
    // JSON.
    EXPECT_EQ(downloader->calls.first().first,
              QStringLiteral("127.0.0.1:%1").arg(server.serverPort()));
    EXPECT_EQ(downloader->calls.first().second, parse(answer));

    const QStringList logged = lines();
    EXPECT_TRUE(
        logged.contains("[I] [ServiceTavlenBuildConfig._initFromBackEnd] "
                        "[ServiceTavlenBuildConfig._initFromBackEnd] завершен"));
    // The answer is logged once, yet neither the password inside it nor the key part of the secret
    // may appear in the log.
    EXPECT_EQ(logged.filter("[ServiceTavlenBuildConfig.fetchFromBackEnd] ответ[").size(), 1);
    EXPECT_FALSE(allText().contains("ch-pass-77"));
    EXPECT_FALSE(allText().contains("abcdefgh.0123456789abcdef0123456789abcdef"));
}

TEST_F(BackEndConfigTest, FontFailureReplacesTheConfigurationWithTheBuiltInOne) {
    TinyHttpsServer server(answer);
    pointAt(server);
    downloader->fail = true;
    syncWait(buildConfig()->initDev());
    // The answer asks for the modern preset, so a basic design shows that the fetched
    // configuration was discarded when the font step failed.
    EXPECT_TRUE(isBasic());
    EXPECT_EQ(buildConfig()->getBuildConfig().generalConfig.deepLinkSchema, "tavlen://");
    EXPECT_TRUE(allText().contains("Ошибка загрузки, подстановка тестового конфига"));
}

TEST_F(BackEndConfigTest, WithoutAFontDownloaderTheFontsAreSkipped) {
    di.unregister<FontDownloader>();
    TinyHttpsServer server(answer);
    pointAt(server);
    syncWait(buildConfig()->initDev());
    EXPECT_TRUE(isModern());
    EXPECT_FALSE(allText().contains("подстановка тестового конфига"));
}

TEST_F(BackEndConfigTest, AnswerThatIsNotAnObjectFails) {
    TinyHttpsServer server("[1, 2]");
    pointAt(server);
    // The fetch is called directly because initDev() catches load errors and puts in the built-in
    // configuration, which would hide the exception.
    EXPECT_THROW(syncWait(buildConfig()->fetchFromBackEnd(secret, buildConfig()->debugUrl)),
                 JsonReadError);
}

}  // namespace
