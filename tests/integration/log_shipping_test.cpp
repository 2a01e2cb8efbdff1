/*
 * Checks how buffered log lines reach the stand's log sink: what one push carries, what a failed
 * push keeps, and what is dropped for its age, its size or the server's cut-off. Lines come in
 * directly through addLog or through the logger, whose output feeds the same sender, so the
 * sender's own messages land in its buffer too. sendLogs ships the buffer as one push with a
 * stream per set of labels, and the tests compare what the sink got with what is still pending.
 */
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTimeZone>

#include "common/backend_fixture.h"
#include "diagnostics/service_log_sender.h"
#include "support/async/unhandled.h"
#include "support/di/registry.h"
#include "support/logging/logger.h"

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::system_clock;

// The sender against the stand's log sink, with a clock and screen labels the test sets.
class LogShipping : public BackendFixture {
protected:
    void SetUp() override {
        BackendFixture::SetUp();
        // The callbacks read the fixture's members whenever they are called, so a test changes the
        // time or the labels simply by assigning to them.
        sender = std::make_shared<ServiceLogSender>([this] { return now; },
                                                    [this] { return labels; }, 1500ms);
        di.registerSingleton<ServiceLogSender>(sender);
        // Its own lines are buffered too, as in the program.
        syncWait(registerLogger(
            false, std::nullopt,
            {capture, std::make_shared<LogSenderOutput>([this] { return sender; })}));
    }

    // Bypasses the logger and its outputs, so what the tests see done to such a line is the
    // sender's own work. The line's time is given apart from now, which lets a test make it as old
    // as it likes.
    void add(const QString& message, Clock::time_point time) {
        sender->addLog({LogLevel::info, message, std::nullopt, time});
    }
    // The bodies the sink received, oldest first.
    QList<QJsonObject> pushes() {
        QList<QJsonObject> bodies;
        for (const QJsonValue& push : stand->get("/_stand/logs").toArray())
            bodies << QJsonDocument::fromJson(push.toObject().value("body").toString().toUtf8())
                          .object();
        return bodies;
    }
    // Every shipped message of a push, across its streams.
    static QStringList messages(const QJsonObject& body) {
        // Each value is a pair of time and text, hence index 1. The result runs stream by stream,
        // so it is in logging order only within one stream.
        QStringList all;
        for (const QJsonValue& stream : body.value("streams").toArray())
            for (const QJsonValue& value : stream.toObject().value("values").toArray())
                all << value.toArray().at(1).toString();
        return all;
    }
    QStringList pendingMessages() const {
        QStringList all;
        for (const auto& entry : sender->pending()) all << QString::fromUtf8(entry.message);
        return all;
    }

    // Taken once per test and not advancing by itself, so the ages of lines are exact.
    Clock::time_point now = Clock::now();
    LogStreamLabels labels{"guest-1", {}, {}, {}};
    std::shared_ptr<ServiceLogSender> sender;
};

TEST_F(LogShipping, OnePushCarriesTheLast1001EventsWithTheServersHeaders) {
    for (int i = 0; i < 1200; ++i) add(QStringLiteral("line %1").arg(i), now - 1s);
    syncWait(sender->sendLogs());
    const auto received = pushes();
    ASSERT_EQ(received.size(), 1);
    const QStringList shipped = messages(received[0]);
    ASSERT_EQ(shipped.size(), 1001);
    EXPECT_EQ(shipped.first(), "line 199");
    EXPECT_EQ(shipped.last(), "line 1199");
    EXPECT_TRUE(sender->pending().empty()) << "a 204 answer is a success";
    EXPECT_TRUE(sender->isTimerActive()) << "the next push is due in five minutes";

    const QJsonObject headers =
        stand->get("/_stand/logs").toArray()[0].toObject()["headers"].toObject();
    EXPECT_EQ(headers.value("x-scope-orgid").toString(), "guest-screen");
    EXPECT_EQ(headers.value("authorization").toString(),
              "Basic " + QByteArray("local-stand:local-stand-secret").toBase64());
    const QJsonObject stream = received[0]["streams"].toArray()[0].toObject();
    // Compares the whole object, so a label sent with an empty value would fail this as well.
    EXPECT_EQ(stream["stream"].toObject(), (QJsonObject{{"guest_id", "guest-1"}}))
        << "without a context only the installation's id";
    // The sink takes nanoseconds as a string. The time is cut to microseconds and three zeros are
    // appended, so 1234567 becomes "1234567000".
    const qint64 us =
        std::chrono::duration_cast<std::chrono::microseconds>((now - 1s).time_since_epoch())
            .count();
    EXPECT_EQ(stream["values"].toArray()[0].toArray()[0].toString(), QString::number(us) + "000");
}

