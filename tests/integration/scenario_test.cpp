/*
 * Has the stand publish its scripted order scenes through a real broker, then checks what the
 * connected screen services made of them. SetUp pairs, gets a token, connects and subscribes, in
 * that order, and gathers each applied context into one list. The tests start the player over the
 * stand's control API, wait until it has published and the contexts have arrived, then read the
 * list by index. Scene positions are therefore part of the checks: a scene added, lost or
 * reordered in the stand shifts them.
 */
#include <QCoroNetworkReply>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTcpSocket>

#include "common/backend_fixture.h"
#include "link/amqp/service_rabbit.h"
#include "link/service_app_context.h"
#include "link/service_auth.h"
#include "link/service_payloads.h"
#include "link/service_terminals.h"
#include "support/di/registry.h"
#include "support/events/app_events.h"

namespace {

// The stand's order scenario played to a real listener over a real broker (scripts/test
// starts it): every scene must be taken as a live context, in order.
class Scenario : public BackendFixture {
protected:
    // A failure here skips the test body, but gtest still calls TearDown, so TearDown has to cope
    // with a fixture that was never set up.
    void SetUp() override {
        if (!brokerAvailable()) FAIL() << "no broker on 127.0.0.1:5672 (scripts/broker start)";
        BackendFixture::SetUp();
        pairWithStandTerminal();
        // Subscribed before connecting, so no applied context is missed. An event that leaves no
        // current context adds nothing to the list.
        di.get<ToolsEventBus>()->subscribe<EventAppContextChanged>([this](const auto&) {
            if (const auto& context = di.get<ServiceAppContext>()->context())
                applied.append(*context);
        });
        syncWait(di.get<ServiceAuth>()->getNewToken(false));
        syncWait(di.get<ServiceTerminals>()->sendConnect(CallOptions::unattended()));
        ASSERT_TRUE(di.get<ServiceRabbit>()->isConnected());
        syncWait(di.get<ServiceTerminals>()->sendSubscribe(CallOptions::unattended()));
        // Drops whatever arrived while connecting, so that applied[0] is the first scene.
        applied.clear();
    }
    // Stops the player first, then the broker link, while the container still holds the services.
    // The guards cover a SetUp that ended early with no broker.
    void TearDown() override {
        if (stand) stand->remove("/_stand/scenario");
        if (di.isRegistered<ServiceRabbit>()) syncWait(di.get<ServiceRabbit>()->onDispose());
        if (di.isRegistered<ServiceTerminals>()) di.get<ServiceTerminals>()->onDispose();
        BackendFixture::TearDown();
    }

    QJsonObject status() { return stand->get("/_stand/scenario").toObject(); }

