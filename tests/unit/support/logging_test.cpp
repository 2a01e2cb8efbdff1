/*
 * Exercises the logging chain from a call site to its outputs: the caller's name is cut from the
 * function signature, the printer turns an event into a line, and the registered outputs receive
 * it. LimitedConsoleOutput keeps recent lines in memory and LimitedFileOutput queues rows for a
 * file under the documents folder; both drop the oldest when they grow past a bound. updateLogger
 * rebuilds the chain with or without the file. The fixture points HOME at a temporary folder and
 * finds the ring through the registry di, which is emptied after each test.
 */
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <QCoroTask>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <csignal>

#include "common/test_support.h"
#include "support/di/registry.h"
#include "support/logging/caller_name.h"
#include "support/logging/log.h"
#include "support/logging/logger.h"

namespace {

// The default argument is evaluated where here() is called, so the location names the calling
// function and not here itself.
QString here(SourceLocation location = SourceLocation::current()) {
    return callerNameFromSignature(location.function_name());
}

struct ServiceProbe {
    QString method() { return here(); }
    QString constMethod() const { return here(); }
    static QString staticMethod() { return here(); }
    // The call sits in the lambda's own function, yet the expected name is that of the enclosing
    // method.
    QString insideLambda() {
        return [] { return here(); }();
    }
    // The test passes a std::map<int, int>, so the signature can carry a comma and angle brackets
    // that must not disturb the name.
    template <class T>
    QString templated(T) {
        return here();
    }
    QCoro::Task<QString> coroutine() { co_return here(); }
};

QString freeFunction() {
    return here();
}

TEST(CallerName, RealCallSites) {
    ServiceProbe probe;
    EXPECT_EQ(probe.method(), "ServiceProbe.method");
    EXPECT_EQ(probe.constMethod(), "ServiceProbe.constMethod");
    EXPECT_EQ(ServiceProbe::staticMethod(), "ServiceProbe.staticMethod");
    EXPECT_EQ(probe.insideLambda(), "ServiceProbe.insideLambda");
    EXPECT_EQ(probe.templated(std::map<int, int>{}), "ServiceProbe.templated");
    EXPECT_EQ(syncWait(probe.coroutine()), "ServiceProbe.coroutine");
    EXPECT_EQ(freeFunction(), "freeFunction");
}

// Return types, const and parameter lists are dropped, and at most the last two parts of the name
// stay: Outer::Inner::Inner(int) gives Inner.Inner. A text with no parameter list, such as
// garbage, gives an empty name instead of a wrong one.
TEST(CallerName, SignatureTable) {
    const std::vector<std::pair<const char*, QString>> cases = {
        {"QCoro::Task<void> ServiceAuth::init()", "ServiceAuth.init"},
        {"std::function<void(int)> ServiceTerminals::sendConnect(const QString&) const",
         "ServiceTerminals.sendConnect"},
        {"const QString& Config::componentName() const", "Config.componentName"},
        {"int main(int, char**)", "main"},
        {"void {anonymous}::helper()", "helper"},
        {"Outer::Inner::Inner(int)", "Inner.Inner"},
        {"", ""},
        {"garbage", ""},
    };
    for (const auto& [signature, expected] : cases)
        EXPECT_EQ(callerNameFromSignature(signature), expected) << signature;
}

// Text without a zone is read as local time, so the expected lines hold in whatever zone the tests
// run. The text ends at milliseconds and micros is added on top: .512 with 345 becomes .512345.
std::chrono::system_clock::time_point localTime(const char* text, int micros) {
    const QDateTime time = QDateTime::fromString(QString::fromLatin1(text), Qt::ISODateWithMs);
    return std::chrono::system_clock::time_point(
        std::chrono::milliseconds(time.toMSecsSinceEpoch()) + std::chrono::microseconds(micros));
}

// The fraction has three digits when the microseconds are zero and six otherwise, padded with
// zeros: 5 gives .512005. An error follows the text on the same line.
TEST(SupportPrinter, LineFormat) {
    struct Case {
        LogLevel level;
        int micros;
        std::optional<QString> error;
        QString expected;
    };
    const std::vector<Case> cases = {
        {LogLevel::info, 0, {}, "2024-05-06 14:03:07.512 [I] [A.b] text"},
        {LogLevel::trace, 345, {}, "2024-05-06 14:03:07.512345 [T] [A.b] text"},
        {LogLevel::debug, 5, {}, "2024-05-06 14:03:07.512005 [D] [A.b] text"},
        {LogLevel::warning, 0, {}, "2024-05-06 14:03:07.512 [W] [A.b] text"},
        {LogLevel::error, 0, QStringLiteral("boom"),
         "2024-05-06 14:03:07.512 [E] [A.b] text  ERROR: boom"},
        {LogLevel::fatal, 0, {}, "2024-05-06 14:03:07.512 [FATAL] [A.b] text"},
    };
    for (const auto& c : cases) {
        LogEvent event{c.level, "[A.b] text", c.error,
                       localTime("2024-05-06T14:03:07.512", c.micros)};
        EXPECT_EQ(SupportPrinter().log(event), QStringList{c.expected});
    }
}

class LoggingTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(home.isValid());
        qputenv("HOME", home.path().toUtf8());  // the documents folder lives under it
        capture = resetRegistryWithCapturingLogger();
    }
    void TearDown() override { di.reset(); }

    QString logFile() const { return home.filePath("Documents/app_logs.txt"); }
    // Looks the ring up on each call, so it reads the one registered at that moment, also after
    // updateLogger.
    static QStringList ring() {
        QStringList lines;
        for (const auto& event : di.get<LimitedConsoleOutput>()->getCash()) lines << event.lines;
        return lines;
    }

    QTemporaryDir home;
    std::shared_ptr<CapturingOutput> capture;
};

