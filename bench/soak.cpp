// The soak behind scripts/soak: the real program against the stand and a broker of the run's
// own, through rounds of broker faults (graceful restart, kill -9, freeze, a cut connection)
// and of back-end faults, a restart from what it stored, runs short of resources and starts over
// damaged storage. Bounded in rounds and time; its last line is "soak: N faults, N recovered,
// N crashes, N lost contexts".
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <cstdio>
#include <vector>

#include "backend_faults.h"
#include "broker_faults.h"
#include "resource_faults.h"
#include "storage_faults.h"

namespace {

constexpr int pingPeriodMs = 3000;
// A hung call is given up by the client after 30 s; a recovery may wait for one.
constexpr int backendRecoveryLimitMs = 90000;

// Flushed line by line, so a run of hours can be followed while its output goes to a file or a
// pipe.
void say(const QString& line) {
    std::printf("%s\n", qUtf8Printable(line));
    std::fflush(stdout);
}

// The totals of all phases. A fault raises faults once and recovered at most once, so equal
// numbers mean that each one was overcome. The two lists hold seconds, and the broker one includes
// recoveries that came too late to count as recovered.
struct Tally {
    int faults = 0, recovered = 0, crashes = 0, lost = 0;
    std::vector<double> brokerRecovery, backendRecovery;

