#include <QElapsedTimer>

#include "guest_screens_fixture.h"

namespace {

// The stand's relay cuts the screen's broker link as a network fault would, while the stand
// itself keeps publishing; the screen must say the order may be out of date and take it back.
class BrokerCut : public GuestScreens {
protected:
    void SetUp() override {
        if (!brokerListening())
            GTEST_FAIL() << "no broker on 127.0.0.1:5672 (scripts/broker start)";
        stand = std::make_unique<StandProcess>(QStringList{QStringLiteral("--broker-relay")});
        // A short validation period keeps the out-of-date window at period + 10 s.
        screen = std::make_unique<GuestScreenHarness>(*stand, wideSize,
                                                      GuestScreenHarness::Start::paired,
                                                      QJsonObject{{"subscriptionPeriod", 4000}});
        ASSERT_TRUE(screen->waitOperational()) << where("not operational");
    }

    QJsonObject cut(bool on) {
        return stand->post(QStringLiteral("/_stand/broker"), {{"cut", on}}).toObject();
    }
};

TEST_F(BrokerCut, TheNoticeShowsAfterTheWindowAndGoesWithTheNextContext) {
    allowedErrors << "Rabbit"
                  << "rabbit"
                  << "AMQP"
                  << "amqp"
                  << "ping"
                  << "Ping";
    ASSERT_TRUE(screen->publish(RenderContexts::order(*stand)));
    QQuickItem* notice = screen->item(QStringLiteral("orderStaleNotice"));
    ASSERT_NE(notice, nullptr);
    EXPECT_FALSE(screen->isShown(notice));

    EXPECT_EQ(cut(true), (QJsonObject{{"relay", true}, {"cut", true}}));
    QElapsedTimer sinceCut;
    sinceCut.start();
    ASSERT_TRUE(waitUntil([&] { return screen->isShown(notice); }, 30000))
        << where("no notice after the cut");
    // Not before the link had been down for the period plus the ping's timeout.
    EXPECT_GE(sinceCut.elapsed(), 14000 - 1000);
    EXPECT_EQ(shownText(notice), QStringLiteral("Заказ обновляется…"));
    screen->save(screen->grab(), QStringLiteral("broker_cut_notice"));

    EXPECT_EQ(cut(false), (QJsonObject{{"relay", true}, {"cut", false}}));
    ASSERT_TRUE(screen->waitOperational(30000)) << where("no recovery after the link came back");
    ASSERT_TRUE(screen->publish(RenderContexts::order(*stand), 20000)) << where("no context");
    EXPECT_TRUE(waitUntil([&] { return !screen->isShown(notice); }, 2000));
}

TEST_F(BrokerCut, OnlyARelayedLinkCanBeCut) {
    StandProcess direct;
    const QJsonObject answer =
        direct.post(QStringLiteral("/_stand/broker"), {{"cut", true}}).toObject();
    EXPECT_FALSE(answer.value("ok").toBool(true));
    EXPECT_EQ(direct.get(QStringLiteral("/_stand/broker")).toObject(),
              (QJsonObject{{"relay", false}, {"cut", false}}));
    EXPECT_FALSE(cut(false).contains("error"));
    EXPECT_FALSE(stand->post(QStringLiteral("/_stand/broker"), {{"cut", "yes"}})
                     .toObject()
                     .value("ok")
                     .toBool(true));
}

}  // namespace
