#include <gtest/gtest.h>

#include "common/test_support.h"
#include "common/tiny_https_server.h"
#include "support/di/registry.h"
#include "support/http/http_client.h"

namespace {

// Every call checks the server's certificate: a self-signed one is refused, not answered.
TEST(HttpTls, ASelfSignedServerIsRefusedUntilItsCertificateIsTrusted) {
    resetRegistryWithCapturingLogger();
    TinyHttpsServer server("{}");
    HttpClient client;
    const HttpRequest request{
        "GET",
        QUrl(QStringLiteral("https://127.0.0.1:%1/config").arg(server.serverPort())),
        {},
        {},
        HttpBodyKind::none,
        {}};
    try {
        syncWait(client.send(request));
        ADD_FAILURE() << "a self-signed server was answered";
    } catch (const HttpError& error) {
        EXPECT_EQ(error.kind(), HttpError::Kind::badCertificate) << error.message().toStdString();
    }
    EXPECT_TRUE(server.requests.isEmpty());  // nothing was sent to it

    // Trusted, the same server answers: the refusal was about its certificate alone.
    const TrustLoopbackCertificate trust;
    HttpClient trusting;
    EXPECT_EQ(syncWait(trusting.send(request)).statusCode, 200);
    di.reset();
}

}  // namespace
