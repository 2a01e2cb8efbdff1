/*
 * Drives the screen's link end to end, with HTTP calls to a stand and AMQP to a local broker, and
 * judges it by the shown context, the log text and the requests the stand recorded. The fixture
 * pairs the screen; a test then takes a token, connects and subscribes in that order, and has the
 * stand publish contexts that come back through the broker. Faults, clock shifts and delays are
 * posted to the stand before the call they should affect. Some tests stop, freeze or kill the
 * broker, which the others also use, so each has to leave it running.
 */
#include <QElapsedTimer>
#include <QJsonDocument>
#include <QProcess>
#include <QTcpSocket>
#include <QTimer>
#include <QUuid>
#include <csignal>

#include "backend/api/backend_clock.h"
#include "common/backend_fixture.h"
#include "link/amqp/service_rabbit.h"
#include "link/link_bootstrap.h"
#include "link/ping_validation.h"
#include "link/service_app_context.h"
#include "link/service_auth.h"
#include "link/service_connection_health.h"
#include "link/service_payloads.h"
#include "link/service_terminals.h"
#include "support/async/unhandled.h"
#include "support/di/registry.h"
#include "support/events/app_events.h"
#include "support/logging/log.h"

namespace {

// The whole live loop against the stand and a real RabbitMQ broker on loopback
// (scripts/test starts it).
class LiveLink : public BackendFixture {
protected:
    void SetUp() override {
        // Checked before the base set-up: FAIL returns from SetUp at once, so without a broker
        // neither the stand nor the pairing is touched.
        if (!brokerAvailable()) FAIL() << "no broker on 127.0.0.1:5672 (scripts/broker start)";
        BackendFixture::SetUp();
        pairWithStandTerminal();
        // Events raised by connecting and subscribing are counted too, so a test compares with a
        // value it read earlier, not with zero.
        di.get<ToolsEventBus>()->subscribe<EventAppContextChanged>(
            [this](const auto&) { ++changes; });
    }
    void TearDown() override {
        // The listener goes first and is waited for, so its asynchronous shutdown has ended before
        // the terminals service and the base fixture are taken down.
        if (di.isRegistered<ServiceRabbit>()) syncWait(di.get<ServiceRabbit>()->onDispose());
        di.get<ServiceTerminals>()->onDispose();
        BackendFixture::TearDown();
    }

    // Publishing and deleting have to name the queue the stand declared on connect, which is built
    // from this screen's own terminal id plus a fixed suffix.
    QString queue() { return di.get<ServiceTerminals>()->terminalId() + "-guest-screen-app"; }
    // Brings the link up step by step. The listener is already up when sendConnect returns, hence
    // the check without a wait. A failed ASSERT leaves only this helper: the subscribe is skipped,
    // but the calling test goes on.
    void connectAndSubscribe() {
        syncWait(di.get<ServiceAuth>()->getNewToken(false));
        syncWait(di.get<ServiceTerminals>()->sendConnect(CallOptions::unattended()));
        ASSERT_TRUE(di.get<ServiceRabbit>()->isConnected());
        syncWait(di.get<ServiceTerminals>()->sendSubscribe(CallOptions::unattended()));
    }
    // Sends a context the long way round, through the stand and the broker. It returns before the
    // screen has necessarily applied anything, so callers wait on shown(). Without createdAt the
    // key is left out and the stand stamps the message with its own time.
    void publish(const QString& greeting, std::optional<QString> createdAt = std::nullopt) {
        QJsonObject body{
            {"queue", queue()},
            {"context", QJsonObject{{"terminalId", "pos-terminal-7"}, {"greetingText", greeting}}}};
        if (createdAt) body.insert("createdAt", *createdAt);
        stand->post("/_stand/publish-context", body);
    }
    // No context at all and a context without a greeting both read as an empty string, so this
    // can't tell the two apart.
    QString shown() {
        const auto& current = di.get<ServiceAppContext>()->context();
        return current ? current->greetingText.value_or("") : QString();
    }