// Between two pushes the waiting lines hold a bounded amount of text, newest first kept,
// and what a push or a cut-off drops leaves the count right.
TEST_F(LogShipping, WaitingLinesHoldBoundedText) {
    for (int i = 0; i < 1000; ++i) add(QString(20 * 1024, QChar(u'a' + i % 26)), now - 1s);
    add(QStringLiteral("newest"), now - 1s);
    EXPECT_LE(sender->pendingBytes(), ServiceLogSender::maxPendingBytes);
    // A long line is stored cut to less than 17 KiB. Dropping the oldest lines one at a time
    // should therefore leave less than 17 KiB of the limit unused; a larger gap would mean that
    // too much was thrown away.
    EXPECT_GT(sender->pendingBytes(), ServiceLogSender::maxPendingBytes - 17 * 1024);
    EXPECT_LT(sender->pending().size(), 100u);
    EXPECT_EQ(sender->pending().back().message, "newest");

    syncWait(sender->sendLogs());
    ASSERT_EQ(pushes().size(), 1);
    EXPECT_EQ(messages(pushes()[0]).last(), "newest");
    EXPECT_EQ(sender->pendingBytes(), 0);
    add(QStringLiteral("after"), now);
    // Five ASCII characters make five bytes, so the count started again from zero after the push.
    EXPECT_EQ(sender->pendingBytes(), 5);

    // Texts with room past their end (built by appending) hold only what they say, as the
    // UTF-8 they are pushed in: a context's ASCII at one byte a character.
    for (int i = 0; i < 300; ++i) {
        // One copy has 32 characters and takes 36 bytes in UTF-8, as the four Cyrillic letters
        // need two each. 200 copies make 7200 bytes, against 12800 in UTF-16 and 32768 for the
        // room reserved below.
        QString text = QStringLiteral("{\"name\":\"Борщ\",\"price\":\"390.00\"}").repeated(200);
        text.reserve(16 * 1024);
        add(text, now);
    }
    qsizetype held = 0;
    // Adds up capacity, not size, so spare room carried over from the original strings would be
    // noticed. The limit below allows a tenth for rounding by the allocator.
    for (const auto& entry : sender->pending()) held += entry.message.capacity();
    EXPECT_LE(held, ServiceLogSender::maxPendingBytes * 11 / 10);
    // The divisor allows 9000 bytes a line. Lines of 7200 bytes pass, while the same text held as
    // UTF-16 would fit too few of them.
    EXPECT_GT(sender->pending().size(), ServiceLogSender::maxPendingBytes / (200 * 45));
    EXPECT_TRUE(QString::fromUtf8(sender->pending().back().message)
                    .startsWith(QStringLiteral("{\"name\":\"Борщ\",\"price\"")));
}

TEST_F(LogShipping, EventsOlderThanADayAreNeverSent) {
    add("too old", now - 25h);
    add("fresh", now - 1min);
    syncWait(sender->sendLogs());
    const auto received = pushes();
    ASSERT_EQ(received.size(), 1);
    const QStringList shipped = messages(received[0]);
    EXPECT_TRUE(shipped.contains("fresh"));
    EXPECT_FALSE(shipped.contains("too old"));
    EXPECT_TRUE(logText().contains(QString::fromUtf8("Удалено старых логов: 1")));
}

