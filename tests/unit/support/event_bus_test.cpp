/*
 * Tests how the event bus hands a posted event to its subscribers: within the post call, in the
 * order of subscription and by the exact type of the event. The callbacks append words to a list
 * in the fixture, and each test compares that list, or its size, after posting. The later tests
 * fix what happens when a callback subscribes, unsubscribes, posts again or throws while a post is
 * under way.
 */
#include <gtest/gtest.h>
#include <QStringList>

#include "support/events/app_events.h"

namespace {

struct DerivedEvent : EventDesignUpdate {};

class EventBusTest : public ::testing::Test {
protected:
    std::shared_ptr<ToolsEventBus> bus = std::make_shared<ToolsEventBus>();
    QStringList calls;
};

TEST_F(EventBusTest, DeliversToExactTypeInSubscriptionOrder) {
    bus->subscribe<EventDesignUpdate>([this](const auto&) { calls << "design-1"; });
    bus->subscribe<EventAppContextChanged>([this](const auto&) { calls << "context"; });
    bus->subscribe<EventDesignUpdate>([this](const auto&) { calls << "design-2"; });
    bus->subscribe<EventDishImageLoaded>([this](const EventDishImageLoaded& e) { calls << e.url; });

    bus->post(EventDesignUpdate{});
    bus->post(EventDishImageLoaded(QStringLiteral("http://x/a.png")));
    bus->post(DerivedEvent{});      // no delivery to subscribers of a base type
    bus->post(EventFigmaUpdate{});  // nobody subscribed
    EXPECT_EQ(calls, QStringList({"design-1", "design-2", "http://x/a.png"}));
}

TEST_F(EventBusTest, SameCallbackTwiceRunsTwice) {
    // Both subscriptions are made from one callable, and the bus must keep the two rather than
    // merge them.
    std::function<void(const EventAppContextChanged&)> callback = [this](const auto&) {
        calls << "x";
    };
    bus->subscribe(callback);
    bus->subscribe(callback);
    bus->post(EventAppContextChanged{});
    EXPECT_EQ(calls.size(), 2);
}

TEST_F(EventBusTest, ChangesDuringPostTakeEffectFromTheNextPost) {
    // Declared ahead of the first callback, which captures it by reference, but filled only after
    // that callback is subscribed, because the second subscriber has to come later in the order.
    // The null check in the callback is for the second post, when this handle has been dropped.
    std::shared_ptr<EventBusSubscriber> second;
    bus->subscribe<EventAppContextChanged>([&](const auto&) {
        calls << "first";
        if (second) second->unsubscribe();  // removed, yet still called by this post
        bus->subscribe<EventAppContextChanged>([this](const auto&) { calls << "added"; });
    });
    second = bus->subscribe<EventAppContextChanged>([this](const auto&) { calls << "second"; });

    bus->post(EventAppContextChanged{});
    EXPECT_EQ(calls, QStringList({"first", "second"}));
    calls.clear();
    second.reset();
    bus->post(EventAppContextChanged{});
    // The first callback subscribes another "added" during this post too, but that one waits for
    // the next post, so the word appears once.
    EXPECT_EQ(calls, QStringList({"first", "added"}));
}

TEST_F(EventBusTest, ReentrantPostIsDeliveredDepthFirst) {
    bus->subscribe<EventAppContextChanged>([this](const auto&) {
        calls << "context-a";
        // The inner post runs to its end before this callback returns, which puts "design" ahead
        // of "context-b".
        bus->post(EventDesignUpdate{});
    });
    bus->subscribe<EventAppContextChanged>([this](const auto&) { calls << "context-b"; });
    bus->subscribe<EventDesignUpdate>([this](const auto&) { calls << "design"; });
    bus->post(EventAppContextChanged{});
    EXPECT_EQ(calls, QStringList({"context-a", "design", "context-b"}));
}

TEST_F(EventBusTest, CallbackExceptionEndsThePostAndReachesThePoster) {
    bus->subscribe<EventAppContextChanged>([](const auto&) { throw std::runtime_error("boom"); });
    bus->subscribe<EventAppContextChanged>([this](const auto&) { calls << "later"; });
    EXPECT_THROW(bus->post(EventAppContextChanged{}), std::runtime_error);
    EXPECT_TRUE(calls.isEmpty());
}

TEST_F(EventBusTest, UnsubscribingTwiceOrAfterTheBusIsGoneIsHarmless) {
    auto subscriber = bus->subscribe<EventAppContextChanged>([this](const auto&) { calls << "x"; });
    bus->subscribe<EventAppContextChanged>([this](const auto&) { calls << "stays"; });
    bus->unsubscribe(subscriber);
    bus->unsubscribe(subscriber);
    bus->post(EventAppContextChanged{});
    EXPECT_EQ(calls, QStringList({"stays"}));  // the other subscriber is untouched
    bus.reset();
    // The fixture has let go of the bus while the handle is still held, so this call must cope
    // with having no bus to talk to.
    subscriber->unsubscribe();
}

}  // namespace