// GoogleTest turns a test into a class named after suite and test with a TestBody method, which is
// the caller name expected here. TaggedLogger writes its tag in that place, without brackets.
TEST_F(LoggingTest, LogFunctionsNameTheCallerAndAttachErrors) {
    logI("started");
    logE("failed", std::runtime_error("disk full"));
    TaggedLogger::info("ToolsStorage", "getString[k][null]");
    ASSERT_EQ(capture->lines.size(), 3);
    EXPECT_TRUE(capture->lines[0].endsWith(
        " [I] [LoggingTest_LogFunctionsNameTheCallerAndAttachErrors_Test.TestBody] started"))
        << capture->lines[0].toStdString();
    EXPECT_TRUE(capture->lines[1].endsWith(
        "[E] [LoggingTest_LogFunctionsNameTheCallerAndAttachErrors_Test.TestBody] failed  ERROR: "
        "disk full"));
    EXPECT_TRUE(capture->lines[2].endsWith(" [I] ToolsStorage getString[k][null]"));
}

TEST_F(LoggingTest, RingKeepsAtMostAThousandAndTrimsToNineHundred) {
    for (int i = 0; i < 1000; ++i) logI(QString::number(i));
    EXPECT_EQ(ring().size(), 1000);
    // The 1001st line trips the limit: 1001 - 900 = 101 lines go, numbers 0 to 100, so the first
    // one left is 101.
    logI("1000");
    const QStringList kept = ring();
    ASSERT_EQ(kept.size(), 900);
    EXPECT_TRUE(kept.first().endsWith("] 101"));
    EXPECT_TRUE(kept.last().endsWith("] 1000"));
}

TEST_F(LoggingTest, AMegabyteMessageIsKeptCutInTheRing) {
    const QString huge(1 << 20, QLatin1Char('m'));
    logI(huge);
    const auto kept = di.get<LimitedConsoleOutput>()->getCash();
    ASSERT_EQ(kept.size(), 1u);
    // The extra 200 characters leave room for the time stamp, the caller name and the mark that
    // says how much was cut.
    EXPECT_LT(kept[0].lines.join(QString()).size(), maxKeptLogChars + 200);
    EXPECT_TRUE(kept[0].lines.join(QString()).contains(QStringLiteral("… [+")));
    EXPECT_TRUE(kept[0].origin.message.isEmpty()) << "the words are kept once, in the lines";
}

