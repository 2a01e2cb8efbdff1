/*
 * Runs ServiceConnectionHealth under a clock that the test moves by hand and checks what it writes
 * to a captured log. The fixture gives each test a fresh registry and capturing logger, and create
 * hands the object a function that reads the fixture's clock. A test marks events, moves the clock
 * between them, then asks for a summary through logWindowSummary or onDispose, and field picks
 * single values out of that line. The timer test is the exception: it waits in real time and
 * leaves the clock alone.
 */
#include <gtest/gtest.h>
#include <QTest>
#include <functional>

#include "common/test_support.h"
#include "link/service_connection_health.h"
#include "support/di/registry.h"

namespace {

using namespace std::chrono_literals;

// Matches a line after lines() has cut its time stamp. It serves both as the filter for summaries
// and as the start of the fully spelled summary below, so the closing blank belongs to it.
const QString summaryCaller = QStringLiteral("[I] [ServiceConnectionHealth.logWindowSummary] ");
// The tests look these up by name, so their order is free. A counter left out of this list would
// escape the checks that the other counters stay at 0 and that a new window starts from 0.
const QStringList counterLabels = {
    "rabbitПодключения", "rabbitОтключения",    "rabbitОшибки",
    "rabbitСообщения",   "обновленияКонтекста", "ошибкиДекодированияRabbit",
    "subscribeУспех",    "subscribeОшибки",     "pingУспех",
    "pingОшибки",
};

class ConnectionHealthTest : public ::testing::Test {
protected:
    // GoogleTest builds a new fixture for each test, so the clock is back at its start value as
    // well. The object under test is a local of the test body and is destroyed before TearDown
    // empties the registry.
    void SetUp() override { capture = resetRegistryWithCapturingLogger(); }
    void TearDown() override { di.reset(); }

    // The lambda holds the fixture, not a time: moving now later is seen by an object already
    // made. The object must therefore not outlive the fixture.
    std::unique_ptr<ServiceConnectionHealth> create(
        std::chrono::milliseconds period = ServiceConnectionHealth::defaultWindowPeriod) {
        return std::make_unique<ServiceConnectionHealth>([this] { return now; }, period);
    }

    // Level, caller and text of every line, without the time stamp.
    QStringList lines() const {
        QStringList result;
        // section drops the first two blank-separated pieces and keeps the rest with its blanks:
        // "date time [I] [caller] some text" becomes "[I] [caller] some text".
        for (const QString& line : capture->lines) result << line.section(QLatin1Char(' '), 2);
        return result;
    }
    QStringList summaries() const { return lines().filter(summaryCaller); }
    QString lastSummary() const {
        const QStringList all = summaries();
        // With no summary the result is a null string, in which field finds nothing and answers
        // "<missing>". The expectation then fails readably, where last() on an empty list would
        // break the run.
        return all.isEmpty() ? QString() : all.last();
    }
    // The value printed after " label[" in a summary.
    static QString field(const QString& summary, const QString& label) {
        // The bracket is part of the search so that a label does not match a longer one that
        // begins with it: "subscribeУспех[" passes over "subscribeУспехПоИсточнику[".
        const QString open = label + QLatin1Char('[');
        const auto at = summary.indexOf(open);
        if (at < 0) return QStringLiteral("<missing>");
        const auto start = at + open.size();
        // The value ends at the first closing bracket. For "pingУспех[1]" at position 0 the
        // opening is 10 characters long, the bracket is found at 11, and mid(10, 1) gives "1".
        return summary.mid(start, summary.indexOf(QLatin1Char(']'), start) - start);
    }

