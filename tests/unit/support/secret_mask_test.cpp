#include <gtest/gtest.h>

#include "secret_mask.h"

namespace {

TEST(SecretMask, MasksSecretsAtAnyDepthOfJsonAndFormBodies) {
    const std::vector<std::pair<QString, QString>> cases = {
        {R"({"access_token":"a","refresh_token":"r","expires_in":300})",
         R"({"access_token":"***","expires_in":300,"refresh_token":"***"})"},
        {R"({"rabbit_mq_config":{"user":"u","password":"p","host":"h"}})",
         R"({"rabbit_mq_config":{"host":"h","password":"***","user":"u"}})"},
        {R"({"config":{"data":{"settings_pin":"1234","session_timeout_minutes":5}}})",
         R"({"config":{"data":{"session_timeout_minutes":5,"settings_pin":"***"}}})"},
        {R"([{"Authorization":"Bearer x"},{"maps":{"api_key":"k","yandex_web_api_key":"y","map_style":"dark"}}])",
         R"([{"Authorization":"***"},{"maps":{"api_key":"***","map_style":"dark","yandex_web_api_key":"***"}}])"},
        {R"({"click_house_password":"c","app_metrica_key":"m","settings_pin":null})",
         R"({"app_metrica_key":"***","click_house_password":"***","settings_pin":null})"},
        {"grant_type=password&username=guest-screen-app&password=s3cr%26t&client_id=x",
         "grant_type=password&username=guest-screen-app&password=***&client_id=x"},
        {"grant_type=refresh_token&refresh_token=abc",
         "grant_type=refresh_token&refresh_token=***"},
        {"plain text with password inside", "plain text with password inside"},
        {"{broken json password", "{broken json password"},
    };
    for (const auto& [input, expected] : cases)
        EXPECT_EQ(SecretMask::maskText(input), expected) << input.toStdString();
}

TEST(SecretMask, HeadersByName) {
    EXPECT_EQ(SecretMask::maskHeader("authorization", "Bearer abc"), "***");
    EXPECT_EQ(SecretMask::maskHeader("Content-Type", "application/json"), "application/json");
}

}  // namespace

TEST(SecretMaskBody, HugeBodyIsMaskedWholeThenCut) {
    // A body cut before masking would no longer parse, and its early secret would pass.
    const QByteArray body =
        "{\"password\":\"hunter2-secret\",\"lines\":\"" + QByteArray(60000, 'x') + "\"}";
    const QString logged = SecretMask::maskBody(body);
    EXPECT_FALSE(logged.contains(QStringLiteral("hunter2")));
    EXPECT_LE(logged.size(), SecretMask::maxLoggedBody + 20);
    EXPECT_TRUE(logged.endsWith(QStringLiteral("…(%1 bytes)").arg(body.size())));
    EXPECT_EQ(SecretMask::maskBody("{\"a\":1}"), QStringLiteral("{\"a\":1}"));
}