// Each context logged whole at debug level is cut to 16 K, but a thousand of them would
// still hold tens of megabytes: the ring keeps its newest lines within a character budget.
TEST_F(LoggingTest, RingOfHugeLinesStaysWithinItsBudgetAndKeepsTheNewest) {
    const auto keptChars = [] {
        qsizetype chars = 0;
        for (const auto& event : di.get<LimitedConsoleOutput>()->getCash())
            chars += event.lines.join(QString()).size();
        return chars;
    };
    // Even cut to 16 K each, 200 messages come to about 3.2 million characters, far more than the
    // dozens of lines the budget holds.
    const QString huge(100 * 1024, QLatin1Char('h'));
    for (int i = 0; i < 200; ++i) logD(QStringLiteral("#%1# ").arg(i) + huge);
    // Reads the number back from between the first two # signs, so a line with "#199# hhh" gives
    // 199.
    const auto number = [](const OutputEvent& event) {
        return event.lines.join(QString()).section(u'#', 1, 1).toInt();
    };
    EXPECT_LE(keptChars(), LimitedConsoleOutput::maxKeptChars);
    const auto kept = di.get<LimitedConsoleOutput>()->getCash();
    ASSERT_GT(kept.size(), 20u) << "the budget holds dozens of cut lines";
    EXPECT_EQ(number(kept.back()), 199);

    // The oldest go first: what is kept is the newest run, unbroken.
    for (std::size_t i = 1; i < kept.size(); ++i)
        EXPECT_EQ(number(kept[i]), number(kept[i - 1]) + 1);
}

// Texts built by appending hold room past their end; the budget is the memory kept.
TEST_F(LoggingTest, RingHoldsNoMoreMemoryThanItsBudget) {
    const auto heldChars = [] {
        qsizetype chars = 0;
        for (const auto& event : di.get<LimitedConsoleOutput>()->getCash())
            for (const QString& line : event.lines) chars += line.capacity();
        return chars;
    };
    // These sizes are under the 16 K cut, so the lines are not shortened first, and one of them is
    // not a round number.
    for (int size : {9 * 1024, 12 * 1024 + 7, 15 * 1024}) {
        const QString text(size, QLatin1Char('c'));
        for (int i = 0; i < 300; ++i) logD(QStringLiteral("#%1# ").arg(i) + text);
        // capacity() counts reserved room as well as text, so the check allows a tenth over the
        // budget.
        EXPECT_LE(heldChars(), LimitedConsoleOutput::maxKeptChars * 11 / 10) << size;
    }
}

TEST_F(LoggingTest, FileCutsLongRowsAndTrimsToItsLastFourHundredRows) {
    LimitedFileOutput file;
    const QString longText(6000, QLatin1Char('x'));
    file.output({{longText}, {}});
    // Rows go through a queue, so the flush must come before the file is read by hand.
    file.flush();
    QFile written(logFile());
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    EXPECT_EQ(written.readAll(), QByteArray(5000, 'x') + "\n");
    written.close();

    // The long row and rows 1 to 499 make 500, which is still allowed. Row 500 makes 501, and
    // trimming to 400 drops 101 of them: the long row and rows 1 to 100.
    for (int i = 1; i < 500; ++i) file.output({{QStringLiteral("row %1").arg(i)}, {}});
    EXPECT_EQ(file.readLines().size(), 500);
    file.output({{QStringLiteral("row 500")}, {}});
    const QStringList rows = file.readLines();
    ASSERT_EQ(rows.size(), 400);
    EXPECT_EQ(rows.first(), "row 101");
    EXPECT_EQ(rows.last(), "row 500");
    EXPECT_EQ(file.rowsCount(), 400);
}