// Lines are filed under the terminal and order shown when they were logged, not when sent.
TEST_F(LogShipping, EachLineKeepsTheLabelsOfItsOwnMoment) {
    labels = {"guest-1", "pos-7", "142", "order-a"};
    add("first order 1", now);
    add("first order 2", now);
    labels = {"guest-1", "pos-7", "143", "order-b"};
    add("second order", now);
    // Changed once more before the push: if labels were read while sending, both orders' lines
    // would go out without their order.
    labels = {"guest-1", {}, {}, {}};
    syncWait(sender->sendLogs());
    const auto received = pushes();
    ASSERT_EQ(received.size(), 1);
    const QJsonArray streams = received[0]["streams"].toArray();
    // Lines with equal labels share one stream, so three lines make two streams.
    ASSERT_EQ(streams.size(), 2);
    EXPECT_EQ(streams[0].toObject()["stream"].toObject(),
              (QJsonObject{{"guest_id", "guest-1"},
                           {"context_terminalID", "pos-7"},
                           {"context_orderNum", "142"},
                           {"context_orderId", "order-a"}}));
    EXPECT_EQ(streams[0].toObject()["values"].toArray().size(), 2);
    EXPECT_EQ(streams[1].toObject()["stream"].toObject()["context_orderNum"], "143");
}

// A failed push keeps its batch; the next one carries it and the failure's own line.
TEST_F(LogShipping, FailedPushesKeepTheBatchAndTheNextOneCarriesTheirLines) {
    add("kept", now);
    // Each fault serves a single request, so every round meets its own failure and the push after
    // the loop meets none.
    const std::pair<QJsonObject, const char*> failures[] = {
        {{{"path", "/loki/"}, {"status", 500}, {"body", "boom"}, {"times", 1}},
         "Ошибка отправки логов код(500) [boom]"},
        {{{"path", "/loki/"}, {"status", 302}, {"body", ""}, {"times", 1}},
         "Ошибка отправки логов код(302)"},
        // A sink that never answers: the push times out and the cycle goes on.
        {{{"path", "/loki/"}, {"mode", "hang"}, {"times", 1}}, "Ошибка при отправке логов в loki"},
    };
    for (const auto& [fault, logged] : failures) {
        capture->lines.clear();
        stand->addFault(fault);
        // A failed push does not throw; it shows in the log, in the kept batch and in the timer
        // still being set for the next try.
        syncWait(sender->sendLogs());
        EXPECT_TRUE(sender->isTimerActive()) << logged;
        EXPECT_TRUE(pendingMessages().contains("kept")) << logged;
        EXPECT_TRUE(logText().contains(QString::fromUtf8(logged))) << logText().toStdString();
    }
    // Requests answered by a fault are not recorded by the sink, so the push below is the first
    // one it holds.
    EXPECT_EQ(pushes().size(), 0);

    syncWait(sender->sendLogs());
    const auto received = pushes();
    ASSERT_EQ(received.size(), 1);
    const QStringList shipped = messages(received[0]);
    EXPECT_TRUE(shipped.contains("kept"));
    EXPECT_EQ(shipped.filter(QString::fromUtf8("Ошибка при отправке логов в loki")).size(), 3)
        << "the failures' own lines go with the next push";
    EXPECT_TRUE(sender->pending().empty());

    // A 2xx answer whatever its body is a success.
    add("after", now);
    stand->addFault({{"path", "/loki/"}, {"mode", "malformed"}, {"times", 1}});
    syncWait(sender->sendLogs());
    EXPECT_TRUE(sender->pending().empty());
}

