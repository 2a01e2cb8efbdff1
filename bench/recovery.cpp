// Time from a broker fault's end to the real program applying a context published since:
// graceful restart, kill -9, freeze (SIGSTOP, SIGCONT) and a cut TCP connection, in turn,
// against a broker of the benchmark's own and the stand relaying the screen's broker link.
// The goal is one ping-validation period plus its timeout (a 3 s period from the product
// file the benchmark builds the program with).
#include <QCoreApplication>
#include <QHash>
#include <QTemporaryDir>
#include <cstdio>
#include <vector>

#include "bench_mode.h"
#include "broker_faults.h"
#include "link/ping_validation.h"

namespace {

// One period serves the screen, the fault rounds and the goal, so the measured times and the
// figure they are held against rest on the same number.
constexpr int pingPeriodMs = 3000;

// The flush brings each line out at once even when stdout is a pipe or a file, where printf would
// otherwise hold it back in a buffer.
void say(const QString& line) {
    std::printf("%s\n", qUtf8Printable(line));
    std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    QTemporaryDir work;
    OwnBroker broker(work.path());
    const double goal = (pingPeriodMs + PingValidation::taskTimeout.count()) / 1000.0;
    // Prints the p99_s line with nan, so a run that ends early still gives the metric under its
    // usual name, and returns the exit code for main.
    const auto fail = [&](const QString& why) {
        say(QStringLiteral("recovery: ") + why);
        std::printf("recovery: p99_s nan (goal <= %.0f)\n", goal);
        return 1;
    };
    if (!broker.start()) return fail(QStringLiteral("the broker did not start"));
    BenchStand stand({QStringLiteral("--broker-relay")});
    SoakScreen screen(stand.port(), pingPeriodMs);
    LinkProbe probe(stand, screen);
    BrokerFaultRounds rounds(broker, stand, probe, {pingPeriodMs, benchSamples(30000, 3000)});
    const int linkLimitMs = 3 * rounds.goalMs();
    if (!screen.start(true) || !probe.linkWorks(linkLimitMs))
        return fail(QStringLiteral("the screen did not link (") + screen.exitText() + ')');

    const int count = benchSamples(20, 2);
    std::vector<double> all;
    QHash<QString, std::vector<double>> byFault;
    int failed = 0, lost = 0;
    for (int i = 0; i < count; ++i) {
        // The modulo walks the list of faults over and over: with four kinds, i = 5 takes index 1.
        // A count below the number of kinds leaves the later kinds untried.
        const RoundOutcome round = rounds.run(brokerFaults[size_t(i) % brokerFaults.size()]);
        const QString name = faultName(round.fault);
        // Added before the checks below, so contexts lost in a failed round count as well.
        lost += round.lost;
        // A round with a crash fails even if it has a recovery time, and that time stays out of
        // the percentiles.
        if (!round.done || !round.recoverySeconds || !round.crash.isEmpty()) {
            ++failed;
            say(QStringLiteral("recovery: round %1 (%2) %3")
                    .arg(i + 1)
                    .arg(name)
                    .arg(!round.done ? QStringLiteral("the fault could not be made")
                         : !round.crash.isEmpty()
                             ? QStringLiteral("the screen died: ") + round.crash
                             : QStringLiteral("no recovery")));
            // A screen that still runs goes straight on to the next round. A dead one must start
            // and link again first, or every later round would fail for this one's reason.
            if (!screen.running() && !(screen.start(false) && probe.linkWorks(linkLimitMs)))
                return fail(QStringLiteral("the screen did not come back"));
            continue;
        }
        all.push_back(*round.recoverySeconds);
        byFault[name].push_back(*round.recoverySeconds);
    }
    screen.stop();
    stand.stop();
    broker.stop();
    if (all.empty()) return fail(QStringLiteral("no round recovered"));
    QStringList kinds;
    // Goes by the fault list because the order of a QHash is not defined. A kind without a
    // recovered round has no entry and is left out.
    for (const BrokerFault fault : brokerFaults)
        if (const auto found = byFault.constFind(faultName(fault)); found != byFault.constEnd())
            kinds << QStringLiteral("%1 p50 %2 s max %3 s")
                         .arg(faultName(fault))
                         .arg(percentile(*found, 0.5), 0, 'f', 2)
                         .arg(percentile(*found, 1.0), 0, 'f', 2);
    say(QStringLiteral("recovery: %1 of %2 rounds recovered, %3 contexts lost after recovery; %4")
            .arg(all.size())
            .arg(count)
            .arg(lost)
            .arg(kinds.join(QStringLiteral("; "))));
    say(QStringLiteral("recovery: p50 %1 s").arg(percentile(all, 0.5), 0, 'f', 2));
    std::printf("recovery: p99_s %.2f (goal <= %.0f)\n", percentile(all, 0.99), goal);
    // Failed rounds and lost contexts decide the exit code; the p99 is printed beside its goal and
    // does not change it.
    return failed == 0 && lost == 0 ? 0 : 1;
}