TEST_F(LoggingTest, FileRowsAreLinesAndABurstNeverWaitsForTheDisk) {
    LimitedFileOutput file;
    // One event of three lines is three rows.
    file.output({{QStringLiteral("first\nsecond\r\nthird")}, {}});
    EXPECT_EQ(file.rowsCount(), 3);
    EXPECT_EQ(file.readLines(), QStringList({"first", "second", "third"}));

    // 100 000 lines are queued, not written, while logging: the caller is back at once.
    QElapsedTimer clock;
    clock.start();
    for (int i = 1; i <= 100000; ++i) file.output({{QStringLiteral("burst %1").arg(i)}, {}});
    // The time covers the queueing alone; readLines below is what waits for the rows to be dealt
    // with.
    EXPECT_LT(clock.elapsed(), 3000);
    const QStringList rows = file.readLines();
    // Trimming goes down to 400 and the rows then grow again, so after a burst the count can be
    // anywhere up to 500.
    EXPECT_LE(rows.size(), 500);
    EXPECT_EQ(rows.size(), file.rowsCount());
    EXPECT_EQ(rows.last(), "burst 100000");
}

TEST_F(LoggingTest, RowsOfEarlierRunsCountAndOddLineEndsAreRows) {
    QDir().mkpath(home.filePath("Documents"));
    QFile earlier(logFile());
    ASSERT_TRUE(earlier.open(QIODevice::WriteOnly));
    QByteArray content;
    // 498 plain rows and the 3 odd ones below are already past 500, so the new row brings the file
    // down to 400.
    for (int i = 0; i < 498; ++i) content += "old\n";
    content += "crlf\r\ncr\rbroken \xff utf8\n";  // 3 more rows, one with a malformed byte
    earlier.write(content);
    earlier.close();

    LimitedFileOutput file;
    file.output({{"new"}, {}});
    EXPECT_EQ(file.rowsCount(), 400);  // 501 rows → trimmed
    const QStringList rows = file.readLines();
    EXPECT_EQ(rows.last(), "new");
    // The malformed byte FF comes back as the replacement character, EF BF BD in UTF-8, and the
    // rest of its row stays.
    EXPECT_TRUE(rows.contains(QString::fromUtf8("broken \xEF\xBF\xBD utf8")));
}

TEST_F(LoggingTest, UnavailableDocumentsFolderIsReportedOnceAndLinesDropped) {
    // A plain file stands where a parent folder is needed, so the documents folder cannot be made,
    // whatever rights the tests run with.
    QFile blocker(home.filePath("not-a-directory"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    LimitedFileOutput file({}, [&] { return blocker.fileName() + "/Documents"; });
    testing::internal::CaptureStderr();
    file.output({{"a"}, {}});
    file.output({{"b"}, {}});
    file.flush();
    const std::string console = testing::internal::GetCapturedStderr();
    EXPECT_EQ(QString::fromStdString(console).count("Error while wait for file "), 1) << console;
    EXPECT_FALSE(file.isLocated());
}

// The disk fills up under the log file: what did not reach it is not counted as written, and
// the failure is said once, not per batch.
TEST_F(LoggingTest, AFullDiskIsReportedOnceAndItsRowsNotCounted) {
    LimitedFileOutput file;
    // Long enough that the captured console, a file too, fits under the same cap.
    const QString before(4000, QLatin1Char('b'));
    file.output({{before}, {}});
    ASSERT_EQ(file.rowsCount(), 1);
    // Files of this process end where the log file ends now (EFBIG, as on a full disk).
    rlimit unlimited{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &unlimited), 0);
    // Writing past the limit raises SIGXFSZ, which ends the process by default. With the signal
    // ignored the write fails with EFBIG instead, so this must come before the limit is set.
    const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    // The limit is the file's present size, 4001 bytes for 4000 letters and a newline, so not one
    // more byte fits. The hard limit stays as it was, because an ordinary process could not raise
    // it again.
    const rlimit full{rlim_t(QFileInfo(logFile()).size()), unlimited.rlim_max};
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &full), 0);
    testing::internal::CaptureStderr();
    for (const char* line : {"lost 1", "lost 2", "lost 3"}) {
        file.output({{line}, {}});
        // A flush after each line makes three failed batches, which have to yield one report.
        file.flush();
    }
    const std::string console = testing::internal::GetCapturedStderr();
    // Lifted before the checks below, as a failure message may itself go to a file and would hit
    // the limit.
    setrlimit(RLIMIT_FSIZE, &unlimited);
    std::signal(SIGXFSZ, previousHandler);

    EXPECT_EQ(QString::fromStdString(console).count("Error while writing file "), 1) << console;
    EXPECT_EQ(file.rowsCount(), 1);
    // With room again, writing goes on, and the three lost rows do not turn up late.
    file.output({{"after"}, {}});
    EXPECT_EQ(file.readLines(), QStringList({before, "after"}));
    EXPECT_EQ(file.rowsCount(), 2);
}