    QList<AppContext> applied;
};

// What the home screen would show for a context.
QString pictureOf(const AppContext& context) {
    // Idle needs both no open order and promo images to show. With neither an open order nor
    // images, the context falls through to the checks below.
    if (!context.orderOpened.value_or(false) && !context.greetingPromoImages.isEmpty())
        return "idle";
    if (context.isPaymentScreen() || (context.order && context.order->isPayed())) return "payment";
    return "order";
}

// The body is copied out before the reply and its manager go away. A failed request gives an empty
// body, which decodes to a null image.
QByteArray fetch(const QString& url, QByteArray* contentType) {
    QNetworkAccessManager network;
    QNetworkReply* reply = network.get(QNetworkRequest(QUrl(url)));
    syncWait(qCoro(reply).waitForFinished());
    *contentType = reply->header(QNetworkRequest::ContentTypeHeader).toByteArray();
    const QByteArray body = reply->error() == QNetworkReply::NoError ? reply->readAll() : "";
    reply->deleteLater();
    return body;
}

TEST_F(Scenario, OneRoundReachesTheScreenSceneBySceneAndEndsIdle) {
    // The player follows the screen that connected; no queue is named.
    const QJsonObject started =
        stand->post("/_stand/scenario", {{"loop", false}, {"stepMs", 200}}).toObject();
    const QJsonArray scenes = started.value("scenes").toArray();
    ASSERT_EQ(scenes.size(), 11) << QJsonDocument(started).toJson().toStdString();
    ASSERT_TRUE(waitUntil([&] { return status().value("finished").toBool(); }, 20000));
    // Eleven scenes and a closing idle: 12 messages when the player does not loop.
    EXPECT_EQ(status().value("published").toInt(), scenes.size() + 1);
    EXPECT_EQ(status().value("failed").toInt(), 0);
    // The stand finishes once it has published; delivery through the broker takes longer, hence a
    // second wait. It is fatal because the indexes below need all 12 entries.
    ASSERT_TRUE(waitUntil([&] { return applied.size() == scenes.size() + 1; }, 5000))
        << applied.size() << "\n"
        << logText().toStdString();
    EXPECT_FALSE(logText().contains("Игнор")) << logText().toStdString();
    EXPECT_FALSE(logText().contains("Failed decode payload"));

    QStringList pictures;
    QList<int> lines;
    for (const AppContext& context : applied) {
        pictures << pictureOf(context);
        // -1 stands for no order, to tell it from an open order with no lines yet: applied[0]
        // gives -1, applied[1] gives 0.
        lines << (context.order ? int(context.order->orderItems.size()) : -1);
    }
    const QStringList idle{"idle"}, payment{"payment", "payment"};
    // 1 idle + 8 order + 2 payment + 1 idle = 12, so applied[9] and applied[10] are the payment
    // scenes.
    EXPECT_EQ(pictures, idle + QStringList(8, "order") + payment + idle);
    EXPECT_EQ(lines, QList<int>({-1, 0, 1, 2, 3, 4, 4, 4, 4, 4, 4, -1}));

    // The order's story: modifiers, a split dish, a client, promotions, points, paid.
    const Order& paid = *applied[10].order;
    EXPECT_TRUE(paid.isPayed());
    EXPECT_FALSE(paid.orderItems[0].primary.modifiers.isEmpty());
    ASSERT_TRUE(paid.orderItems[1].secondary.has_value());
    EXPECT_FALSE(paid.orderItems[1].secondary->isEmpty());
    EXPECT_FALSE(paid.orderItems[1].modifiers.isEmpty());
    // The client is absent at index 5 and present at 6, which pins the scene where the guest is
    // identified.
    EXPECT_FALSE(applied[5].order->client.has_value());
    ASSERT_TRUE(applied[6].order->client.has_value());
    EXPECT_FALSE(applied[6].order->loyalty.clientGreetingMessage.isEmpty());
    EXPECT_FALSE(applied[7].order->loyalty.promotions.isEmpty());
    EXPECT_FALSE(applied[7].order->loyalty.recommendations.isEmpty());
    EXPECT_GT(applied[8].order->loyalty.orderPointsSpent, 0.0);
    EXPECT_EQ(paid.getTotalPrice().toString(), "2200.00");
}

TEST_F(Scenario, EveryPictureTheScenesNameIsServedByTheStand) {
    stand->post("/_stand/scenario", {{"loop", false}, {"stepMs", 50}});
    ASSERT_TRUE(waitUntil([&] { return status().value("finished").toBool(); }, 20000));
    // The same 12 as above; with fewer, pictures of the late scenes would go unchecked.
    ASSERT_TRUE(waitUntil([&] { return applied.size() == 12; }, 5000));
    QStringList urls;
    for (const AppContext& context : applied) {
        urls << context.greetingPromoImages << context.greetingLogoImage.value_or("");
        if (!context.order) continue;
        if (context.order->client) urls << context.order->client->imageUrl;
        for (const auto& promotion : context.order->loyalty.promotions) urls << promotion.imageUrl;
        for (const auto& dish : context.order->loyalty.recommendations) urls << dish.imageUrl;
    }
    // Contexts without a logo or picture contributed empty strings, which are not addresses to
    // fetch.
    urls.removeAll("");
    urls.removeDuplicates();
    // Keeps the loop below from passing on an empty or nearly empty list.
    ASSERT_GE(urls.size(), 8);
    for (const QString& url : urls) {
        EXPECT_TRUE(url.startsWith(stand->url("/images/").toString())) << url.toStdString();
        QByteArray type;
        const QImage image = QImage::fromData(fetch(url, &type));
        // Expected of the broken pictures too: they must be served as PNG and fail only in
        // decoding, which a missing file would not satisfy.
        EXPECT_EQ(type, "image/png") << url.toStdString();
        // The scenes also show how the screen drops a picture that does not decode.
        EXPECT_EQ(image.isNull(), url.contains("/broken-")) << url.toStdString();
    }
}

TEST_F(Scenario, LoopKeepsPlayingWithFreshTimesAndStops) {
    stand->post("/_stand/scenario", {{"stepMs", 50}});
    // More than a round: the second idle is taken like the first.
    ASSERT_TRUE(waitUntil([&] { return applied.size() >= 14; }, 20000)) << applied.size();
    // Indexes 0 to 10 are the first round, so 11 is the first scene of the second. An order at 12
    // shows that no closing idle is put between rounds.
    EXPECT_EQ(pictureOf(applied[11]), "idle");
    EXPECT_EQ(pictureOf(applied[12]), "order");
    EXPECT_GE(status().value("round").toInt(), 2);
    stand->remove("/_stand/scenario");
    const int published = status().value("published").toInt();
    EXPECT_FALSE(status().value("playing").toBool());
    // Passes when the wait runs out: 300 ms is six steps of 50 ms, enough for a player still
    // running to publish again.
    EXPECT_FALSE(waitUntil([&] { return status().value("published").toInt() != published; }, 300));
    EXPECT_FALSE(logText().contains("Игнор"));
}

TEST_F(Scenario, ControlApiRefusesBadSettings) {
    // One wrong setting per body, so a refusal can only come from that setting.
    const QList<QJsonObject> bad{
        {{"stepMs", 10}}, {{"stepMs", "fast"}}, {{"loop", "yes"}}, {{"queue", ""}}, {{"queue", 7}}};
    for (const QJsonObject& body : bad) {
        const QJsonObject answer = stand->post("/_stand/scenario", body).toObject();
        // The default of true makes an answer without "ok" count as a failure.
        EXPECT_FALSE(answer.value("ok").toBool(true)) << QJsonDocument(body).toJson().toStdString();
    }
    // A refused request must not have started the player either.
    EXPECT_FALSE(status().value("playing").toBool());
}

}  // namespace
