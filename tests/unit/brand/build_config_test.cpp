/*
 * Checks the build configuration model, the shared link, file and error helpers, and the order in
 * which the service looks for a configuration. init() tries the packaged file first, then the back
 * end, and last the configuration built into the program, so a test tells the source apart by
 * preset, title or log lines. The service tests start with an address where nothing is expected to
 * answer, which makes the back end step fail unless a test points it elsewhere.
 */
#include <QFile>
#include <QJsonArray>

#include "brand/brand_core.h"
#include "brand_test_fixture.h"
#include "common/tiny_http_server.h"

namespace {

const QString unreachable = QStringLiteral("http://127.0.0.1:9/api/v01/config-app/x/");

TEST(BrandBuildConfigModel, ServerUrlNormalisedAndAllKeysWritten) {
    // A slash is added only when the address lacks one; an empty or absent address becomes a bare
    // slash.
    const std::pair<const char*, const char*> urls[] = {
        {R"({"server_url":"https://a.example"})", "https://a.example/"},
        {R"({"server_url":"https://a.example/"})", "https://a.example/"},
        {R"({"server_url":""})", "/"},
        {R"({})", "/"},
    };
    for (const auto& [json, expected] : urls) {
        const auto localization = Localization::fromJson(QJsonDocument::fromJson(json).object());
        EXPECT_EQ(localization.serverUrl, QLatin1String(expected)) << json;
    }
    // A default configuration writes its text fields as empty strings. The firebase and google
    // keys are left out here, and appear further down once the input has them.
    EXPECT_EQ(BuildConfig().jsonText(),
              R"({"general_config":{"title":"","slug":"","icon":"","icon_background_color":"",)"
              R"("appstore_app_id":"","google_play_app_id":"","app_gallery_app_id":"",)"
              R"("intercom_app_id":"","intercom_ios_api_key":"","intercom_android_api_key":"",)"
              R"("deep_link_schema":"","vendor_version":"","miniapp_auth_url":"","config":{}},)"
              R"("localizations":[],"texts_model":{}})");

    const QJsonObject full = QJsonDocument::fromJson(R"({
        "general_config": {"title": "T", "firebase_config": {"ios_app_id": "i"},
                           "google_service_info": "g", "config": {"preset": "modern"}},
        "localizations": [{"name": "L", "associated_domains": ["d"],
                           "brands": [{"name": "B", "config": {"caps": false}}]}],
        "texts_model": {"a": "b"}})")
                                 .object();
    const BuildConfig config = BuildConfig::fromJson(full);
    EXPECT_EQ(BuildConfig::fromJson(config.toJson().toJsonValue().toObject()), config);
    EXPECT_TRUE(config.generalConfig.config.isModern());
    EXPECT_FALSE(config.localizations.first().brands.first().config.isDefaultUpperCase());
    EXPECT_TRUE(config.jsonText().contains(
        R"("firebase_config":{"android_package_name":"","ios_app_id":"i","ios_bundle_id":""},"google_service_info":"g"})"));

    // Each input puts a value of the wrong kind at a different place; the last has a colour that
    // is not hex. All must throw rather than fall back to defaults.
    for (const char* bad :
         {R"({"general_config": []})", R"({"general_config": {"title": 1}})",
          R"({"localizations": {}})", R"({"localizations": [1]})",
          R"({"localizations": [{"brands": [{"slug": 2}]}]})",
          R"({"localizations": [{"associated_domains": [1]}]})", R"({"texts_model": []})",
          R"({"general_config": {"config": {"level_1": "#zz"}}})"})
        EXPECT_THROW(BuildConfig::fromJson(QJsonDocument::fromJson(bad).object()), JsonReadError)
            << bad;
}

TEST(BrandBuildConfigModel, GetTranslate) {
    BuildConfig config;
    // Plain text is returned as it is, and an object is searched for its ru entry. Null or absent
    // values give nullopt, but a number in either place is an error.
    config.textsModel =
        QJsonDocument::fromJson(R"({"text": "Заказ", "lang": {"ru": "Итог", "en": "Total"},
        "noRu": {"en": "x"}, "nullRu": {"ru": null}, "null": null, "number": 5, "badRu": {"ru": 1}})")
            .object();
    EXPECT_EQ(config.getTranslate("text"), "Заказ");
    EXPECT_EQ(config.getTranslate("lang"), "Итог");
    EXPECT_EQ(config.getTranslate("noRu"), std::nullopt);
    EXPECT_EQ(config.getTranslate("nullRu"), std::nullopt);
    EXPECT_EQ(config.getTranslate("null"), std::nullopt);
    EXPECT_EQ(config.getTranslate("missing"), std::nullopt);
    EXPECT_THROW(config.getTranslate("number"), JsonReadError);
    EXPECT_THROW(config.getTranslate("badRu"), JsonReadError);
}

TEST(BrandCore, ThrowErrorUnwrapsAndBanner) {
    try {
        throwError("outer", QStringLiteral("inner cause"), QStringLiteral("trace line 1\nline 2"));
    } catch (const AppBuilderException& inner) {
        try {
            // The wrapped exception passes on its own cause and stack trace; only the message is
            // new, so the first message, outer, is dropped.
            throwError("outer 2", std::make_exception_ptr(inner));
        } catch (const AppBuilderException& outer) {
            EXPECT_EQ(outer.message(), "outer 2");
            EXPECT_EQ(outer.cause(), "inner cause");
            EXPECT_EQ(outer.stackTrace(), "trace line 1\nline 2");
            const QString bangs(62, '!');
            EXPECT_EQ(outer.text(), "[TAVLEN SDK]\n" + bangs + "\n" + bangs +
                                        "\nouter 2\nException:\ninner cause\n" + bangs + "\n" +
                                        bangs + "\n");
        }
    }
    try {
        // For an ordinary exception, what() becomes the cause, and a stack trace is supplied
        // although none was passed.
        throwError("plain", std::make_exception_ptr(std::runtime_error("boom")));
    } catch (const AppBuilderException& error) {
        EXPECT_EQ(error.cause(), "boom");
        EXPECT_FALSE(error.stackTrace().isEmpty());
    }
}

TEST(BrandCore, LinkHelpers) {
    struct Row {
        const char* link;
        const char* base;
        const char* core;
        const char* app;
    } rows[] = {
        {"fonts/a.ttf", "http://host", "http://hostfonts/a.ttf", "http://hostfonts/a.ttf"},
        {"/fonts/a.ttf", "http://host", "http://host/fonts/a.ttf", "http://host/fonts/a.ttf"},
        {"/fonts/a.ttf", "http://host/", "http://host//fonts/a.ttf", "http://host/fonts/a.ttf"},
        {"//fonts/a.ttf", "http://host/", "http://host//fonts/a.ttf", "http://host//fonts/a.ttf"},
        {"HTTPS://cdn/x.png", "http://host/", "HTTPS://cdn/x.png", "HTTPS://cdn/x.png"},
        {"https:///x", "", "https://x", "https://x"},
        {"", "http://host/", "", ""},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(useGlobalLinkIfNeed(row.link, row.base), QLatin1String(row.core)) << row.link;
        EXPECT_EQ(useGlobalLinkIfNeedApp(row.link, row.base), QLatin1String(row.app)) << row.link;
    }
}

TEST(BrandCore, LoadAndSaveFiles) {
    const QByteArray longBody(150, 'x');
    TinyHttpServer longServer(TinyHttpServer::ok(longBody));
    EXPECT_EQ(syncWait(loadFile(longServer.url(), "/font.ttf")), longBody);
    TinyHttpServer shortServer(TinyHttpServer::ok("abc"));
    EXPECT_EQ(syncWait(loadFile(shortServer.url(), "/a")), "abc");

    TinyHttpServer missing(TinyHttpServer::ok("no", 404, "Not Found"));
    const QString url = missing.url("/f.ttf");
    try {
        syncWait(loadFile(missing.url(), "/f.ttf"));
        ADD_FAILURE() << "no failure";
    } catch (const AppBuilderException& error) {
        EXPECT_EQ(error.message(),
                  "CAN NOT LOAD FILE WITH URL[" + url + "]. PLEASE CHECK URL GETTING");
        EXPECT_EQ(error.cause(), url + " - 404 Not Found");
    }
    // A failed connection is reported with the same exception type as a bad status.
    EXPECT_THROW(syncWait(loadFile("http://127.0.0.1:9", "/f")), AppBuilderException);

    QTemporaryDir folder;
    const QString path = folder.filePath("Brand-Bold.ttf");
    // The old content is longer than the new, so a save that did not truncate would read back as
    // "newh older and longer content".
    QFile old(path);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("much older and longer content");
    old.close();
    EXPECT_EQ(syncWait(saveFile("new", path)), path);
    QFile saved(path);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    EXPECT_EQ(saved.readAll(), "new");
    EXPECT_THROW(syncWait(saveFile("x", folder.filePath("no/such/folder/f.ttf"))),
                 AppBuilderException);
}

class BuildConfigServiceTest : public BrandServicesTest {
protected:
    void SetUp() override {
        BrandServicesTest::SetUp();
        // Set after the base SetUp(), because buildConfig() looks the service up in the registry
        // filled there.
        buildConfig()->debugUrl = unreachable;
        buildConfig()->debugSecret =
            QStringLiteral("Api-Key abcdefgh.0123456789abcdef0123456789abcdef");
    }
    bool logged(const QString& text) const { return allText().contains(text); }
};

TEST_F(BuildConfigServiceTest, ValidFileIsAppliedWithoutBackEnd) {
    writeAsset(R"({"general_config": {"config": {"preset": "classic",
        "click_house_password": "pw-123"}}, "texts_model": {"orderTitle": "Ваш заказ"}})");
    syncWait(buildConfig()->init());
    EXPECT_TRUE(isClassic());
    EXPECT_TRUE(isDark());
    EXPECT_EQ(buildConfig()->getBuildConfig().getTranslate("orderTitle"), "Ваш заказ");
    EXPECT_EQ(lines().filter("текст файла[").size(), 1);
    EXPECT_TRUE(logged("[ServiceTavlenBuildConfig.initFromFile] завершен"));
    // A valid file ends the search: the fetch must not even be logged, and the file text is logged
    // with the password left out.
    EXPECT_FALSE(logged("fetchFromBackEnd"));
    EXPECT_FALSE(logged("pw-123"));
}