    // The 250 ms make lost milliseconds visible in the printed times. No time zone is given, so
    // this is local time, and the event times expected below carry no "Z".
    QDateTime now{QDate(2024, 3, 5), QTime(9, 0, 0, 250)};
    std::shared_ptr<CapturingOutput> capture;
};

// Comparing the whole list also proves that creating the object writes nothing: the summary is the
// one line in the log.
TEST_F(ConnectionHealthTest, EmptyWindowPrintsZerosDashesAndNulls) {
    auto health = create();
    // Without init the window counts from construction, so 1800 s print as 30 minutes.
    now = now.addSecs(30 * 60);
    health->logWindowSummary();
    EXPECT_EQ(lines(),
              QStringList{summaryCaller +
                          "Сводка состояния подключения окноМинут[30] rabbitПодключенСейчас[false] "
                          "rabbitПодключения[0] rabbitОтключения[0] rabbitОшибки[0] "
                          "rabbitСообщения[0] обновленияКонтекста[0] ошибкиДекодированияRabbit[0] "
                          "subscribeУспех[0] subscribeОшибки[0] pingУспех[0] pingОшибки[0] "
                          "игнорыПоПричинам[-] subscribeУспехПоИсточнику[-] "
                          "subscribeОшибкиПоИсточнику[-] последнееПодключениеRabbit[null] "
                          "последнееОтключениеRabbit[null] последняяОшибкаRabbit[null] "
                          "последнееОбновлениеКонтекста[null] последнийУспехSubscribe[null] "
                          "последняяОшибкаSubscribe[null] смещениеЧасовСервераМс[0] "
                          "большиеСмещенияЧасов[0]"});
}

// Each operation alone: the one counter it moves, and the line it writes, if any.
TEST_F(ConnectionHealthTest, EachOperationCountsOnceAndWritesItsLine) {
    // UTC, unlike the clock, so the expected text ends in "Z". The 7 ms must be padded to ".007".
    const QDateTime createdAt(QDate(2024, 3, 5), QTime(6, 0, 1, 7), Qt::UTC);
    struct Case {
        const char* name;
        std::function<void(ServiceConnectionHealth&)> act;
        // The label expected to read 1; the other labels must read 0.
        QString counter;
        // The exact lines the call itself writes, before any summary. An empty list means that it
        // must stay silent.
        QStringList lines;
    };
    // markContextUpdated and markPingError appear twice because their argument decides about the
    // log: with a time or a text they write a line, without it they just count.
    const QList<Case> cases = {
        {"connected", [](auto& h) { h.markRabbitConnected(); }, "rabbitПодключения", {}},
        {"disconnected", [](auto& h) { h.markRabbitDisconnected(); }, "rabbitОтключения", {}},
        {"rabbit error",
         [](auto& h) { h.markRabbitError("Connection refused"); },
         "rabbitОшибки",
         {"[E] [ServiceConnectionHealth.markRabbitError] "
          "Мониторинг подключения: ошибка Rabbit [Connection refused]"}},
        {"message", [](auto& h) { h.markRabbitMessageReceived(); }, "rabbitСообщения", {}},
        {"decode error",
         [](auto& h) { h.markRabbitDecodeError("FormatException: bad json"); },
         "ошибкиДекодированияRabbit",
         {"[E] [ServiceConnectionHealth.markRabbitDecodeError] "
          "Мониторинг подключения: ошибка декодирования Rabbit [FormatException: bad json]"}},
        {"context with createdAt",
         [&](auto& h) { h.markContextUpdated(createdAt); },
         "обновленияКонтекста",
         {"[I] [ServiceConnectionHealth.markContextUpdated] "
          "Мониторинг подключения: контекст обновлен createdAt[2024-03-05T06:00:01.007Z]"}},
        {"context without createdAt",
         [](auto& h) { h.markContextUpdated(); },
         "обновленияКонтекста",
         {}},
        {"subscribe success",
         [](auto& h) { h.markSubscribeSuccess("timer"); },
         "subscribeУспех",
         {}},
        {"subscribe error",
         [](auto& h) { h.markSubscribeError("HTTP 500", "connect"); },
         "subscribeОшибки",
         {"[E] [ServiceConnectionHealth.markSubscribeError] "
          "Мониторинг подключения: ошибка subscribe источник[connect] ошибка[HTTP 500]"}},
        {"ping success", [](auto& h) { h.markPingSuccess(); }, "pingУспех", {}},
        {"ping error",
         [](auto& h) { h.markPingError("timeout"); },
         "pingОшибки",
         {"[E] [ServiceConnectionHealth.markPingError] "
          "Мониторинг подключения: ошибка ping [timeout]"}},
        {"ping error without text", [](auto& h) { h.markPingError(); }, "pingОшибки", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Old lines are dropped and a new object is made for each row, so neither text nor counts
        // carry over from the row before.
        capture->lines.clear();
        auto health = create();
        c.act(*health);
        // Compared before logWindowSummary, which would add its own line to the list.
        EXPECT_EQ(lines(), c.lines);
        health->logWindowSummary();
        const QString summary = lastSummary();
        // Going through all the listed labels, not just the expected one, catches an operation
        // that moves a second counter.
        for (const QString& label : counterLabels)
            EXPECT_EQ(field(summary, label), label == c.counter ? "1" : "0") << label.toStdString();
    }
}

// The clock moves between groups of events, so each printed time can be traced to one event: the
// disconnect at 09:01, the connect at 09:02, the Rabbit error at 09:03, each with the 250 ms of
// the start.
TEST_F(ConnectionHealthTest, WindowReportsCountsBySourceInFirstSeenOrderAndEventTimes) {
    auto health = create();
    now = now.addSecs(60);
    health->markRabbitDisconnected();  // before any connect: still counted and timed
    now = now.addSecs(60);
    health->markRabbitConnected();
    health->markRabbitMessageReceived();
    health->markRabbitMessageReceived();
    // The reason seen first comes later in the alphabet than the second, so the expected text
    // tells first-seen order from a sorted one. The sources "timer" and "connect" below do the
    // same.
    health->markRabbitIgnored("старое_сообщение");
    health->markRabbitIgnored("неподдерживаемый_метод");
    health->markRabbitIgnored("старое_сообщение");
    now = now.addSecs(60);
    health->markRabbitError("reset by peer");
    // From 09:03:00.250 this leads to 09:03:01.750 for the successes; two seconds more give
    // 09:03:03.750 for the failure.
    now = now.addMSecs(1500);
    health->markSubscribeSuccess("timer");
    health->markSubscribeSuccess("connect");
    health->markSubscribeSuccess("timer");
    now = now.addSecs(2);
    health->markSubscribeError("HTTP 503", "timer");
    now = now.addSecs(60);
    health->markContextUpdated();
    now = QDateTime(QDate(2024, 3, 5), QTime(9, 7, 59, 999));  // 7 min 59.749 s into the window
    // Disposing writes a last summary, so the counts of an unfinished window are not lost.
    health->onDispose();

    const QString summary = lastSummary();
    // The unfinished eighth minute is cut off, not rounded up.
    EXPECT_EQ(field(summary, "окноМинут"), "7");
    // The connect came after the disconnect, and the later Rabbit error does not clear the state.
    EXPECT_EQ(field(summary, "rabbitПодключенСейчас"), "true");
    EXPECT_EQ(field(summary, "rabbitСообщения"), "2");
    EXPECT_EQ(field(summary, "subscribeУспех"), "3");
    EXPECT_EQ(field(summary, "игнорыПоПричинам"), "старое_сообщение:2,неподдерживаемый_метод:1");
    EXPECT_EQ(field(summary, "subscribeУспехПоИсточнику"), "timer:2,connect:1");
    EXPECT_EQ(field(summary, "subscribeОшибкиПоИсточнику"), "timer:1");
    EXPECT_EQ(field(summary, "последнееОтключениеRabbit"), "2024-03-05T09:01:00.250");
    EXPECT_EQ(field(summary, "последнееПодключениеRabbit"), "2024-03-05T09:02:00.250");
    EXPECT_EQ(field(summary, "последняяОшибкаRabbit"), "2024-03-05T09:03:00.250");
    EXPECT_EQ(field(summary, "последнийУспехSubscribe"), "2024-03-05T09:03:01.750");
    EXPECT_EQ(field(summary, "последняяОшибкаSubscribe"), "2024-03-05T09:03:03.750");
    EXPECT_EQ(field(summary, "последнееОбновлениеКонтекста"), "2024-03-05T09:04:03.750");
}

// Counts and the lists by source belong to one window; the connection state and the times of last
// events belong to the object and outlive it.
TEST_F(ConnectionHealthTest, NextWindowCountsAfreshButKeepsConnectionStateAndLastTimes) {
    auto health = create();
    health->markRabbitConnected();
    health->markRabbitIgnored("старое_сообщение");
    health->markSubscribeSuccess("timer");
    health->markSubscribeError("HTTP 500", "timer");
    health->markPingSuccess();
    now = now.addSecs(30 * 60);
    health->logWindowSummary();
    const QString first = lastSummary();
    // The first window must hold the ping, or the zeros in the second would not prove a reset.
    ASSERT_EQ(field(first, "pingУспех"), "1");

    // 750 s after the first summary: 12 full minutes. A window still counted from the start would
    // print 42.
    now = now.addSecs(12 * 60 + 30);
    health->logWindowSummary();
    const QString second = lastSummary();
    EXPECT_EQ(field(second, "окноМинут"), "12");
    EXPECT_EQ(field(second, "rabbitПодключенСейчас"), "true");
    for (const QString& label : counterLabels) EXPECT_EQ(field(second, label), "0");
    for (const char* label :
         {"игнорыПоПричинам", "subscribeУспехПоИсточнику", "subscribeОшибкиПоИсточнику"})
        EXPECT_EQ(field(second, label), "-");
    // The three events were marked before the clock first moved, so they share the start time. No
    // disconnect ever happened, hence the null further down.
    const QString connectedAt = "2024-03-05T09:00:00.250";
    EXPECT_EQ(field(second, "последнееПодключениеRabbit"), connectedAt);
    EXPECT_EQ(field(second, "последнийУспехSubscribe"), connectedAt);
    EXPECT_EQ(field(second, "последняяОшибкаSubscribe"), connectedAt);
    EXPECT_EQ(field(second, "последнееОтключениеRabbit"), "null");
}

// The summary comes 40 minutes after construction but 30 after init, and 30 is expected. The
// announced period is the default one, as create got no other.
TEST_F(ConnectionHealthTest, InitAnnouncesThePeriodAndStartsTheWindowAnew) {
    auto health = create();
    now = now.addSecs(10 * 60);
    health->init();
    EXPECT_EQ(lines(), QStringList{"[I] [ServiceConnectionHealth.init] "
                                   "Мониторинг подключения запущен периодМинут[30]"});
    now = now.addSecs(30 * 60);
    health->onDispose();
    EXPECT_EQ(field(lastSummary(), "окноМинут"), "30");
}

TEST_F(ConnectionHealthTest, TimerWritesSummariesUntilDisposed) {
    constexpr auto period = 20ms;
    auto health = create(period);
    health->init();
    health->init();  // a restart replaces the timer rather than adding one
    health->markPingSuccess();
    // Asserted, not expected, because at(0) and at(1) below need both summaries to exist.
    ASSERT_TRUE(waitUntil([&] { return summaries().size() >= 2; }));
    // The ping was marked before the event loop could run the timer, so it falls into the first
    // window and the second starts from 0.
    EXPECT_EQ(field(summaries().at(0), "pingУспех"), "1");
    EXPECT_EQ(field(summaries().at(1), "pingУспех"), "0");

    health->onDispose();
    // Taken after onDispose, which writes a summary of its own; a count taken earlier would make
    // the comparison fail.
    const auto written = summaries().size();
    // Ten periods, 200 ms, with the event loop running, so a timer still alive would have written
    // more lines.
    QTest::qWait(10 * period.count());
    EXPECT_EQ(summaries().size(), written);
}

}  // namespace
