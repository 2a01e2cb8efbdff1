/*
 * Checks how the home screen chooses between the idle slide show and the order layout, and how it
 * reacts to failed slides, view sizes and double taps. The context and the list of failed picture
 * addresses live in the ServiceAppContext from the registry, and the model derives its picture
 * from both. Models are locals of the tests, so they are gone before TearDown resets the registry.
 * Log lines are captured, because some behaviour is visible only there.
 */
#include <gtest/gtest.h>

#include <QSignalSpy>

#include "common/test_support.h"
#include "link/service_app_context.h"
#include "support/di/registry.h"
#include "support/events/app_events.h"
#include "ui/home/home_view_model.h"

namespace {

class HomeViewModelTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The capturing output is kept so that tests can search the lines written while the model
        // works.
        log = resetRegistryWithCapturingLogger();
        registerViewServices();
    }
    void TearDown() override { di.reset(); }

    std::shared_ptr<CapturingOutput> log;
};

// The client and promoBar columns are compared only in rows whose picture is "order", so their
// values in "idle" rows have no effect.
struct PictureCase {
    const char* name;
    const char* context;  // none when null
    const char* picture;
    bool paymentCard;
    bool client;
    bool promoBar;
};

TEST_F(HomeViewModelTest, PictureFollowsTheContext) {
    // Idle needs slides and an order that is not known to be open: a missing orderOpened counts
    // like false, while true gives the order layout despite slides. Idle also keeps the payment
    // card hidden on the payment screen.
    const PictureCase cases[] = {
        {"no context", nullptr, "order", false, false, false},
        {"idle with slides",
         R"({"orderOpened":false,"greetingPromoImages":["http://a/1","http://a/2"]})", "idle",
         false, false, false},
        {"open state unknown, slides", R"({"greetingPromoImages":["http://a/1"]})", "idle", false,
         false, false},
        {"no order, no slides", R"({"orderOpened":false})", "order", false, false, false},
        {"order open despite slides",
         R"({"orderOpened":true,"greetingPromoImages":["http://a/1"],"order":{"client":{"name":"Anna"}}})",
         "order", false, true, false},
        {"payment screen", R"({"orderOpened":true,"currentIikoScreen":"OrderPayScreen"})", "order",
         true, false, false},
        {"paid", R"({"orderOpened":true,"order":{"status":"Closed"}})", "order", true, false,
         false},
        {"idle wins over payment",
         R"({"orderOpened":false,"currentIikoScreen":"OrderPayScreen","greetingPromoImages":["http://a/1"]})",
         "idle", false, false, false},
        {"promotions",
         R"({"orderOpened":true,"order":{"loyalty":{"promotions":[{"name":"p","imageUrl":""}]}}})",
         "order", false, false, true},
    };
    for (const auto& c : cases) {
        // All rows run inside one test, so the registry is rebuilt by hand for each. Otherwise a
        // row would start with the context of the row before, and the "no context" case would hold
        // only as long as it stays first.
        di.reset();
        SetUp();
        if (c.context) di.get<ServiceAppContext>()->setContext(AppContext::fromBytes(c.context));
        HomeViewModel model;
        EXPECT_EQ(model.picture(), QLatin1String(c.picture)) << c.name;
        EXPECT_EQ(model.paymentCardShown(), c.paymentCard) << c.name;
        if (QLatin1String(c.picture) == QLatin1String("order")) {
            EXPECT_EQ(model.hasClient(), c.client) << c.name;
            EXPECT_EQ(model.hasPromoBar(), c.promoBar) << c.name;
        }
    }
}

