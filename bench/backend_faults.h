#pragma once

#include <QRandomGenerator>
#include <QString>
#include <optional>

#include "link_probe.h"

// Rounds in which the stand answers the screen's token, connect, subscribe, ping and task
// calls at random with 401, 500, cut or empty JSON, a 30 s delay or no answer at all, while
// the broker link is cut for the first half, so that the link must come back through the
// failing back end. Then the back end is sane again and the screen must recover.
class BackendFaultRounds {
public:
    struct Outcome {
        int misanswered = 0;                    // calls the stand was told to misanswer
        std::optional<double> recoverySeconds;  // from the back end being sane again
        int lost = 0;
        QString crash;
    };
    BackendFaultRounds(BenchStand& stand, LinkProbe& probe, quint32 seed);
    Outcome run(int roundMs, int recoveryLimitMs, int arrivalMs);

private:
    QJsonObject randomRule();

    BenchStand& _stand;
    LinkProbe& _probe;
    QRandomGenerator _random;
};