TEST_F(BuildConfigServiceTest, BadFilesFallBackThroughTheBackEnd) {
    // The missing case must come first: the folder lives as long as the fixture object, so a file
    // written by one case is still there for the next, which overwrites it.
    const std::pair<const char*, QByteArray> cases[] = {
        {"missing", QByteArray()},
        {"malformed", "{\"general_config\": "},
        {"not an object", "[1]"},
        {"non-hex colour", R"({"general_config": {"config": {"preset": "modern",
            "design_config_modern": {"general": "#GGGGGG"}}}})"},
        {"wrong text kind", R"({"general_config": {"title": 5}})"},
    };
    for (const auto& [name, content] : cases) {
        SCOPED_TRACE(name);
        // Repeated by hand to give each case an empty log and a service with nothing loaded; the
        // framework's own SetUp() ran once before the loop.
        SetUp();
        if (!content.isNull()) writeAsset(content);
        syncWait(buildConfig()->init());
        EXPECT_TRUE(logged("[ServiceTavlenBuildConfig.initFromFile] Ошибка"));
        EXPECT_TRUE(logged("[ServiceTavlenBuildConfig.fetchFromBackEnd] вызван"));
        EXPECT_TRUE(
            logged("[ServiceTavlenBuildConfig.initDev] Ошибка загрузки, подстановка "
                   "тестового конфига (in ServiceTavlenBuildConfig._initFromBackEnd)"));
        // The built-in configuration: basic, light, one brand.
        const BuildConfig& config = buildConfig()->getBuildConfig();
        EXPECT_EQ(config.generalConfig.deepLinkSchema, "tavlen://");
        EXPECT_EQ(config.generalConfig.config.codeType, "qr");
        ASSERT_EQ(config.localizations.size(), 1);
        EXPECT_EQ(config.localizations.first().brands.size(), 1);
        EXPECT_TRUE(isBasic());
        EXPECT_TRUE(isLight());
        EXPECT_FALSE(logged("abcdefgh.0123456789abcdef0123456789abcdef"));
        TearDown();
    }
}

