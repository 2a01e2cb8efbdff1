/*
 * Tests the masking of secrets in text that may be logged. Text that parses as JSON is masked by
 * key, also inside nested objects and lists, form bodies are masked by field name, and text that
 * does not parse is searched for keys followed by a value. maskBody takes raw bytes and also cuts
 * a long body, leaving a mark with its full size, while maskHeader goes by the name of the header.
 */
#include <gtest/gtest.h>

#include "support/secret_mask.h"

namespace {

TEST(SecretMask, MasksSecretsAtAnyDepthOfJsonAndFormBodies) {
    // Masked JSON comes back compact and with sorted keys, the order QJsonObject keeps, so
    // expires_in moves ahead of refresh_token. A null stays null, since it holds no secret. In a
    // form only the field name counts: grant_type=password keeps its value, and the word password
    // without a value after it changes nothing.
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

// Bodies that do not parse (cut, malformed, not JSON at all) still lose every secret.
TEST(SecretMask, MalformedBodiesLoseEverySecret) {
    const QStringList keys = {"password",
                              "access_token",
                              "refresh_token",
                              "settings_pin",
                              "Authorization",
                              "click_house_password",
                              "app_metrica_key",
                              "api_key",
                              "yandex_web_api_key",
                              "token",
                              "secret",
                              "client_secret",
                              "debugSecret",
                              "tokenPassword",
                              "logPushCredentials",
                              "crashReportDsn",
                              "figmaToken",
                              "debugConfigSecret",
                              "defaultSettingsPin",
                              "dsn"};
    // %1 is filled with each of the 20 keys, so the 7 shapes give 140 bodies. S3 begins the secret
    // and occurs nowhere else in them, so finding it afterwards means that the value got through.
    const QStringList shapes = {
        // update_config cut in the middle of the secret
        R"({"method":"update_config","data":{"terminal_id":"t","data":{"%1":"S3cr-et)",
        // trailing comma
        R"({"method":"update_config","data":{"%1": "S3cr-et", }})",
        // a number, single quotes, key=value and key: value
        R"({"data":{"%1":S3cr-et,"x":1)",
        R"({'data': {'%1': 'S3cr-et'}})",
        R"(garbage %1=S3cr-et&next=1)",
        R"(garbage %1: S3cr-et, next)",
        R"({"%1":"S3\"cr-et" broken)",
    };
    for (const QString& key : keys)
        for (const QString& shape : shapes) {
            const QString body = shape.arg(key);
            const QString masked = SecretMask::maskBody(body.toUtf8());
            EXPECT_FALSE(masked.contains("S3")) << masked.toStdString();
            // The key has to stay readable, so throwing the whole body away would not pass.
            EXPECT_TRUE(masked.contains(key)) << masked.toStdString();
        }
    // Other values stay readable.
    EXPECT_EQ(SecretMask::maskText(R"({"method":"update_config","password":"p","terminal_id":"t)"),
              R"({"method":"update_config","password":"***","terminal_id":"t)");
    // A key has to match as a whole name: tokens and my_token contain token but are not in the
    // list, so their numbers stay.
    EXPECT_EQ(SecretMask::maskText("tokens: 3, my_token=5"), "tokens: 3, my_token=5");
}

TEST(SecretMask, HeadersByName) {
    // HTTP header names ignore case, so the lower-case spelling must be masked too, and the word
    // Bearer goes along with the value.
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
    // The 20 characters over the limit leave room for the cut mark. Its number is the size of the
    // whole body, not of the part that was kept.
    EXPECT_LE(logged.size(), SecretMask::maxLoggedBody + 20);
    EXPECT_TRUE(logged.endsWith(QStringLiteral("…(%1 bytes)").arg(body.size())));
    EXPECT_EQ(SecretMask::maskBody("{\"a\":1}"), QStringLiteral("{\"a\":1}"));
    // Without a secret only the logged head is decoded; it reads as the body begins.
    const QByteArray context = "{\"greetingText\":\"" + QString(20000, u'Щ').toUtf8() + "\"}";
    // The letter Щ takes two bytes in UTF-8, so these 20000 letters make over 40000 bytes. The
    // limit is checked in characters of the result, while the mark gives bytes, and the kept start
    // must still read as whole letters.
    const QString head = SecretMask::maskBody(context);
    EXPECT_LE(head.size(), SecretMask::maxLoggedBody + 20);
    EXPECT_TRUE(head.startsWith(QStringLiteral("{\"greetingText\":\"ЩЩЩ")));
    EXPECT_TRUE(head.endsWith(QStringLiteral("…(%1 bytes)").arg(context.size())));
}

// The quick test before masking finds a key in any case, after any text, up to the last byte.
TEST(SecretMaskBody, AKeyIsFoundWhereverItStands) {
    // Puts 10000 bytes of two-byte letters ahead of the key. The second body has one letter more,
    // which moves its key on by two bytes, and the last one is not JSON at all, with the secret
    // running up to the final byte.
    const QByteArray cyrillic = QString(5000, u'Щ').toUtf8();
    for (const QByteArray& body :
         {QByteArray("{\"x\":\"") + cyrillic + "\",\"CrashReportDSN\":\"k-1\"}",
          QByteArray("{\"x\":\"") + cyrillic + "Щ\",\"TOKEN\":\"k-1\"}",
          QByteArray("{\"defaultSettingsPIN\":\"k-1\"}"), cyrillic + " password=k-1"}) {
        const QString logged = SecretMask::maskBody(body);
        // The secret is short and stands near the end, so on a failure the last 60 characters are
        // enough to show it.
        EXPECT_FALSE(logged.contains(QStringLiteral("k-1"))) << logged.right(60).toStdString();
    }
    // A key cut by the end of the text is no key.
    EXPECT_EQ(SecretMask::maskBody("tok"), QStringLiteral("tok"));
}
