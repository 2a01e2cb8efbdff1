#pragma once

#include <QString>
#include <QStringList>
#include <optional>

#include "link_probe.h"

// Starts of the screen over damaged storage: its settings file truncated, not an INI file or
// not writable, its keyring absent, answering garbage or locked. Each start must stay up, show
// what it can (with the launch payload it links and applies contexts) and log its fault once.
class StorageFaultCases {
public:
    struct Outcome {
        QString name;
        bool linked = false;
        QString crash;
        // Lines of its log about the fault; none read when the damage switched the log off.
        std::optional<QStringList> faultLines;
        bool passed() const {
            return linked && crash.isEmpty() && (!faultLines || faultLines->size() == 1);
        }
    };
    StorageFaultCases(SoakScreen& screen, LinkProbe& probe, int linkLimitMs);
    static int count();
    Outcome run(int index);

private:
    SoakScreen& _screen;
    LinkProbe& _probe;
    int _linkLimitMs;
};