TEST_F(HomeViewModelTest, FailedSlidesTurnIdleIntoTheOrderLayoutOnTheNextContext) {
    HomeViewModel model;
    QSignalSpy changed(&model, &HomeViewModel::changed);
    const auto store = di.get<ServiceAppContext>();
    const auto idle = AppContext::fromBytes(
        R"({"orderOpened":false,"greetingPromoImages":["http://a/1","http://a/2"]})");
    store->setContext(idle);
    EXPECT_EQ(model.picture(), QStringLiteral("idle"));
    store->addFailedImageUrl(QStringLiteral("http://a/1"));
    store->addFailedImageUrl(QStringLiteral("http://a/2"));
    // The same value goes in again; what differs from the first time is the store's failed list,
    // which now holds both slides.
    store->setContext(idle);
    EXPECT_EQ(model.picture(), QStringLiteral("order"));
    // One change from the order layout to idle with the first context, and one back once no slide
    // is left.
    EXPECT_EQ(changed.count(), 2);
}

TEST_F(HomeViewModelTest, SlideThatFailsInTheViewLeavesTheShowAtOnce) {
    const auto store = di.get<ServiceAppContext>();
    store->setContext(AppContext::fromBytes(
        R"({"orderOpened":false,"greetingPromoImages":["http://a/1","file:///etc/passwd"]})"));
    HomeViewModel model;
    // The local file keeps its place in the list and only its source is empty, so it counts as a
    // slide until it is reported as failed.
    ASSERT_EQ(model.greetingImages().size(), 2);
    const auto local = model.greetingImages().at(1).toMap();
    EXPECT_TRUE(local.value("source").toUrl().isEmpty()) << "only http(s) pictures are loaded";

    // The slide is named by the address from the context, because its source is empty and could
    // not identify it.
    model.reportGreetingImageFailed(QStringLiteral("file:///etc/passwd"));
    ASSERT_EQ(model.greetingImages().size(), 1);
    EXPECT_EQ(model.greetingImages().at(0).toMap().value("source").toUrl(), QUrl("http://a/1"));
    model.reportGreetingImageFailed(QStringLiteral("http://a/1"));
    EXPECT_EQ(model.picture(), QStringLiteral("order"));
    EXPECT_TRUE(model.greetingImages().isEmpty());
    // Both reports also reach the shared store, so the failures are remembered outside this model.
    EXPECT_EQ(store->failedImageUrls().size(), 2);
    EXPECT_EQ(log->lines.filter(QStringLiteral("Failed show http://a/1")).size(), 1);
}

TEST_F(HomeViewModelTest, EveryOrderBuildLogsTheScreenParams) {
    HomeViewModel model;
    // Built before the view has a size: no line with a made-up one.
    EXPECT_TRUE(log->lines.filter(QStringLiteral("ScreenParams")).isEmpty())
        << log->lines.join('\n').toStdString();
    // Sizes are logged with one decimal: 1920 becomes "1920.0", and 768.5 stays as it is.
    model.setViewSize(QSizeF(1920, 1080));
    EXPECT_TRUE(log->lines.join('\n').contains(
        QStringLiteral("ScreenParams isWideScreen[true] width[1920.0] height[1080.0]")));
    model.setWideScreen(false);
    model.setViewSize(QSizeF(768.5, 768));
    EXPECT_TRUE(log->lines.join('\n').contains(
        QStringLiteral("ScreenParams isWideScreen[false] width[768.5] height[768.0]")));
}

TEST_F(HomeViewModelTest, DoubleTapShowsServiceModeUntilTheSecondTapOrFiveSeconds) {
    HomeViewModel model;
    model.onDoubleTap();
    EXPECT_TRUE(model.serviceMode());
    // The second double tap ends service mode at once; the third, below, starts it again with
    // nobody to end it but the timer.
    model.onDoubleTap();
    EXPECT_FALSE(model.serviceMode());
    model.onDoubleTap();
    QElapsedTimer elapsed;
    elapsed.start();
    // The limit of 7000 ms leaves room for a slow machine. The lower bound is 4900 and not 5000
    // because the stopwatch starts slightly after the tap and timers may fire a little early.
    EXPECT_TRUE(waitUntil([&] { return !model.serviceMode(); }, 7000));
    EXPECT_GE(elapsed.elapsed(), 4900);
}

}  // namespace