    int changes = 0;
};

TEST_F(LiveLink, PairedScreenConnectsSubscribesAndAppliesPublishedContexts) {
    connectAndSubscribe();
    EXPECT_EQ(shown(), "Добро пожаловать!");  // the subscribe answer
    EXPECT_TRUE(di.get<ServiceTerminals>()->isSubscriptionTimerActive());
    EXPECT_TRUE(di.get<ServiceTerminals>()->isOperational());

    const QJsonArray connects = stand->get("/_stand/connects").toArray();
    // An assertion rather than an expectation, because connects[0] is read right after it.
    ASSERT_EQ(connects.size(), 1);
    QStringList keys;
    for (const auto& attribute : connects[0].toObject().value("attributes").toArray())
        keys << attribute.toObject().value("key").toString();
    // The empty restaurant address is left out; the rest in order.
    EXPECT_EQ(keys, QStringList({"Device.os", "Device.DeviceGuid", "Iiko.Restaurant.CompanyName",
                                 "Iiko.Restaurant.Name", "Iiko.Terminal.Name",
                                 "Iiko.Terminal.Group.Id", "Iiko.Terminal.Group.Name"}));

    // Read after the subscribe answer has been applied, so before + 1 below means that one
    // published message raises exactly one change event.
    const int before = changes;
    publish("живой контекст");
    ASSERT_TRUE(waitUntil([&] { return shown() == "живой контекст"; }, 5000))
        << logText().toStdString();
    EXPECT_EQ(changes, before + 1);
    EXPECT_FALSE(logText().contains("guest\"") && logText().contains("\"password\":\"guest\""));
}

// A paired screen's start shows what the terminal holds without waiting out the listener's
// pause, and a context published before the consumer runs still arrives.
TEST_F(LiveLink, StartShowsTheHeldContextBeforeTheListenerIsUpAndLosesNothingMeanwhile) {
    syncWait(di.get<ServiceAuth>()->getNewToken(false));
    QElapsedTimer took;
    took.start();
    // Stays at -1 until the first change event, so the check for >= 0 further down fails if
    // nothing was ever shown.
    qint64 shownAfterMs = -1;
    // Starts out as true, so the check below passes only if the handler ran and found the listener
    // down.
    bool listenerUpWhenShown = true;
    // The handle is kept because the handler refers to locals of this test and has to be
    // unsubscribed before they go away.
    const auto firstShown =
        di.get<ToolsEventBus>()->subscribe<EventAppContextChanged>([&](const auto&) {
            // Only the first event counts. The context published below raises another one, which
            // would overwrite the time and publish again.
            if (shownAfterMs >= 0) return;
            shownAfterMs = took.elapsed();
            listenerUpWhenShown = di.get<ServiceRabbit>()->isConnected();
            // The zero timer runs the publish from the event loop once this handler has returned,
            // not in the middle of the start-up step that raised the event.
            QTimer::singleShot(0, [this] { publish("опубликован до слушателя"); });
        });
    LinkBootstrap bootstrap;
    EXPECT_EQ(syncWait(bootstrap.run()).outcome, LinkBootstrap::Outcome::linked);
    firstShown->unsubscribe();
    EXPECT_FALSE(listenerUpWhenShown);
    EXPECT_GE(shownAfterMs, 0);
    // Had the start-up waited out the listener's pause before showing the context, the elapsed
    // time would be at least connectedPauseMs.
    EXPECT_LT(shownAfterMs, ServiceRabbit::connectedPauseMs);
    EXPECT_TRUE(di.get<ServiceTerminals>()->isOperational());
    ASSERT_TRUE(waitUntil([&] { return shown() == "опубликован до слушателя"; }, 5000))
        << logText().toStdString();
}

// The shell starts the link's first start-up while the views load; the home screen, made
// later, asks for its outcome and must not start a second one.
TEST_F(LiveLink, TheFirstStartUpRunsOnceHoweverOftenItIsAskedFor) {
    const auto bootstrap = std::make_shared<LinkBootstrap>();
    bootstrap->start();
    // The second call must join the start-up already under way; the single connect recorded by the
    // stand below shows that it did.
    bootstrap->start();
    EXPECT_EQ(syncWait(bootstrap->firstOutcome()).outcome, LinkBootstrap::Outcome::linked);
    // Asking again gives the stored linked, not alreadyOperational: firstOutcome() hands out the
    // result of the first run, while run() looks at the link as it is now.
    EXPECT_EQ(syncWait(bootstrap->firstOutcome()).outcome, LinkBootstrap::Outcome::linked);
    EXPECT_EQ(stand->get("/_stand/connects").toArray().size(), 1);
    EXPECT_TRUE(di.get<ServiceTerminals>()->isOperational());

    // A retry on a live link has nothing to do.
    EXPECT_EQ(syncWait(bootstrap->run()).outcome, LinkBootstrap::Outcome::alreadyOperational);
    EXPECT_EQ(stand->get("/_stand/connects").toArray().size(), 1);
}

// The back end's clock ten minutes off the screen's: the contexts it stamps are judged by
// its own time, so they are shown rather than ignored as coming from the future.
class LiveLinkWithShiftedBackEndClock : public LiveLink,
                                        public ::testing::WithParamInterface<int> {};

TEST_P(LiveLinkWithShiftedBackEndClock, ShowsContextsStampedByTheBackEnd) {
    const int shiftSeconds = GetParam();
    // Set before the token and connect requests, so the back end's time is already off when the
    // screen works out its offset. A shift of 600 s should give about 600000 ms, one of -600 s
    // about -600000 ms.
    stand->post("/_stand/clock", {{"shiftSeconds", shiftSeconds}});
    connectAndSubscribe();
    EXPECT_NEAR(double(di.get<BackendClock>()->offsetMs()), shiftSeconds * 1000.0, 2000.0);
    publish("по часам сервера");  // stamped with the stand's time
    ASSERT_TRUE(waitUntil([&] { return shown() == "по часам сервера"; }, 5000))
        << logText().toStdString();
    // With a shift of 600 the stamp lies ten minutes ahead of the screen's own clock, and only the
    // correction by the offset keeps it from being refused.
    EXPECT_FALSE(logText().contains("createdAt из будущего"));
    EXPECT_TRUE(logText().contains("Часы экрана расходятся с сервером offsetMs["));
    // A stamp far beyond the back end's own time is still refused.
    publish(
        "из будущего",
        QDateTime::currentDateTimeUtc().addSecs(shiftSeconds + 3600).toString(Qt::ISODateWithMs));
    // The stamp is one hour ahead of the stand's clock under either shift; at -600 that is 3000 s
    // ahead of the screen's. The refusal is awaited in the log first, since only then does the
    // unchanged greeting below mean that the message was turned down and is not still on its way.
    ASSERT_TRUE(waitUntil([&] { return logText().contains("createdAt из будущего"); }, 5000));
    EXPECT_EQ(shown(), "по часам сервера");
}

// Covers both directions: a back end ahead of the screen, whose stamps look like the future, and
// one behind it, whose stamps look ten minutes old.
INSTANTIATE_TEST_SUITE_P(TenMinutes, LiveLinkWithShiftedBackEndClock, ::testing::Values(600, -600));

TEST_F(LiveLink, PingIsCompletedOverTheBrokerWithinTheValidation) {
    connectAndSubscribe();
    // Cleared so that the lines looked for below can only come from this ping. sendPing returns
    // after its validation has ended, so the log can be read without waiting.
    capture->lines.clear();
    syncWait(di.get<ServiceTerminals>()->sendPing());
    EXPECT_TRUE(logText().contains("PingTaskHandler: задача завершена taskId["))
        << logText().toStdString();
    EXPECT_TRUE(logText().contains("PingValidationWorker: валидация успешна taskId["));
    EXPECT_FALSE(logText().contains("recoverConnection"));
}

TEST_F(LiveLink, PingStuckInProcessTimesOutAndRecovers) {
    connectAndSubscribe();
    // The stand accepts the ping task but does not deliver it, so the task stays in process and
    // the validation has to run into its timeout.
    stand->post("/_stand/ping-delivery", {{"deliver", false}});
    capture->lines.clear();
    QElapsedTimer took;
    took.start();
    syncWait(di.get<ServiceTerminals>()->sendPing());
    // The timeout is waited out inside sendPing, and so is the recovery that follows, which is why
    // the state can be checked straight afterwards.
    EXPECT_GE(took.elapsed(), 10000);
    EXPECT_TRUE(
        logText().contains("PingValidationWorker: таймаут, статус всё ещё InProcess taskId["));
    EXPECT_TRUE(
        logText().contains("Мониторинг подключения: ошибка ping [validation_timeout_in_process]"));
    EXPECT_TRUE(logText().contains("Rabbit recoverConnection: HTTP connect + subscribe"));
    // One connect from connectAndSubscribe and one from the recovery.
    EXPECT_EQ(stand->get("/_stand/connects").toArray().size(), 2);
    EXPECT_TRUE(di.get<ServiceRabbit>()->isConnected());
    EXPECT_FALSE(di.get<ServiceRabbit>()->isRecovering());
}

TEST_F(LiveLink, MissingQueueFailsTheStartAndA500OnConnectFailsTheRecovery) {
    syncWait(di.get<ServiceAuth>()->getNewToken(false));
    // The stand declares the queue on connect; remove it before the listener looks.
    stand->addFault({{"path", "/connect"}, {"mode", "pass"}, {"delayMs", 0}, {"times", 1}});
    // Needed for two things: it makes the stand declare the queue deleted below, and it fills
    // connectData() with the broker settings handed to startListen.
    syncWait(di.get<ServiceTerminals>()->sendConnect(CallOptions::unattended()));
    stand->post("/_stand/delete-queue", {{"queue", queue()}});
    // startListen reports a missing queue by throwing, and syncWait passes the exception on.
    EXPECT_THROW(syncWait(di.get<ServiceRabbit>()->startListen(
                     di.get<ServiceTerminals>()->connectData()->rabbit_mq_config)),
                 AmqpError);
    EXPECT_FALSE(di.get<ServiceRabbit>()->isConnected());

    // Limited to one use, so the first recovery fails on it and the second finds the stand
    // answering normally.
    stand->addFault({{"path", "/connect"}, {"status", 500}, {"times", 1}});
    capture->lines.clear();
    // Unlike startListen, this keeps the failure to itself: an exception would come out of
    // syncWait and fail the test, so the outcome is read from the log.
    syncWait(di.get<ServiceRabbit>()->recoverConnection());
    EXPECT_TRUE(logText().contains("Rabbit recoverConnection: ошибка"));
    EXPECT_FALSE(logText().contains(
        "sendSubscribe[rabbit_reconnect] старт"));  // no subscribe after a failed connect
    // The flag has to come down on the failure path as well, not just after a successful recovery.
    EXPECT_FALSE(di.get<ServiceRabbit>()->isRecovering());
    // The next recovery, with the stand healthy again, brings the link back.
    syncWait(di.get<ServiceRabbit>()->recoverConnection());
    EXPECT_TRUE(di.get<ServiceRabbit>()->isConnected());
}

// A process stopped by SIGSTOP keeps its sockets: the kernel can still accept a connection, but no
// AMQP answer follows. Any blocking read on the main thread would show up here as a long gap
// between ticks.
TEST_F(LiveLink, FrozenBrokerNeverStallsTheEventLoop) {
    const QString pidFile = qEnvironmentVariable("GS_BROKER_DIR", "/tmp/gs-broker") + "/broker.pid";
    QFile file(pidFile);
    if (!file.open(QIODevice::ReadOnly))
        GTEST_SKIP() << "broker pid file not found: " << pidFile.toStdString();
    const pid_t broker = static_cast<pid_t>(file.readAll().trimmed().toLongLong());
    // toLongLong gives 0 for text that is not a number, and kill with pid 0 would signal the
    // test's own process group; a negative pid would also reach a group. Both are ruled out before
    // the first signal.
    ASSERT_GT(broker, 0);
    syncWait(di.get<ServiceAuth>()->getNewToken(false));

    // The largest gap between ticks of a 5 ms timer while a start runs against a frozen broker.
    QElapsedTimer sinceTick;
    qint64 largestGap = 0;
    QTimer ticker;
    // restart() returns the time since the last tick and starts counting anew, so each tick
    // measures exactly one gap.
    QObject::connect(&ticker, &QTimer::timeout,
                     [&] { largestGap = std::max(largestGap, sinceTick.restart()); });
    ::kill(broker, SIGSTOP);
    // Started before the ticker, so a stall ahead of the very first tick is measured too.
    sinceTick.start();
    ticker.start(5);
    bool finished = false;
    // The captures live in this lambda object, not in the coroutine's frame, so it has to be a
    // named local that outlives the detached task. The captured locals must stay alive for as
    // long, which the last wait of the test sees to.
    const auto start = [&]() -> QCoro::Task<void> {
        // Failing against a frozen broker is as good as succeeding here. The error is swallowed so
        // that finished is set either way.
        try {
            co_await di.get<ServiceTerminals>()->sendConnect(CallOptions::unattended());
        } catch (...) {
        }
        finished = true;
    };
    runDetached(start());
    // The result is not asserted, since a start still running after 8 s is acceptable at this
    // point. The broker must be resumed in both cases, or the tests that follow would find it
    // frozen.
    waitUntil([&] { return finished; }, 8000);
    ::kill(broker, SIGCONT);
    ticker.stop();
    std::printf("frozen broker: largest gap between 5 ms ticks %lld ms\n",
                static_cast<long long>(largestGap));
    // Ten tick periods leave room for ordinary scheduling delays, while a blocking wait for the
    // broker would go well past them.
    EXPECT_LT(largestGap, 50);
    // The start is bounded: it gives up or completes, it never hangs.
    ASSERT_TRUE(
        waitUntil([&] { return finished; }, ServiceRabbit::startBudgetMs(AmqpSettings{}) + 5000));
}

}  // namespace

