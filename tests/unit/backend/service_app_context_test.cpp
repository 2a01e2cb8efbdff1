/*
 * Checks the store that holds the current app context and the list of picture links that failed to
 * load. Contexts go in through setContext(), which posts an event on the bus the fixture
 * registers; the picture getters then leave out entries whose link is on the failed list. That
 * list outlives the context and expires by a clock the tests replace, so ten minutes pass without
 * waiting.
 */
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

TEST_F(ServiceAppContextTest, FailedPicturesAreFilteredOut) {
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
    // The failed list survives clear(), so the empty link recorded above still filters the new
    // context. Promotion 4 has no imageUrl at all and drops out too: a missing link is matched as
    // an empty one.
    store.setContext(AppContext::fromBytes(
        R"({"order":{"loyalty":{"promotions":[{"name":"1","imageUrl":""},{"name":"4"}]}}})"));
    EXPECT_TRUE(store.getPromotions().isEmpty());
    EXPECT_EQ(store.failedImageUrls(), QStringList({"b", ""}));
}

// A failed picture comes back for another try after ten minutes; failing again keeps it out
// for another ten. The views hear of its return.
TEST_F(ServiceAppContextTest, FailedPicturesAreRetriedAfterTenMinutes) {
    qint64 now = 1'000'000;
    store.setClock([&] { return now; });
    store.setContext(AppContext::fromBytes(R"({"greetingPromoImages":["a","b"]})"));
    posted = 0;
    EXPECT_TRUE(store.addFailedImageUrl("a"));
    EXPECT_FALSE(store.addFailedImageUrl("a"));
    now += 4 * 60 * 1000;
    EXPECT_TRUE(store.addFailedImageUrl("b"));
    EXPECT_TRUE(store.getGreetingPromoImages().isEmpty());

    // a failed at 1'000'000 and is due at 1'600'000; this stops at 1'599'999, one millisecond
    // short.
    now += 6 * 60 * 1000 - 1;
    store.retryFailedImages();
    EXPECT_TRUE(store.getGreetingPromoImages().isEmpty());
    EXPECT_EQ(posted, 0);

    now += 1;
    // The getter checks the clock itself, so a is back before retryFailedImages() runs; that call
    // is what posts the event.
    EXPECT_EQ(store.getGreetingPromoImages(), QStringList{"a"});
    store.retryFailedImages();
    EXPECT_EQ(posted, 1);
    EXPECT_EQ(store.failedImageUrls(), QStringList{"b"});

    // Fails again on its return: out for ten more minutes, b comes back first.
    EXPECT_TRUE(store.addFailedImageUrl("a"));
    now += 4 * 60 * 1000;
    // a failed again at 1'600'000, so it is due at 2'200'000, while b, failed at 1'240'000, is due
    // now at 1'840'000.
    EXPECT_EQ(store.getGreetingPromoImages(), QStringList{"b"});
    now += 6 * 60 * 1000;
    EXPECT_EQ(store.getGreetingPromoImages(), QStringList({"a", "b"}));
}

// The return is announced by the store's own timer, without anyone asking.
TEST_F(ServiceAppContextTest, TheRetryTimerAnnouncesTheReturn) {
    qint64 now = 0;
    store.setClock([&] { return now; });
    store.setContext(AppContext::fromBytes(R"({"greetingPromoImages":["a"]})"));
    posted = 0;
    store.addFailedImageUrl("a");
    now += ServiceAppContext::failedImageRetryMs - 30;
    store.addFailedImageUrl("z");  // re-arms the timer against the moved clock: ~30 ms left
    // The timer runs in real time but expiry is judged by the injected clock, so each poll moves
    // that clock on by 1 ms; left still, it would stay 30 ms short of the end.
    EXPECT_TRUE(waitUntil(
        [&] {
            now += 1;
            return posted > 0;
        },
        2000));
    EXPECT_EQ(store.getGreetingPromoImages(), QStringList{"a"});
}

}  // namespace
