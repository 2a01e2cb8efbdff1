/*
 * Checks the settings that come with the product and the refusal of wrong ones. ConfigProduct
 * reads its own file, while Config takes a JSON object, so the second test can spoil one setting
 * at a time in a copy of the good file and expect Config::Invalid.
 */
#include <gtest/gtest.h>
#include <QFile>
#include <QJsonDocument>

#include "shell/config_product.h"

namespace {

TEST(Config, ProductFileGivesEverySetting) {
    const ConfigProduct config;
    EXPECT_EQ(config.componentName(), "guest-screen-app");
    EXPECT_EQ(config.tokenRealm(), "master");
    EXPECT_EQ(config.subscriptionPeriod(), std::chrono::seconds(60));
    EXPECT_EQ(config.dialogTransitionDuration(), std::chrono::milliseconds(200));
    EXPECT_EQ(config.currencySign(), QString::fromUtf8("₽"));
    // This setting may be absent, which reads as no value and not as an error.
    EXPECT_EQ(config.brandSlug(), std::nullopt);
    EXPECT_EQ(config.authBaseUrl().host(), "127.0.0.1");
    EXPECT_EQ(config.defaultSettingsPin().size(), 4);
}

TEST(Config, WrongSettingsAreRefusedByName) {
    const QJsonObject good = ConfigProduct::readProductFile();
    const std::vector<std::pair<QString, QJsonValue>> cases = {
        {"componentName", QJsonValue()}, {"componentName", 5},
        {"authBaseUrl", "not a url"},    {"terminalsBaseUrl", "/relative/path"},
        {"subscriptionPeriod", "60000"}, {"subscriptionPeriod", 1.5},
        {"subscriptionPeriod", -1},      {"brandSlug", 3},
    };
    for (const auto& [key, value] : cases) {
        // A fresh copy for each case, so that a single setting is wrong and the error can concern
        // no other.
        QJsonObject settings = good;
        // A null value in the table stands for a missing key.
        if (value.isNull() && key == "componentName")
            settings.remove(key);
        else
            settings.insert(key, value);
        try {
            Config config(settings);
            // Reached when the constructor did not throw. An exception of another type would leave
            // the loop and fail the test.
            ADD_FAILURE() << "accepted " << key.toStdString();
        } catch (const Config::Invalid& error) {
            EXPECT_TRUE(QString::fromUtf8(error.what()).contains(key)) << error.what();
        }
    }
    QJsonObject withSlug = good;
    withSlug.insert("brandSlug", "demo");
    EXPECT_EQ(Config(withSlug).brandSlug(), QStringLiteral("demo"));
}

}  // namespace
