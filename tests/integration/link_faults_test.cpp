#include <QElapsedTimer>
#include <QTcpServer>
#include <QThreadPool>
#include <QTimer>
#include <semaphore>

#include "common/backend_fixture.h"
#include "link/amqp/service_rabbit.h"
#include "link/link_bootstrap.h"
#include "link/service_app_context.h"
#include "link/service_auth.h"
#include "link/service_terminals.h"
#include "support/async/unhandled.h"
#include "support/di/registry.h"
#include "tcp_proxy.h"

namespace {

// The largest gap between ticks of a 5 ms timer on the event loop while it runs.
class LoopWatch {
public:
    LoopWatch() {
        QObject::connect(&_ticker, &QTimer::timeout,
                         [this] { _largest = std::max(_largest, _since.restart()); });
        _since.start();
        _ticker.start(5);
    }
    qint64 largestGapMs() const { return _largest; }

private:
    QTimer _ticker;
    QElapsedTimer _since;
    qint64 _largest = 0;
};

// Faults of the live link against the stand and a real broker on loopback.
class LinkFaults : public BackendFixture {
protected:
    void SetUp() override {
        if (!brokerAvailable()) FAIL() << "no broker on 127.0.0.1:5672 (scripts/broker start)";
        BackendFixture::SetUp();
        pairWithStandTerminal();
        syncWait(di.get<ServiceAuth>()->getNewToken(false));
    }
    void TearDown() override {
        if (di.isRegistered<ServiceRabbit>()) syncWait(di.get<ServiceRabbit>()->onDispose());
        di.get<ServiceTerminals>()->onDispose();
        BackendFixture::TearDown();
    }