    QString summary() const {
        return QStringLiteral("soak: %1 faults, %2 recovered, %3 crashes, %4 lost contexts")
            .arg(faults)
            .arg(recovered)
            .arg(crashes)
            .arg(lost);
    }
};

// No samples give "none", so percentile() is not asked about an empty list. The 1.0 percentile is
// the maximum.
QString figures(const std::vector<double>& seconds) {
    if (seconds.empty()) return QStringLiteral("none");
    return QStringLiteral("p50 %1 s p99 %2 s max %3 s")
        .arg(percentile(seconds, 0.5), 0, 'f', 2)
        .arg(percentile(seconds, 0.99), 0, 'f', 2)
        .arg(percentile(seconds, 1.0), 0, 'f', 2);
}

// parseOptions fills the fields by position, so their order must match its return list. It sets
// each of them, which means the defaults that take effect are the strings given to the parser;
// change both together.
struct Options {
    int brokerRounds = 100;
    int freezeMs = 30000;
    int backendRounds = 10;
    int backendRoundMs = 30000;
    int limitS = 7200;
    bool storage = true;
    int failedPictures = 10000;
};

// process() ends the program itself on an unknown option. A value that is not a number turns into
// 0, which for a round count means no rounds.
Options parseOptions(const QCoreApplication& application) {
    QCommandLineParser parser;
    const QCommandLineOption brokerRounds("broker-rounds", "Broker fault rounds.", "N", "100");
    const QCommandLineOption freeze("freeze-ms", "How long a freeze lasts.", "MS", "30000");
    const QCommandLineOption backendRounds("backend-rounds", "Back-end fault rounds.", "N", "10");
    const QCommandLineOption backendRound("backend-round-ms", "Length of one.", "MS", "30000");
    const QCommandLineOption limit("limit-s", "No new round after this.", "S", "7200");
    const QCommandLineOption noStorage("no-storage", "Skip the starts over damaged storage.");
    const QCommandLineOption pictures("failed-pictures", "Failing picture addresses.", "N",
                                      "10000");
    parser.addOptions(
        {brokerRounds, freeze, backendRounds, backendRound, limit, noStorage, pictures});
    parser.process(application);
    // Without names at the braces, swapping two of these integers would still compile. The storage
    // flag is inverted: giving the option turns the cases off.
    return {parser.value(brokerRounds).toInt(),  parser.value(freeze).toInt(),
            parser.value(backendRounds).toInt(), parser.value(backendRound).toInt(),
            parser.value(limit).toInt(),         !parser.isSet(noStorage),
            parser.value(pictures).toInt()};
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    const Options options = parseOptions(application);
    QElapsedTimer running;
    running.start();
    // Asked before a round begins, so a round under way is finished even past the limit. The
    // widening to 64 bits keeps large limits from overflowing once multiplied by 1000.
    const auto timeLeft = [&] { return running.elapsed() < qint64(options.limitS) * 1000; };

    QTemporaryDir work;
    OwnBroker broker(work.path());
    if (!broker.start()) {
        say(QStringLiteral("soak: the broker did not start"));
        return 1;
    }
    BenchStand stand({QStringLiteral("--broker-relay")});
    SoakScreen screen(stand.port(), pingPeriodMs);
    LinkProbe probe(stand, screen);
    BrokerFaultRounds brokerRounds(broker, stand, probe, {pingPeriodMs, options.freezeMs});
    // The yardstick for the whole run: broker recoveries are held against it, and each wait for a
    // link gets three times as long.
    const int goalMs = brokerRounds.goalMs();
    Tally tally;
    // A screen that died is counted and started again from what it stored.
    const auto revive = [&](const QString& when, const QString& how) {
        // The crash counts even when the new start works, so the run cannot end with exit code 0
        // after it. A false result means the screen did not come back, and the calling loop stops.
        ++tally.crashes;
        say(QStringLiteral("soak: the screen died %1: %2").arg(when, how));
        return screen.start(false) && probe.linkWorks(3 * goalMs);
    };
    if (!screen.start(true) || !probe.linkWorks(3 * goalMs)) {
        say(QStringLiteral("soak: the screen did not link (%1)").arg(screen.exitText()));
        return 1;
    }

    for (int i = 0; i < options.brokerRounds && timeLeft(); ++i) {
        // The faults take turns by index, so a run that the time limit cuts short has still spread
        // its rounds evenly over them, to within one.
        const RoundOutcome round = brokerRounds.run(brokerFaults[size_t(i) % brokerFaults.size()]);
        const QString name =
            QStringLiteral("broker round %1 (%2)").arg(i + 1).arg(faultName(round.fault));
        ++tally.faults;
        tally.lost += round.lost;
        // Any recovery enters the figures, but only one within the goal counts as recovered. At a
        // goal of 8000 ms, 8.0 s counts, while 8.1 s is reported as late and yet shows in the
        // percentiles.
        if (round.recoverySeconds) tally.brokerRecovery.push_back(*round.recoverySeconds);
        if (round.recoverySeconds && *round.recoverySeconds * 1000 <= goalMs)
            ++tally.recovered;
        else
            say(name + (!round.done ? QStringLiteral(": the fault could not be made")
                        : round.recoverySeconds
                            ? QStringLiteral(": recovered late, %1 s").arg(*round.recoverySeconds)
                            : QStringLiteral(": no recovery")));
        // Contexts lost while the link was still recovering are only reported; those lost after it
        // go into the tally and fail the run.
        if (round.lost || round.lostWhileRecovering)
            say(name +
                QStringLiteral(": %1 contexts lost after the recovery, %2 while recovering (the "
                               "screen's log holds %3 refusals of old contexts)")
                    .arg(round.lost)
                    .arg(round.lostWhileRecovering)
                    .arg(screen.logLines(QStringLiteral("Игнор старого сообщения"))));
        // Leaves only this loop. The later phases still run, and each starts the screen again
        // where it needs to.
        if (!round.crash.isEmpty() && !revive(name, round.crash)) break;
    }
    say(QStringLiteral("soak: broker faults, recovery %1 (goal <= %2 s)")
            .arg(figures(tally.brokerRecovery))
            .arg(goalMs / 1000));

    // Taken from the clock, so runs differ; it is printed with the figures below to tell which one
    // a run used.
    const quint32 seed = quint32(QDateTime::currentMSecsSinceEpoch());
    BackendFaultRounds backendRounds(stand, probe, seed);
    int misanswered = 0;
    for (int i = 0; i < options.backendRounds && timeLeft(); ++i) {
        const auto round =
            backendRounds.run(options.backendRoundMs, backendRecoveryLimitMs, goalMs);
        const QString name = QStringLiteral("back-end round %1").arg(i + 1);
        ++tally.faults;
        misanswered += round.misanswered;
        tally.lost += round.lost;
        // Here any recovery counts, however long it took, because the limit passed to run()
        // already bounds the wait.
        if (round.recoverySeconds) {
            ++tally.recovered;
            tally.backendRecovery.push_back(*round.recoverySeconds);
        } else if (round.crash.isEmpty()) {
            // Said only when the screen is alive, since revive() reports a death itself.
            say(name + QStringLiteral(": no recovery"));
        }
        if (!round.crash.isEmpty() && !revive(name, round.crash)) break;
    }
    // With zero rounds asked for, the restart is skipped too. When time ran out instead, it still
    // takes place, as it does not ask timeLeft().
    if (options.backendRounds > 0) {
        say(QStringLiteral("soak: back-end faults (seed %1), %2 calls misanswered, recovery %3")
                .arg(seed)
                .arg(misanswered)
                .arg(figures(tally.backendRecovery)));
        // The pairing outlived them: a start from what was stored links again.
        ++tally.faults;
        // Stopped on purpose, so this is one more fault in the tally but not a crash. It also
        // leaves a running screen for the first resource case when the start succeeds.
        screen.stop();
        if (screen.start(false) && probe.linkWorks(3 * goalMs))
            ++tally.recovered;
        else
            say(QStringLiteral("soak: a restart after the back-end faults did not link (%1)")
                    .arg(screen.exitText()));
    }
    // Before the storage cases: the last of them leaves the keyring locked.
    ResourceFaultCases resources(screen, probe, stand.port(), 3 * goalMs, options.failedPictures);
    // The order matters: index 0 works on the screen as it runs now, and run() leaves it stopped
    // after every case.
    for (int i = 0; i < ResourceFaultCases::count() && timeLeft(); ++i) {
        const auto outcome = resources.run(i);
        ++tally.faults;
        if (outcome.passed()) ++tally.recovered;
        // There is no revive() here, because the next case starts the screen itself. A crash also
        // keeps passed() false, so such a case adds to crashes and not to recovered.
        if (!outcome.crash.isEmpty()) ++tally.crashes;
        // Only a case that measured memory shows a figure; the sign is printed for a drop as well
        // as for growth.
        const QString memory = outcome.pssGrowthMiB
                                   ? QStringLiteral(", PSS %1 MiB (bound < %2)")
                                         .arg(QString::asprintf("%+.1f", *outcome.pssGrowthMiB))
                                         .arg(ResourceFaultCases::pssBoundMiB)
                                   : QString();
        // The free texts go in together in the last call, which fills its places in one pass, so a
        // percent sign with a digit inside a path or an exit text is not taken for another place.
        say(QStringLiteral("soak: resources, %1: %2, %3 of %4 contexts applied%5, %6%7")
                .arg(outcome.name,
                     outcome.linked ? QStringLiteral("linked") : QStringLiteral("did not link"))
                .arg(outcome.applied)
                .arg(outcome.published)
                .arg(memory, outcome.measured,
                     outcome.crash.isEmpty() ? QString()
                                             : QStringLiteral(", died: ") + outcome.crash));
    }
    if (options.storage) {
        // Built after the resource cases have put the documents folder and the file size limit
        // back, so its starts meet only their own damage.
        StorageFaultCases storage(screen, probe, 3 * goalMs);
        for (int i = 0; i < StorageFaultCases::count() && timeLeft(); ++i) {
            const auto start = storage.run(i);
            ++tally.faults;
            if (start.passed()) ++tally.recovered;
            if (!start.crash.isEmpty()) ++tally.crashes;
            // The log has three outcomes: no list at all means it was off, one line is the
            // expected report, and any other number is shown with its lines below.
            say(QStringLiteral("soak: storage, %1: %2%3, %4")
                    .arg(start.name,
                         start.linked ? QStringLiteral("linked") : QStringLiteral("did not link"),
                         start.crash.isEmpty() ? QString()
                                               : QStringLiteral(", died: ") + start.crash,
                         !start.faultLines ? QStringLiteral("the log was off")
                                           : QStringLiteral("logged %1 times (once expected)")
                                                 .arg(start.faultLines->size())));
            // An empty list prints nothing more, as the count of 0 above already tells it;
            // repeated reports are listed in full for comparison.
            if (start.faultLines && start.faultLines->size() != 1)
                for (const QString& line : *start.faultLines) say(QStringLiteral("    ") + line);
        }
    }
    screen.stop();
    stand.stop();
    broker.stop();
    say(tally.summary());
    // All three conditions are needed: a screen can recover and then die in the same round, or
    // recover in time and still lose a context. Misanswered back-end calls are reported but do not
    // affect the result.
    return tally.faults == tally.recovered && tally.crashes == 0 && tally.lost == 0 ? 0 : 1;
}
