#pragma once

#include <QString>
#include <optional>

#include "link_probe.h"

// The screen short of resources while contexts come: its disk full for the picture cache and
// the log file, its documents folder not writable, and thousands of pictures that fail. Each
// case must stay up and keep applying contexts, its memory bounded.
class ResourceFaultCases {
public:
    struct Outcome {
        QString name;
        bool linked = false;
        int published = 0;
        int applied = 0;                     // seen applied: its picture asked for, or its log line
        std::optional<double> pssGrowthMiB;  // over the failing pictures, once settled
        QString measured;                    // what the case saw of its fault
        QString crash;
        bool passed() const;
    };
    // `failedPictures`: how many distinct failing picture addresses the last case names.
    ResourceFaultCases(SoakScreen& screen, LinkProbe& probe, const QString& standPort,
                       int linkLimitMs, int failedPictures);
    static int count();
    Outcome run(int index);

    static constexpr double pssBoundMiB = 30;

private:
    void diskFull(Outcome& outcome);
    void documentsBlocked(Outcome& outcome);
    void failedPictures(Outcome& outcome);
    // Publishes contexts whose promotion shows a real picture under a new address; how many
    // of them the screen then asked the stand for.
    void publishShownPictures(Outcome& outcome, int contexts);

    SoakScreen& _screen;
    LinkProbe& _probe;
    QString _pictures;  // the stand's pictures folder
    int _linkLimitMs;
    int _failedPictures;
};
