#include <QSslConfiguration>
#include <QSslKey>
#include <QSslServer>
#include <QSslSocket>

#include "brand/font_downloader.h"
#include "brand_test_fixture.h"

namespace {

// A loopback HTTPS server with a test certificate; answers every request with one reply.
class TinyHttpsServer : public QSslServer {
public:
    explicit TinyHttpsServer(QByteArray body) : _body(std::move(body)) {
        QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
        tls.setLocalCertificate(QSslCertificate(fixture("tls/loopback.crt")));
        tls.setPrivateKey(QSslKey(fixture("tls/loopback.key"), QSsl::Rsa));
        tls.setPeerVerifyMode(QSslSocket::VerifyNone);
        setSslConfiguration(tls);
        listen(QHostAddress::LocalHost);
        connect(this, &QTcpServer::pendingConnectionAvailable, this, [this] {
            while (QTcpSocket* socket = nextPendingConnection()) {
                connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
                    requests << socket->readAll();
                    socket->write(
                        "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\n"
                        "Connection: close\r\nContent-Length: " +
                        QByteArray::number(_body.size()) + "\r\n\r\n" + _body);
                    socket->disconnectFromHost();
                });
                connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            }
        });
    }
    QList<QByteArray> requests;

private:
    QByteArray _body;
};

class RecordingFontDownloader : public FontDownloader {
public:
    QCoro::Task<void> download(QString host, QJsonObject answer) override {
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
        _defaultTls = QSslConfiguration::defaultConfiguration();
        QSslConfiguration trusting = _defaultTls;
        trusting.addCaCertificate(QSslCertificate(fixture("tls/loopback.crt")));
        QSslConfiguration::setDefaultConfiguration(trusting);
        downloader = std::make_shared<RecordingFontDownloader>();
        di.registerSingleton<FontDownloader>(downloader);
    }
    void TearDown() override {
        QSslConfiguration::setDefaultConfiguration(_defaultTls);
        BrandServicesTest::TearDown();
    }
    // The configuration id path, asked over plain http: the service upgrades it.
    void pointAt(const TinyHttpsServer& server) {
        buildConfig()->debugUrl =
            QStringLiteral("http://127.0.0.1:%1/api/v01/config-app/id/").arg(server.serverPort());
        buildConfig()->debugSecret = secret;
    }

    const QString secret = QStringLiteral("Api-Key abcdefgh.0123456789abcdef0123456789abcdef");
    std::shared_ptr<RecordingFontDownloader> downloader;

private:
    QSslConfiguration _defaultTls;
};

const QByteArray answer = R"({"general_config": {"config": {"preset": "modern",
    "click_house_password": "ch-pass-77"}}, "brands": [{"config": {}}]})";

TEST_F(BackEndConfigTest, LoadsFromTheBackEndAndHandsTheAnswerToTheFonts) {
    TinyHttpsServer server(answer);
    pointAt(server);
    syncWait(buildConfig()->init());  // no packaged file here

    EXPECT_TRUE(isModern());
    ASSERT_EQ(server.requests.size(), 2);  // the configuration, then again for the fonts
    for (const QByteArray& request : server.requests) {
        EXPECT_TRUE(request.startsWith("GET /api/v01/config-app/id/ HTTP/1.1"));
        EXPECT_TRUE(request.contains("Authorization: " + secret.toUtf8()));
    }
    ASSERT_EQ(downloader->calls.size(), 1);
    EXPECT_EQ(downloader->calls.first().first,
              QStringLiteral("127.0.0.1:%1").arg(server.serverPort()));
    EXPECT_EQ(downloader->calls.first().second, parse(answer));

    const QStringList logged = lines();
    EXPECT_TRUE(
        logged.contains("[I] [ServiceTavlenBuildConfig._initFromBackEnd] "
                        "[ServiceTavlenBuildConfig._initFromBackEnd] завершен"));
    EXPECT_EQ(logged.filter("[ServiceTavlenBuildConfig.fetchFromBackEnd] ответ[").size(), 1);
    EXPECT_FALSE(allText().contains("ch-pass-77"));
    EXPECT_FALSE(allText().contains("abcdefgh.0123456789abcdef0123456789abcdef"));
}

TEST_F(BackEndConfigTest, FontFailureReplacesTheConfigurationWithTheBuiltInOne) {
    TinyHttpsServer server(answer);
    pointAt(server);
    downloader->fail = true;
    syncWait(buildConfig()->initDev());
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
    EXPECT_THROW(syncWait(buildConfig()->fetchFromBackEnd(secret, buildConfig()->debugUrl)),
                 JsonReadError);
}

}  // namespace
