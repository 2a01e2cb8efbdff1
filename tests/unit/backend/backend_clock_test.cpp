/*
 * Checks how a clock offset is learned from the Date headers of HTTP answers: first the header
 * parser alone, then the clock fed by it. The clock tests hold the local time fixed and pass in
 * headers shifted by a chosen number of seconds, then read back the offset, the corrected time and
 * the captured log lines. The last test shares one clock with the connection health summary
 * through the global registry.
 */
#include <gtest/gtest.h>
#include <QLocale>
#include <QTimeZone>

#include "backend/api/backend_clock.h"
#include "common/test_support.h"
#include "link/service_connection_health.h"
#include "support/di/registry.h"

namespace {

const QDateTime localNow(QDate(2026, 12, 16), QTime(14, 0, 0), QTimeZone::utc());

// The C locale keeps day and month names English on any machine, as HTTP requires. An offset of
// 600 gives "Wed, 16 Dec 2026 14:10:00 GMT".
QByteArray dateHeader(qint64 offsetSeconds) {
    return QLocale::c()
               .toString(localNow.addSecs(offsetSeconds), "ddd, dd MMM yyyy HH:mm:ss")
               .toLatin1() +
           " GMT";
}

TEST(BackendClock, ReadsOnlyImfFixdates) {
    struct Case {
        QByteArray header;
        std::optional<QDateTime> expected;
    };
    const Case cases[] = {
        {"Wed, 16 Dec 2026 14:00:00 GMT", localNow},
        {"  Tue, 01 Jun 2027 08:05:09 GMT ",
         QDateTime(QDate(2027, 6, 1), QTime(8, 5, 9), QTimeZone::utc())},
        {"Wed, 16 Dec 2026 14:00:00 +0300", std::nullopt},  // not the HTTP form
        {"Wednesday, 16-Dec-26 14:00:00 GMT", std::nullopt},
        {"Wed, 31 Feb 2026 14:00:00 GMT", std::nullopt},
        {"", std::nullopt},
        {"garbage GMT", std::nullopt},
    };
    for (const Case& each : cases)
        EXPECT_EQ(BackendClock::parseHttpDate(each.header), each.expected) << each.header.data();
}

class BackendClockTest : public ::testing::Test {
protected:
    void SetUp() override { capture = resetRegistryWithCapturingLogger(); }
    void TearDown() override { di.reset(); }
    int linesWith(const QString& text) const { return int(capture->lines.filter(text).size()); }

    QDateTime now = localNow;
    // The clock reads the local time through this fixture, so a test that changes now changes what
    // the clock sees.
    BackendClock clock{[this] { return now; }};
    std::shared_ptr<CapturingOutput> capture;
};

TEST_F(BackendClockTest, FollowsTheMedianOfRecentAnswersAndLogsEachCrossingOnce) {
    EXPECT_EQ(clock.offsetMs(), 0);
    EXPECT_EQ(clock.now(), localNow);

    // The screen runs ten minutes behind the back end.
    for (int i = 0; i < 3; ++i) clock.addDateHeader(dateHeader(600));
    // The header has whole seconds, so the expected offset is the middle of the named second: 600
    // * 1000 + 500 ms.
    EXPECT_EQ(clock.offsetMs(), 600500);
    EXPECT_EQ(clock.now(), localNow.addMSecs(600500));
    EXPECT_EQ(linesWith("Часы экрана расходятся с сервером offsetMs[600500]"), 1);

    // One answer delayed by a slow proxy, and unreadable headers, do not move it.
    clock.addDateHeader(dateHeader(900));
    clock.addDateHeader("not a date");
    // The samples are now 600500 three times and 900500 once, so the median stays. The unreadable
    // header adds no sample, which is why four are counted as far.
    EXPECT_EQ(clock.offsetMs(), 600500);
    EXPECT_EQ(clock.farSamples(), 4);

    // Someone sets the screen's clock right: once most recent answers agree, it follows.
    for (int i = 0; i < 3; ++i) clock.addDateHeader(dateHeader(0));
    // Over all seven samples the median would still be 600500, so 500 also needs the oldest
    // answers to have left the window.
    EXPECT_EQ(clock.offsetMs(), 500);
    EXPECT_EQ(linesWith("Часы экрана снова совпадают с сервером offsetMs[500]"), 1);
    EXPECT_EQ(linesWith("расходятся"), 1);
}

TEST_F(BackendClockTest, HealthSummaryShowsTheOffsetAndEachWindowsFarAnswers) {
    auto shared = std::make_shared<BackendClock>([this] { return now; });
    di.registerSingleton<BackendClock>(shared);
    ServiceConnectionHealth health([this] { return now; });
    // The half second is added for a negative shift too: -600000 + 500 = -599500.
    shared->addDateHeader(dateHeader(-600));
    shared->addDateHeader(dateHeader(-600));
    health.logWindowSummary();
    health.logWindowSummary();
    const QStringList summaries = capture->lines.filter("Сводка состояния подключения");
    ASSERT_EQ(summaries.size(), 2);
    EXPECT_TRUE(summaries[0].contains("смещениеЧасовСервераМс[-599500] большиеСмещенияЧасов[2]"))
        << summaries[0].toStdString();
    // The count of far answers starts again after a summary, so the second one, with no new
    // headers, shows zero.
    EXPECT_TRUE(summaries[1].contains("большиеСмещенияЧасов[0]"));
}

}  // namespace
