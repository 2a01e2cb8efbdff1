/*
 * Runs a helper program as a child process, so that it can really crash without ending the test.
 * The first run crashes and leaves a dump, the second sends that dump to the stand's sink and
 * deletes it, and a third must find nothing to send. The text printed by all runs collects in
 * `output` for the failure messages.
 */
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include "common/backend_fixture.h"
#include "support/config.h"
#include "support/di/registry.h"

namespace {

// A crash of the process itself, captured as it happens and reported by the next start to
// the stand's crash sink, with the frames of the program's own code named.
class NativeCrashReport : public BackendFixture, public ::testing::WithParamInterface<const char*> {
protected:
    // The exit code means something only after a normal exit, so callers check the returned status
    // first.
    QProcess::ExitStatus runProbe(const QStringList& arguments, int* exitCode = nullptr) {
        QProcess probe;
        probe.setProcessChannelMode(QProcess::MergedChannels);
        probe.start(QStringLiteral(GS_CRASH_PROBE), arguments);
        EXPECT_TRUE(probe.waitForFinished(30000));
        output += probe.readAll();
        if (exitCode) *exitCode = probe.exitCode();
        return probe.exitStatus();
    }
    // The events of the envelopes the sink received.
    QList<QJsonObject> events() {
        QList<QJsonObject> result;
        for (const QJsonValue& envelope : stand->get("/_stand/envelopes").toArray()) {
            // An envelope is a series of lines: its header, the header of the first item, then
            // that item's content, hence index 2. Shorter bodies are skipped.
            const QList<QByteArray> lines =
                envelope.toObject().value("body").toString().toUtf8().split('\n');
            if (lines.size() >= 3) result << QJsonDocument::fromJson(lines[2]).object();
        }
        return result;
    }

    // Removed with the fixture, which is created anew for each crash kind, so no dump carries
    // over.
    QTemporaryDir folder;
    QByteArray output;
};

TEST_P(NativeCrashReport, TheNextStartReportsTheCrashOnceWithOwnFrames) {
    const QString kind = QString::fromLatin1(GetParam());
    const QString dump = folder.filePath("crash.dump");
    EXPECT_EQ(runProbe({"crash", kind, dump}), QProcess::CrashExit) << output.toStdString();
    ASSERT_TRUE(QFile::exists(dump)) << output.toStdString();

    const QString dsn = di.get<Config>()->crashReportDsn();
    // Starts at -1 so that a code never filled in can't pass for success.
    int exitCode = -1;
    ASSERT_EQ(runProbe({"report", dump, dsn}, &exitCode), QProcess::NormalExit);
    EXPECT_EQ(exitCode, 0) << output.toStdString();
    EXPECT_FALSE(QFile::exists(dump));

    ASSERT_TRUE(waitUntil([&] { return events().size() == 1; }, 5000)) << output.toStdString();
    const QJsonObject exception =
        events().first().value("exception").toObject().value("values").toArray()[0].toObject();
    EXPECT_EQ(exception.value("type").toString(), "NativeCrash");
    // An uncaught exception ends in std::terminate, which aborts, so "throw" shows the same signal
    // as "abort" plus the exception's text.
    const QHash<QString, QString> reasons{{"segv", "SIGSEGV"},
                                          {"abort", "SIGABRT"},
                                          {"throw", "SIGABRT: probe: nothing catches this"}};
    EXPECT_EQ(exception.value("value").toString(), reasons.value(kind));
    QStringList functions;
    for (const QJsonValue& frame :
         exception.value("stacktrace").toObject().value("frames").toArray())
        functions << frame.toObject().value("function").toString();
    EXPECT_FALSE(functions.filter("crashProbeFaultInOwnCode").isEmpty())
        << functions.join('\n').toStdString();
    // The word boundary accepts "main" with or without a parameter list but not a longer name such
    // as "mainLoop". Finding it shows that the trace reaches down to the program's entry.
    EXPECT_FALSE(functions.filter(QRegularExpression("^main\\b")).isEmpty())
        << functions.join('\n').toStdString();

    // Reported once: the next start finds nothing to send.
    ASSERT_EQ(runProbe({"report", dump, dsn}), QProcess::NormalExit);
    // Here running out of time is the pass: half a second is left for a second event to turn up.
    EXPECT_FALSE(waitUntil([&] { return events().size() > 1; }, 500));
}

INSTANTIATE_TEST_SUITE_P(Kinds, NativeCrashReport, ::testing::Values("segv", "abort", "throw"));

}  // namespace
