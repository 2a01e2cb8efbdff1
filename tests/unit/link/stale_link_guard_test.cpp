#include <gtest/gtest.h>
#include <QSignalSpy>

#include "common/test_support.h"
#include "link/service_app_context.h"
#include "link/service_connection_health.h"
#include "link/stale_link_guard.h"
#include "support/di/registry.h"

namespace {

using namespace std::chrono_literals;

// A 60 s validation period plus its 10 s timeout; the clock is moved by hand.
class StaleLinkGuardTest : public ::testing::Test {
protected:
    void SetUp() override {
        resetRegistryWithCapturingLogger();
        registerViewServices();
        guard = std::make_shared<StaleLinkGuard>(70s, [this] { return now; });
        di.registerSingleton<StaleLinkGuard>(guard);
    }
    void TearDown() override { di.reset(); }

    void pass(std::chrono::seconds seconds) {
        now = now.addSecs(seconds.count());
        guard->evaluate();
    }
    static void showOrder(bool open) {
        di.get<ServiceAppContext>()->setContext(AppContext::fromBytes(
            open ? R"({"order":{"id":"o","orderItems":[]}})" : R"({"greetingText":"hi"})"));
    }

    QDateTime now = QDateTime(QDate(2026, 12, 16), QTime(12, 0), Qt::UTC);
    std::shared_ptr<StaleLinkGuard> guard;
};

TEST_F(StaleLinkGuardTest, AnOrderIsMarkedStaleOnlyAfterTheWindowAndUntilTheNextContext) {
    ServiceConnectionHealth health([this] { return now; });
    health.markRabbitConnected();
    showOrder(true);
    health.markContextUpdated();
    QSignalSpy changes(guard.get(), &StaleLinkGuard::staleChanged);

    health.markRabbitDisconnected();  // the broker went away
    pass(69s);
    EXPECT_FALSE(guard->isStale());
    pass(2s);
    EXPECT_TRUE(guard->isStale());
    EXPECT_EQ(changes.size(), 1);

    health.markRabbitConnected();  // the consumer back ends it
    EXPECT_FALSE(guard->isStale());
    // A failed validation is down again, counted from then.
    health.markPingError(QStringLiteral("validation_timeout_in_process"));
    pass(60s);
    EXPECT_FALSE(guard->isStale());
    pass(11s);
    EXPECT_TRUE(guard->isStale());

    health.markContextUpdated();  // an accepted context ends it at once
    EXPECT_FALSE(guard->isStale());
    pass(600s);
    EXPECT_FALSE(guard->isStale());
}

TEST_F(StaleLinkGuardTest, WithoutAnOrderOnScreenThereIsNothingToWarnAbout) {
    ServiceConnectionHealth health([this] { return now; });
    showOrder(false);
    health.markRabbitDisconnected();
    pass(300s);
    EXPECT_FALSE(guard->isStale());
    // An order shown by the last context before the link fell is warned about.
    showOrder(true);
    guard->evaluate();
    EXPECT_TRUE(guard->isStale());
    showOrder(false);
    guard->evaluate();
    EXPECT_FALSE(guard->isStale());
}

}  // namespace