namespace {

// Builds a task as the back end returns it. In these tests status 1 is done, 2 is failed, 0 is
// still in process, and others are unexpected. Without a result argument the key is missing
// altogether, which is not the same as a null result.
QJsonObject taskAnswer(int status, const QJsonValue& result = QJsonValue::Undefined) {
    QJsonObject task{{"id", "t-1"},
                     {"terminal_id", "pos-terminal-7"},
                     {"component_key", "iiko-front-plugin"},
                     {"relative_expiration", 60},
                     {"method", "guest_screen_subscribe"},
                     {"status", status},
                     {"updated_at", "u"},
                     {"created_at", "c"}};
    if (!result.isUndefined()) task.insert("result", result);
    return task;
}

TEST_F(LiveLink, SubscribeAnswersTable) {
    syncWait(di.get<ServiceAuth>()->getNewToken(false));
    auto terminals = di.get<ServiceTerminals>();
    struct Case {
        const char* name;
        QJsonObject posted;
        // Part of the expected error text, matched with contains.
        std::optional<QString> failure;  // none: succeeds
        QString shownAfter;
    };
    const QJsonObject context{{"terminalId", "pos-terminal-7"}, {"greetingText", "из ответа"}};
    // The order matters: the first case puts the greeting in place, and the later ones check that
    // it survives an answer without a result, a failure or an unreadable context. Put first, any
    // of those would find an empty greeting.
    const std::vector<Case> cases = {
        {"status 1 with a context", taskAnswer(1, context), std::nullopt, "из ответа"},
        {"status 1 without result", taskAnswer(1), std::nullopt, "из ответа"},
        {"status 2 with a message", taskAnswer(2, QJsonObject{{"message", "plugin offline"}}),
         R"(FailedSubscribeError: "plugin offline")", "из ответа"},
        {"status 2 with a text", taskAnswer(2, "no plugin"), R"(FailedSubscribeError: "no plugin")",
         "из ответа"},
        {"status 2 without message", taskAnswer(2, QJsonObject{{"code", 7}}),
         R"(FailedSubscribeError: "{\"code\":7}")", "из ответа"},
        {"unexpected status", taskAnswer(5),
         R"(FailedSubscribeError: "Неожиданный статус задачи: 5")", "из ответа"},
        {"unreadable context", taskAnswer(1, QJsonObject{{"order", "x"}}), "Wrong value at order",
         "из ответа"},
    };
    for (const auto& c : cases) {
        // These faults have no times limit and stay until removed, so without this an earlier
        // case's answer could be served again.
        stand->remove("/_stand/faults");
        stand->addFault(
            {{"path", "/components/iiko-front-plugin/tasks"},
             {"status", 200},
             {"body", QString::fromUtf8(QJsonDocument(c.posted).toJson(QJsonDocument::Compact))}});
        std::optional<QString> failure;
        try {
            syncWait(terminals->sendSubscribe(CallOptions::unattended()));
        } catch (const std::exception& error) {
            failure = errorText(error);
        }
        if (c.failure) {
            ASSERT_TRUE(failure.has_value()) << c.name;
            EXPECT_TRUE(failure->contains(*c.failure)) << c.name << ": " << failure->toStdString();
        } else {
            EXPECT_FALSE(failure.has_value())
                << c.name << ": " << failure.value_or("").toStdString();
        }
        EXPECT_EQ(shown(), c.shownAfter) << c.name;  // failures keep the previous context
    }
    EXPECT_EQ(stand->requests("/api/v1/tasks/").size(), 0);  // final answers need no reads

    // Status 0 is read again every second until final.
    stand->remove("/_stand/faults");
    // Drops the requests recorded for the table above, so the count below belongs to this
    // subscribe alone.
    stand->remove("/_stand/requests");
    // With a read each second, those at about 1 s and 2 s still find status 0 and a later one
    // finds the answer, hence at least two reads.
    stand->post("/_stand/subscribe-delay", {{"ms", 2500}});
    syncWait(terminals->sendSubscribe(CallOptions::unattended()));
    EXPECT_GE(stand->requests("/api/v1/tasks/").size(), 2);
    EXPECT_EQ(shown(), "Добро пожаловать!");

    di.get<ServicePayloads>()->clear();  // without a pairing nothing is sent
    stand->remove("/_stand/requests");
    // An unpaired screen gets an empty result, not an exception.
    EXPECT_EQ(syncWait(terminals->sendSubscribe(CallOptions::unattended())), std::nullopt);
    EXPECT_EQ(stand->requests("/terminals/").size(), 0);
}

TEST_F(LiveLink, TerminalIdPinAndConfigRules) {
    auto terminals = di.get<ServiceTerminals>();
    const QString id = terminals->terminalId();
    EXPECT_FALSE(QUuid::fromString(id).isNull());
    EXPECT_EQ(QUuid::fromString(id).version(), QUuid::Random);
    // A second instance initialised from the same storage plays the part of a restarted program;
    // the id must come from storage and not be drawn anew.
    ServiceTerminals restarted;
    restarted.init();
    EXPECT_EQ(restarted.terminalId(), id);

    EXPECT_EQ(terminals->getSettingsPin(), "1234");  // the product default
    TerminalConfigData data;
    data.settings_pin = "ПИН-9876";
    terminals->updateConfig(data);  // before any connect: nothing changes
    EXPECT_EQ(terminals->getSettingsPin(), "1234");

    connectAndSubscribe();
    EXPECT_FALSE(
        logText().contains("\"password\":\"guest\""));  // the broker password stays out of the log
    // After a connect the same call takes effect at once, but only in this instance: the one made
    // below still reads the PIN stored with the connect answer.
    terminals->updateConfig(data);
    EXPECT_EQ(terminals->getSettingsPin(), "ПИН-9876");
    ServiceTerminals afterRestart;
    afterRestart.init();  // the stored answer keeps the PIN of the connect, not the default
    EXPECT_EQ(afterRestart.getSettingsPin(), "4821");
    // An empty PIN counts as a value of its own and is not replaced by the default.
    data.settings_pin = "";
    terminals->updateConfig(data);
    EXPECT_EQ(terminals->getSettingsPin(), "");
    EXPECT_FALSE(logText().contains("ПИН-9876"))
        << capture->lines.filter("ПИН-9876").join("\n").toStdString();
}

TEST_F(LiveLink, BrokerRestartIsNoticedByTheNextValidationAndRecovered) {
    connectAndSubscribe();
    const QString broker = QStringLiteral(GS_SOURCE_DIR "/scripts/broker");
    // A graceful stop lets the broker close its connections in an orderly way; with SIGKILL it
    // gets no chance to, and the loss shows only as a dropped socket. The screen has to notice
    // both.
    for (const char* how : {"graceful", "kill -9"}) {
        // Wrapped in QByteArray to compare the text; two plain const char pointers would be
        // compared by address.
        if (QByteArray(how) == "graceful") {
            ASSERT_EQ(QProcess::execute(broker, {"stop"}), 0);
        } else {
            // Read again here because the first round has restarted the broker, so the file now
            // names another process.
            QFile pidFile(qEnvironmentVariable("GS_BROKER_DIR", "/tmp/gs-broker") + "/broker.pid");
            ASSERT_TRUE(pidFile.open(QIODevice::ReadOnly));
            ::kill(static_cast<pid_t>(pidFile.readAll().trimmed().toLongLong()), SIGKILL);
        }
        ASSERT_TRUE(waitUntil([] { return !di.get<ServiceRabbit>()->isConnected(); }, 20000))
            << how;
        ASSERT_EQ(QProcess::execute(broker, {"start"}), 0);
        syncWait(di.get<ServiceTerminals>()->sendPing());  // notices the broken loop and recovers
        ASSERT_TRUE(waitUntil([] { return di.get<ServiceRabbit>()->isConnected(); }, 20000)) << how;
        // The greeting contains the kind of stop, so the second round can't pass on the text left
        // by the first.
        publish(QStringLiteral("после ") + how);
        ASSERT_TRUE(waitUntil([&] { return shown() == QStringLiteral("после ") + how; }, 10000))
            << how;
    }
}

// A consumer known to be gone cannot answer a ping: the validation posts it as ever, then
// recovers at once instead of waiting out its timeout, so a dropped connection costs at most
// one period.
TEST_F(LiveLink, APingWithNoConsumerRecoversWithoutWaitingForItsTimeout) {
    connectAndSubscribe();
    // Ends only the consumer while the broker keeps running, so the recovery can succeed at once.
    syncWait(di.get<ServiceRabbit>()->stopListen());
    ASSERT_FALSE(di.get<ServiceRabbit>()->isConnected());
    QElapsedTimer took;
    took.start();
    // The subscribe above has already posted a task, so the ping is detected as growth over this
    // count.
    const int pingsBefore = stand->requests("/tasks").size();
    syncWait(di.get<ServiceTerminals>()->sendPing());
    // Half the timeout is a wide margin, yet a ping that waited for its validation to expire would
    // still exceed it.
    EXPECT_LT(took.elapsed(), PingValidation::taskTimeout.count() / 2);
    EXPECT_GT(stand->requests("/tasks").size(), pingsBefore) << "the ping task is still posted";
    ASSERT_TRUE(waitUntil([] { return di.get<ServiceRabbit>()->isConnected(); }, 10000));
    // Shows that the new consumer really takes messages, beyond the connected flag being set.
    publish("после потери потребителя");
    ASSERT_TRUE(waitUntil([&] { return shown() == "после потери потребителя"; }, 5000));
}

}  // namespace

namespace {

TEST_F(LiveLink, PingAnsweredAtOnceOrAfterFailedReads) {
    connectAndSubscribe();
    QJsonObject done = taskAnswer(1);
    done["method"] = "guest_screen_ping";
    // Used up by the first ping, so the second one goes through the stand's normal handling.
    stand->addFault(
        {{"path", "/components/guest-screen-app/tasks"},
         {"status", 200},
         {"body", QString::fromUtf8(QJsonDocument(done).toJson(QJsonDocument::Compact))},
         {"times", 1}});
    stand->remove("/_stand/requests");
    capture->lines.clear();
    syncWait(di.get<ServiceTerminals>()->sendPing());
    EXPECT_TRUE(logText().contains("PingValidationWorker: успех сразу после POST taskId[t-1]"));
    // The POST answer was already final, so the task must not be read even once.
    EXPECT_EQ(stand->requests("/api/v1/tasks/").size(), 0);

    // Reads that fail are retried each second; the ping still succeeds.
    stand->post("/_stand/ping-delivery", {{"deliver", true}, {"delayMs", 2500}});
    // Delivery comes after 2.5 s, so the reads at about 1 s and 2 s use up the two failures and a
    // later one can find the task done.
    stand->addFault({{"path", "/api/v1/tasks/"}, {"method", "GET"}, {"status", 500}, {"times", 2}});
    capture->lines.clear();
    syncWait(di.get<ServiceTerminals>()->sendPing());
    EXPECT_EQ(capture->lines.filter("PingValidationWorker: ошибка GET taskId[").size(), 2);
    EXPECT_TRUE(logText().contains("PingValidationWorker: валидация успешна taskId["));
}

TEST_F(LiveLink, RefusedBrokerCredentialsFailTheStartWithoutLoggingThem) {
    RabbitMQConfig config;
    config.host = "127.0.0.1";
    config.port = "abc";  // not a number: the standard port
    config.vhost = "/";
    config.user = "guest";
    config.password = "wrong-broker-password";
    EXPECT_THROW(syncWait(di.get<ServiceRabbit>()->startListen(config)), AmqpError);
    EXPECT_FALSE(di.get<ServiceRabbit>()->isConnected());
    // The log shows the port as it was given, not the standard port used in its place, and leaves
    // the password out.
    EXPECT_TRUE(logText().contains(
        "Rabbit startListen запрошен host[127.0.0.1] port[abc] vhost[/] user[guest]"));
    // Either the broker's refusal itself is reported or the attempts run out first; both count as
    // a failed start.
    EXPECT_TRUE(logText().contains("ACCESS_REFUSED") ||
                logText().contains("Connection failed after 5 attempts"));
    EXPECT_FALSE(logText().contains("wrong-broker-password"));
}

}  // namespace
