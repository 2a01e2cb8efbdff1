#pragma once

#include <QString>

#include "link_probe.h"

// Starts of the screen over damaged storage: its settings file truncated, not an INI file or
// not writable, its keyring absent or answering garbage. Each start must stay up and show
// what it can: with the launch payload it links and applies contexts.
class StorageFaultCases {
public:
    struct Outcome {
        QString name;
        bool linked = false;
        QString crash;
        int storeFailureLines = -1;  // lines about the protected store, when the log is on
    };
    StorageFaultCases(SoakScreen& screen, LinkProbe& probe, int linkLimitMs);
    static int count();
    Outcome run(int index);

private:
    SoakScreen& _screen;
    LinkProbe& _probe;
    int _linkLimitMs;
};
