#pragma once

#include <QString>
#include <array>
#include <optional>

#include "link_probe.h"

enum class BrokerFault { restart, kill, freeze, cut };
// In the order the rounds take them: a short run sees the cheap ones first.
inline constexpr std::array<BrokerFault, 4> brokerFaults{BrokerFault::cut, BrokerFault::restart,
                                                         BrokerFault::freeze, BrokerFault::kill};
QString faultName(BrokerFault fault);

struct RoundOutcome {
    BrokerFault fault = BrokerFault::restart;
    bool done = false;  // the fault was made and the broker is back
    // From the broker being back to the screen applying a context published since.
    std::optional<double> recoverySeconds;
    int lost = 0;  // published after the recovery and never applied
    // Published between the broker's return and the recovery and never applied.
    int lostWhileRecovering = 0;
    QString crash;  // how the screen ended when it died during the round
};

// Rounds of one broker fault each while contexts are published, with what each came to.
class BrokerFaultRounds {
public:
    struct Settings {
        int pingPeriodMs = 3000;
        int freezeMs = 30000;
    };
    BrokerFaultRounds(OwnBroker& broker, BenchStand& stand, LinkProbe& probe, Settings settings);

    // One validation period and its timeout: how long a recovery may take.
    int goalMs() const;
    RoundOutcome run(BrokerFault fault);

private:
    bool makeFault(BrokerFault fault);
    bool screenDied(RoundOutcome& outcome);

    OwnBroker& _broker;
    BenchStand& _stand;
    LinkProbe& _probe;
    Settings _settings;
};
