#include <gtest/gtest.h>

#include "common/test_support.h"
#include "link/service_app_context.h"
#include "support/di/registry.h"
#include "support/events/app_events.h"

namespace {

class ServiceAppContextTest : public ::testing::Test {
protected:
    void SetUp() override {
        resetRegistryWithCapturingLogger();
        di.registerLazySingleton<ToolsEventBus>([] { return std::make_shared<ToolsEventBus>(); });
        di.get<ToolsEventBus>()->subscribe<EventAppContextChanged>(
            [this](const auto&) { ++posted; });
    }
    void TearDown() override { di.reset(); }

    ServiceAppContext store;
    int posted = 0;
};

TEST_F(ServiceAppContextTest, EverySetPostsAndClearPostsNothing) {
    const AppContext context = AppContext::fromBytes(R"({"terminalId":"p"})");
    store.setContext(context);
    store.setContext(context);
    EXPECT_EQ(posted, 2);
    EXPECT_EQ(store.context()->terminalId, QStringLiteral("p"));
    store.clear();
    EXPECT_FALSE(store.context().has_value());
    EXPECT_EQ(posted, 2);
}

TEST_F(ServiceAppContextTest, FailedPicturesAreFilteredOutForTheRestOfTheRun) {
    EXPECT_TRUE(store.getGreetingPromoImages().isEmpty());
    EXPECT_TRUE(store.getPromotions().isEmpty());
    store.setContext(AppContext::fromBytes(R"({"greetingPromoImages":["a","b","c","b"],
        "order":{"loyalty":{"promotions":[{"name":"1","imageUrl":""},{"name":"2","imageUrl":"b"},{"name":"3","imageUrl":"z"}]}}})"));
    store.addFailedImageUrl("b");
    store.addFailedImageUrl("b");
    EXPECT_EQ(store.failedImageUrls(), QStringList{"b"});
    EXPECT_EQ(store.getGreetingPromoImages(), QStringList({"a", "c"}));
    QStringList names;
    for (const auto& promotion : store.getPromotions()) names << promotion.name;
    EXPECT_EQ(names, QStringList({"1", "3"}));

    store.addFailedImageUrl("");  // "" is dropped only once recorded as failed
    store.clear();
    store.setContext(AppContext::fromBytes(
        R"({"order":{"loyalty":{"promotions":[{"name":"1","imageUrl":""},{"name":"4"}]}}})"));
    EXPECT_TRUE(store.getPromotions().isEmpty());
    EXPECT_EQ(store.failedImageUrls(), QStringList({"b", ""}));
}

}  // namespace
