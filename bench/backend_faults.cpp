/*
 * Runs one round of random back end faults against the screen and measures how it comes back. The
 * stand is steered through its control calls while the probe keeps publishing contexts and watches
 * the screen's process. Faults and broker cut are both lifted before recovery is timed, and a
 * crash at any stage ends up in the outcome.
 */
#include "backend_faults.h"

#include <QJsonObject>
#include <array>

namespace {

constexpr int ruleEveryMs = 500;

// The calls of the link, by a part of their path on the stand.
constexpr std::array<const char*, 5> calls{
    "/openid-connect/token",                // token
    "/connect",                             // connect
    "/components/iiko-front-plugin/tasks",  // subscribe
    "/components/guest-screen-app/tasks",   // ping
    "/api/v1/tasks/",                       // task reads and answers
};

const std::array<QJsonObject, 6> answers{
    QJsonObject{{"status", 401}},
    QJsonObject{{"status", 500}},
    QJsonObject{{"mode", "malformed"}},
    QJsonObject{{"mode", "empty"}},
    QJsonObject{{"mode", "pass"}, {"delayMs", 30000}},
    QJsonObject{{"mode", "hang"}},
};

}  // namespace

BackendFaultRounds::BackendFaultRounds(BenchStand& stand, LinkProbe& probe, quint32 seed)
    : _stand(stand), _probe(probe), _random(seed) {}

QJsonObject BackendFaultRounds::randomRule() {
    // Works on a copy of the template. bounded() excludes its upper limit, so the index stays in
    // range, and the same seed gives the same sequence of rules.
    QJsonObject rule = answers[_random.bounded(quint32(answers.size()))];
    rule["path"] = QLatin1String(calls[_random.bounded(quint32(calls.size()))]);
    rule["times"] = 1;
    return rule;
}

BackendFaultRounds::Outcome BackendFaultRounds::run(int roundMs, int recoveryLimitMs,
                                                    int arrivalMs) {
    Outcome outcome;
    _stand.control("POST", QStringLiteral("expire-tokens"));
    setBrokerCut(_stand, true);
    bool cut = true;
    const qint64 start = _probe.clock().elapsed();
    while (_probe.clock().elapsed() < start + roundMs) {
        if (!_probe.screenRunning()) {
            outcome.crash = _probe.screenExit();
            break;
        }
        // Heals the broker halfway: in a round of 60000 ms, on the first turn at or after 30000.
        // If the stand does not confirm, `cut` stays true and the next turn tries again.
        if (cut && _probe.clock().elapsed() >= start + roundMs / 2)
            cut = !setBrokerCut(_stand, false);
        if (_stand.control("POST", QStringLiteral("faults"), randomRule())
                .toObject()
                .value("ok")
                .toBool())
            ++outcome.misanswered;
        _probe.publish();  // contexts keep coming meanwhile; they may be lost
        wait(ruleEveryMs);
    }
    // Repeated because a crash can end the loop before the halfway point. Both clean-ups come
    // before the return below, so the next round does not inherit faults.
    setBrokerCut(_stand, false);
    _stand.control("DELETE", QStringLiteral("faults"));
    if (!outcome.crash.isEmpty()) return outcome;
    // Taken after the clean-up calls, so their own duration does not count as recovery time.
    const qint64 saneAt = _probe.clock().elapsed();
    outcome.recoverySeconds = _probe.awaitRecovery(saneAt, recoveryLimitMs, arrivalMs).seconds;
    if (outcome.recoverySeconds && _probe.screenRunning())
        outcome.lost = _probe.lostAfterRecovery(arrivalMs);
    if (!_probe.screenRunning()) outcome.crash = _probe.screenExit();
    return outcome;
}