TEST_F(LoggingTest, UpdateLoggerReplaysTheRingKeepsShippingAndSendsNothingTwice) {
    logI("before switch");
    ASSERT_EQ(capture->lines.size(), 1);

    syncWait(updateLogger(true));
    EXPECT_TRUE(di.isRegistered<LimitedFileOutput>());
    const QStringList replayed = ring();
    ASSERT_EQ(replayed.size(), 1);
    // A replayed line is logged anew with its whole old text as the message, so it carries two
    // stamps: that of the replay and the original one.
    static const QRegularExpression twoStamps(
        R"(^\d{4}-\d\d-\d\d \d\d:\d\d:\d\d\.\d{3,6} \[I\] \d{4}-\d\d-\d\d \d\d:\d\d:\d\d\.\d{3,6} \[I\] \[.*\] before switch$)");
    EXPECT_TRUE(twoStamps.match(replayed.first()).hasMatch()) << replayed.first().toStdString();
    EXPECT_EQ(capture->lines.size(), 1);  // the replay is not shipped again

    logI("after switch");
    EXPECT_EQ(capture->lines.size(), 2);  // the shipping output survived the rebuild
    // Without the flush, the read below could come before the queued rows are on disk.
    di.get<LimitedFileOutput>()->flush();
    QFile file(logFile());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString written = QString::fromUtf8(file.readAll());
    EXPECT_TRUE(written.contains("before switch"));
    EXPECT_TRUE(written.contains("after switch"));

    syncWait(updateLogger(true));  // nothing changes
    EXPECT_EQ(ring().size(), 2);

    // Switching off takes the file output out of the registry, while the ring still has its two
    // lines.
    syncWait(updateLogger(false));
    EXPECT_FALSE(di.isRegistered<LimitedFileOutput>());
    EXPECT_EQ(ring().size(), 2);
}

TEST_F(LoggingTest, FailingOutputNeverReachesTheCaller) {
    struct Throwing : LogOutput {
        void output(const OutputEvent&) override { throw std::runtime_error("output broke"); }
    };
    auto after = std::make_shared<CapturingOutput>();
    // The throwing output stands before the capturing one, so the exception cuts the call short
    // before that one is reached. The ring still has the line, so it was served earlier.
    syncWait(registerLogger(false, std::nullopt, {std::make_shared<Throwing>(), after}));
    testing::internal::CaptureStderr();
    EXPECT_NO_THROW(logI("text"));
    testing::internal::GetCapturedStderr();
    EXPECT_TRUE(after->lines.isEmpty());  // the remaining outputs of that call are skipped
    EXPECT_EQ(ring().size(), 1);
}

}  // namespace

namespace {

// An empty registry has no logger to find, so the text is looked for on stderr instead. The suite
// does without the LoggingTest fixture, whose SetUp would register a logger.
TEST(LoggingWithoutLogger, NoLoggingCallThrows) {
    di.reset();
    testing::internal::CaptureStderr();
    EXPECT_NO_THROW(logI("early"));
    EXPECT_NO_THROW(logE("early", std::runtime_error("x")));
    EXPECT_NO_THROW(TaggedLogger::info("ToolsStorage", "getString[k][null]"));
    EXPECT_NO_THROW(TaggedLogger::error("RequestBase", "failed"));
    const std::string printed = testing::internal::GetCapturedStderr();
    EXPECT_NE(printed.find("ToolsStorage getString[k][null]"), std::string::npos);
}

}  // namespace