TEST_F(BuildConfigServiceTest, BackEndIsAskedOverHttpsWithTheSecret) {
    TinyHttpServer garbage("garbage\r\n\r\n");
    buildConfig()->debugUrl = garbage.url("/api/v01/config-app/id/");
    syncWait(buildConfig()->initDev());
    // A TLS handshake, not a plain request.
    ASSERT_FALSE(garbage.received.isEmpty());
    // 0x16 is the record type that opens a TLS handshake; a plain request would start with the G
    // of GET. The service was given an http address, so it switched the scheme itself.
    EXPECT_EQ(garbage.received.at(0), char(0x16));
    EXPECT_TRUE(logged("[ServiceTavlenBuildConfig.initDev] Ошибка загрузки"));
    EXPECT_EQ(buildConfig()->getBuildConfig().generalConfig.deepLinkSchema, "tavlen://");
}

TEST_F(BuildConfigServiceTest, DebugLoadedSkipsTheFile) {
    writeAsset(R"({"general_config": {"config": {"preset": "classic"}}})");
    // With this flag set init() passes over the file, so the classic preset written above must not
    // show up; the result is basic, as in the built-in configuration.
    buildConfig()->debugConfigLoaded = true;
    syncWait(buildConfig()->init());
    EXPECT_FALSE(logged("релизный режим"));
    EXPECT_FALSE(logged("текст файла"));
    EXPECT_TRUE(isBasic());
}

