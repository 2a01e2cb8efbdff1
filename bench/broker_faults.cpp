/*
 * Breaks the broker in one of four ways and measures how the screen comes back. A round makes the
 * fault, asks the probe for the recovery and, only if there was one, counts later losses. The
 * broker, stand and probe are held by reference and must outlive the rounds.
 */
#include "broker_faults.h"

#include "link/ping_validation.h"

namespace {

constexpr int cutMs = 1000;

}  // namespace

QString faultName(BrokerFault fault) {
    switch (fault) {
        case BrokerFault::restart:
            return QStringLiteral("restart");
        case BrokerFault::kill:
            return QStringLiteral("kill -9");
        case BrokerFault::freeze:
            return QStringLiteral("freeze");
        case BrokerFault::cut:
            return QStringLiteral("cut");
    }
    return {};
}

BrokerFaultRounds::BrokerFaultRounds(OwnBroker& broker, BenchStand& stand, LinkProbe& probe,
                                     Settings settings)
    : _broker(broker), _stand(stand), _probe(probe), _settings(settings) {}

int BrokerFaultRounds::goalMs() const {
    return _settings.pingPeriodMs + int(PingValidation::taskTimeout.count());
}

bool BrokerFaultRounds::makeFault(BrokerFault fault) {
    switch (fault) {
        case BrokerFault::restart:
            return _broker.restartGracefully();
        case BrokerFault::kill:
            return _broker.killAndStart();
        case BrokerFault::freeze:
            _broker.freeze(_settings.freezeMs);
            return true;
        case BrokerFault::cut: {
            const bool made = setBrokerCut(_stand, true);
            wait(cutMs);
            // Lifting the cut comes first in the && so that it is tried even when making the cut
            // failed.
            return setBrokerCut(_stand, false) && made;
        }
    }
    return false;
}

bool BrokerFaultRounds::screenDied(RoundOutcome& outcome) {
    if (_probe.screenRunning()) return false;
    outcome.crash = _probe.screenExit();
    return true;
}

RoundOutcome BrokerFaultRounds::run(BrokerFault fault) {
    RoundOutcome outcome;
    outcome.fault = fault;
    outcome.done = makeFault(fault);
    // Read after makeFault returns, so the 1000 ms of a cut do not count as recovery time.
    const qint64 backAt = _probe.clock().elapsed();
    if (!outcome.done || screenDied(outcome)) return outcome;
    // Well past the goal, so that a late recovery is told from none.
    const LinkProbe::Recovery recovery = _probe.awaitRecovery(backAt, 3 * goalMs(), goalMs());
    outcome.recoverySeconds = recovery.seconds;
    outcome.lostWhileRecovering = recovery.lostWhileRecovering;
    if (outcome.recoverySeconds && !screenDied(outcome))
        outcome.lost = _probe.lostAfterRecovery(goalMs());
    // Called for what it records: a death during the loss count, or one that left no recovery and
    // so skipped the check above.
    screenDied(outcome);
    return outcome;
}