TEST_F(LogShipping, EventsLoggedWhileAPushIsInFlightStayForTheNext) {
    add("before", now);
    stand->addFault({{"path", "/loki/"}, {"mode", "pass"}, {"delayMs", 400}, {"times", 1}});
    bool done = false;
    // The lambda is a temporary, gone at the end of this statement while the coroutine still runs.
    // It therefore captures nothing and takes pointers as parameters, which are copied into the
    // coroutine's frame.
    runDetached([](ServiceLogSender* self, bool* finished) -> QCoro::Task<void> {
        co_await self->sendLogs();
        *finished = true;
    }(sender.get(), &done));
    // By now sendLogs has taken its batch and waits for the delayed answer. On success it may
    // remove only that batch; clearing the whole buffer would lose this line.
    add("during", now);
    ASSERT_TRUE(waitUntil([&] { return done; }, 5000));
    EXPECT_EQ(pendingMessages(), QStringList{"during"});
}

TEST_F(LogShipping, TooFarBehindDropsWhatTheServerNoLongerTakes) {
    add("two hours ago", now - 2h);
    add("one hour ago", now - 1h);
    add("now", now);
    // Ninety minutes back lies between the two older lines, so exactly one of them falls before
    // the cut-off.
    const QString cutOff =
        QDateTime::fromMSecsSinceEpoch(
            std::chrono::duration_cast<std::chrono::milliseconds>((now - 90min).time_since_epoch())
                .count(),
            Qt::UTC)
            .toString(Qt::ISODate);
    stand->addFault(
        {{"path", "/loki/"},
         {"status", 400},
         {"body", "entry for stream is too far behind, oldest acceptable timestamp is: " + cutOff},
         {"times", 1}});
    // The refusal drops only what is older than the time named in the answer; the rest waits for
    // the next push.
    syncWait(sender->sendLogs());
    EXPECT_FALSE(pendingMessages().contains("two hours ago"));
    EXPECT_TRUE(pendingMessages().contains("one hour ago"));
    EXPECT_TRUE(pendingMessages().contains("now"));
    EXPECT_TRUE(logText().contains(QString::fromUtf8("Удалено 1 логов старше")))
        << logText().toStdString();

    // A cut-off that does not read as a time drops nothing.
    stand->addFault({{"path", "/loki/"},
                     {"status", 400},
                     {"body", "too far behind, oldest acceptable timestamp is: 2026-99-99T"},
                     {"times", 1}});
    const std::size_t before = sender->pending().size();
    syncWait(sender->sendLogs());
    // At least as many, not equal: the failed push adds its own log lines to the buffer.
    EXPECT_GE(sender->pending().size(), before);
    EXPECT_TRUE(logText().contains(QString::fromUtf8("Ошибка парсинга времени из ошибки Loki")));
}

// Bad input: secrets never reach the sink, a huge line is cut, the buffer stays bounded.
TEST_F(LogShipping, ShippedLinesPassTheSecretMaskAndHugeLinesAreCut) {
    // Handed straight to the sender, so the masking has to happen on the sender's way to the sink
    // and can't rely on the logger.
    add(R"(config {"settings_pin":"4821","password":"hunter2"})", now);
    add(QString(1024 * 1024, QChar(u'ж')), now);
    syncWait(sender->sendLogs());
    const auto received = pushes();
    ASSERT_EQ(received.size(), 1);
    const QString body = QString::fromUtf8(QJsonDocument(received[0]).toJson());
    // Searches the whole body, labels included, not just the message texts.
    EXPECT_FALSE(body.contains("4821"));
    EXPECT_FALSE(body.contains("hunter2"));
    const QStringList shipped = messages(received[0]);
    // The huge line is shortened, not dropped, so both lines arrive; its 1048576 characters come
    // down to fewer than 17408.
    ASSERT_EQ(shipped.size(), 2);
    EXPECT_LT(shipped[1].size(), 17 * 1024);
}

}  // namespace