TEST_F(BuildConfigServiceTest, ReadingBeforeLoadingIsAProgrammingError) {
    EXPECT_FALSE(buildConfig()->hasBuildConfig());
    EXPECT_THROW(buildConfig()->getBuildConfig(), std::logic_error);
}

TEST_F(BuildConfigServiceTest, PackagedDemoConfiguration) {
    // The default constructor does not use the temporary folder, so the packaged file is found.
    // The instance is new, so the address set in SetUp() does not carry over and is set again.
    di.registerSingleton<ServiceTavlenBuildConfig>(std::make_shared<ServiceTavlenBuildConfig>());
    buildConfig()->debugUrl = unreachable;
    syncWait(buildConfig()->init());
    EXPECT_TRUE(logged("[ServiceTavlenBuildConfig.initFromFile] завершен"));
    const BuildConfig& config = buildConfig()->getBuildConfig();
    // The built-in configuration is basic and light too, so the title, translation and colours are
    // what show that the packaged file was used.
    EXPECT_EQ(config.generalConfig.title, "Demo Bistro");
    EXPECT_EQ(config.getTranslate("orderSummaryTotal"), "К оплате");
    EXPECT_TRUE(isBasic());
    EXPECT_TRUE(isLight());
    const DesignConfig& design = currentDesignConfig();
    EXPECT_EQ(design.designConfigBasic->color("general"), 0xFFC8102E);
    EXPECT_EQ(design.designConfigBasic->color("general_v2"), 0xFF2E7D32);
    EXPECT_EQ(design.designConfigBasic->color("plain_1"), 0xFFFEFEFE);
    EXPECT_EQ(design.buttonBorderRadius, 12);
}

}  // namespace