    QString queue() { return di.get<ServiceTerminals>()->terminalId() + "-guest-screen-app"; }
    RabbitMQConfig brokerConfig() {
        return di.get<ServiceTerminals>()->connectData()->rabbit_mq_config;
    }
    // Connected to the broker through a proxy instead of directly.
    void listenThrough(const TcpProxy& proxy) {
        syncWait(di.get<ServiceTerminals>()->sendConnect(CallOptions::unattended()));
        RabbitMQConfig config = brokerConfig();
        config.port = QString::number(proxy.port());
        syncWait(di.get<ServiceRabbit>()->startListen(config));
        ASSERT_TRUE(di.get<ServiceRabbit>()->isConnected());
    }
    // A live context with `lines` order lines (a 100-line one is about 30 KB).
    void publishOrder(const QString& greeting, int lines) {
        QJsonArray items;
        for (int i = 0; i < lines; ++i)
            items.append(QJsonObject{
                {"primary",
                 QJsonObject{
                     {"name", QString("Блюдо номер %1 с длинным названием").arg(i)},
                     {"quantity", 1},
                     {"price", "250.00"},
                     {"cost", "250.00"},
                     {"modifiers",
                      QJsonArray{QJsonObject{
                          {"name", "Соус"}, {"quantity", 1}, {"price", 10}, {"cost", 10}}}}}}});
        stand->post(
            "/_stand/publish-context",
            {{"queue", queue()},
             {"context",
              QJsonObject{
                  {"terminalId", "pos-terminal-7"},
                  {"greetingText", greeting},
                  {"orderOpened", true},
                  {"order", QJsonObject{{"id", "o-1"}, {"number", "1"}, {"orderItems", items}}}}}});
    }
    QString shown() {
        const auto& current = di.get<ServiceAppContext>()->context();
        return current ? current->greetingText.value_or("") : QString();
    }
};

TEST_F(LinkFaults, ABrokerPausingMidDeliveryNeverStallsTheLoop) {
    TcpProxy proxy(5672);
    listenThrough(proxy);
    // 10 KB into a ~30 KB delivery (frames of 4 KB), the broker's bytes stop for 3 s.
    proxy.holdAfter(10000, 3000);
    LoopWatch watch;
    publishOrder("после паузы", 100);
    ASSERT_TRUE(waitUntil([&] { return shown() == "после паузы"; }, 10000));
    std::printf("paused delivery: largest gap between 5 ms ticks %lld ms\n",
                static_cast<long long>(watch.largestGapMs()));
    // A stall would be the 3 s pause. The largest gap is the decode and apply of the
    // 100-line context itself, on the loop by design: a few ms, but up to ~30 ms in this
    // debug build on a loaded machine (the frame budget is held in Release by loop_stall).
    EXPECT_LE(watch.largestGapMs(), 50);
    EXPECT_EQ(di.get<ServiceAppContext>()->context()->order->orderItems.size(), 100);

    // Dripped a few hundred bytes at a time, contexts still arrive whole, one after another.
    proxy.drip(300, 2);
    LoopWatch dripWatch;
    for (int i = 1; i <= 3; ++i) publishOrder(QString("капля %1").arg(i), 100);
    ASSERT_TRUE(waitUntil([&] { return shown() == "капля 3"; }, 20000));
    EXPECT_LE(dripWatch.largestGapMs(), 16);
}

TEST_F(LinkFaults, GiantAndMalformedDeliveriesAreDroppedAndTheLinkGoesOn) {
    syncWait(di.get<ServiceTerminals>()->sendConnect(CallOptions::unattended()));
    const QString giant = QString(R"({"method":"create_task","data":{"payload":"%1"}})")
                              .arg(QString(16 * 1024 * 1024, QLatin1Char('x')));
    stand->post("/_stand/publish-raw", {{"queue", queue()}, {"body", giant}});
    // Watched from here: the test's own call to the stand above blocks this loop.
    LoopWatch watch;
    stand->post("/_stand/publish-raw",
                {{"queue", queue()}, {"body", R"({"method":"update_config","data":{"settings_)"}});
    publishOrder("после мусора", 3);
    ASSERT_TRUE(waitUntil([&] { return shown() == "после мусора"; }, 20000));
    EXPECT_TRUE(logText().contains("Игнор слишком большого rabbit-сообщения size["))
        << logText().toStdString();
    EXPECT_TRUE(logText().contains("Failed decode payload ["));
    EXPECT_TRUE(di.get<ServiceRabbit>()->isConnected());
    EXPECT_LE(watch.largestGapMs(), 50);
}

TEST_F(LinkFaults, OverlappingStartsAllGetTheFailure) {
    syncWait(di.get<ServiceTerminals>()->sendConnect(CallOptions::unattended()));
    stand->post("/_stand/delete-queue", {{"queue", queue()}});
    const RabbitMQConfig config = brokerConfig();
    auto rabbit = di.get<ServiceRabbit>();
    int failed = 0, finished = 0;
    const auto start = [&]() -> QCoro::Task<void> {
        try {
            co_await rabbit->startListen(config);
        } catch (const AmqpError&) {
            ++failed;
        }
        ++finished;
    };
    runDetached(start());
    runDetached(start());
    ASSERT_TRUE(waitUntil([&] { return finished == 2; }, 20000));
    EXPECT_EQ(failed, 2);
    EXPECT_TRUE(logText().contains("Rabbit startListen: ожидаем завершение предыдущего"));
    EXPECT_FALSE(rabbit->isConnected());

    // The same through connect: both callers see the failed start.
    int connectFailures = 0, connectsDone = 0;
    const auto connect = [&]() -> QCoro::Task<void> {
        try {
            co_await di.get<ServiceTerminals>()->sendConnect(CallOptions::unattended());
        } catch (const std::exception&) {
            ++connectFailures;
        }
        ++connectsDone;
    };
    // The stand declares the queue on every connect: take it away once both connects have
    // been answered, before the listener looks.
    const auto connects = [&] { return stand->get("/_stand/connects").toArray().size(); };
    const qsizetype before = connects();
    runDetached(connect());
    ASSERT_TRUE(waitUntil([&] { return logText().contains("Rabbit startListen запрошен"); }));
    runDetached(connect());
    ASSERT_TRUE(waitUntil([&] { return connects() == before + 2; }));
    stand->post("/_stand/delete-queue", {{"queue", queue()}});
    ASSERT_TRUE(waitUntil([&] { return connectsDone == 2; }, 20000));
    EXPECT_EQ(connectFailures, 2);
}

TEST_F(LinkFaults, AReplacedClientsLateConnectChangesNothing) {
    syncWait(di.get<ServiceTerminals>()->sendConnect(CallOptions::unattended()));
    auto rabbit = di.get<ServiceRabbit>();
    capture->lines.clear();
    // Replace the client while the first start waits out its pause after connecting; the
    // next client is made right away, so it may take the first one's place in memory.
    bool firstDone = false;
    const auto first = [&]() -> QCoro::Task<void> {
        try {
            co_await rabbit->startListen(brokerConfig());
        } catch (const AmqpError&) {
        }
        firstDone = true;
    };
    runDetached(first());
    ASSERT_TRUE(waitUntil([&] { return logText().contains("Rabbit startListen запрошен"); }));
    waitUntil([] { return false; }, 500);  // connected, inside the 2 s pause
    syncWait(rabbit->stopListen());
    ASSERT_TRUE(waitUntil([&] { return firstDone; }, 2000));
    syncWait(rabbit->startListen(brokerConfig()));
    EXPECT_TRUE(rabbit->isConnected());
    waitUntil([] { return false; }, 2500);  // past the first client's pause
    EXPECT_EQ(capture->lines.filter("onConsumer Channel").size(), 1) << logText().toStdString();
    EXPECT_EQ(capture->lines.filter("Подключено к AMQP серверу").size(), 1);
}

TEST_F(LinkFaults, BlockingStepsNeverWaitForQtsGlobalPool) {
    // A one-core terminal: Qt's global pool has one thread, and it is taken.
    QThreadPool* global = QThreadPool::globalInstance();
    const int before = global->maxThreadCount();
    global->setMaxThreadCount(1);
    std::binary_semaphore release(0);
    global->start([&] { release.acquire(); });
    // And one link worker is stuck on a peer that accepts and never speaks.
    QTcpServer silent;
    silent.listen(QHostAddress::LocalHost, 0);
    AmqpSettings settings;
    settings.host = "127.0.0.1";
    settings.port = silent.serverPort();
    auto stuck = std::make_unique<AmqpService>(settings);
    runDetached(stuck->connect());

    QElapsedTimer took;
    took.start();
    syncWait(di.get<ServiceTerminals>()->sendConnect(CallOptions::unattended()));
    EXPECT_TRUE(di.get<ServiceRabbit>()->isConnected());
    EXPECT_LT(took.elapsed(), 6000);
    release.release();
    global->waitForDone();
    global->setMaxThreadCount(before);
}

TEST_F(LinkFaults, StartUpFailingWhileContextsFlowShowsNoAlertAndKeepsValidating) {
    auto bootstrap = std::make_shared<LinkBootstrap>();
    EXPECT_EQ(syncWait(bootstrap->run()).outcome, LinkBootstrap::Outcome::linked);
    publishOrder("живой", 1);
    ASSERT_TRUE(waitUntil([&] { return shown() == "живой"; }, 5000));

    // The token is gone and the token service fails, while live contexts keep coming.
    di.get<ServiceAuth>()->clear();
    stand->addFault({{"path", "/openid-connect/token"}, {"status", 500}});
    capture->lines.clear();
    const LinkBootstrap::Result result = syncWait(bootstrap->run());
    EXPECT_EQ(result.outcome, LinkBootstrap::Outcome::alreadyOperational);
    EXPECT_TRUE(
        logText().contains("checkConfig: контекст уже обновляется, bootstrap-ошибку "
                           "пропускаем"));
    EXPECT_TRUE(di.get<ServiceTerminals>()->isSubscriptionTimerActive());

    // Once the listener is down the same failure is shown.
    syncWait(di.get<ServiceRabbit>()->stopListen());
    EXPECT_EQ(syncWait(bootstrap->run()).outcome, LinkBootstrap::Outcome::failed);
    EXPECT_TRUE(logText().contains("Failed get new token"));
}

}  // namespace
