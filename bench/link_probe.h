#pragma once

#include <QElapsedTimer>
#include <QList>
#include <QString>
#include <optional>

#include "soak_rig.h"

// Publishes numbered contexts through the stand and watches the screen's log for them.
class LinkProbe {
public:
    LinkProbe(BenchStand& stand, SoakScreen& screen);
    // Finds the queue of the terminal the screen connected as and waits until a context
    // published there is applied; false when that did not happen within the limit.
    bool linkWorks(int limitMs);
    // Publishes the next context, with `orderFields` added to its order; its number when the
    // broker confirmed it.
    std::optional<int> publish(const QJsonObject& orderFields = {});
    struct Recovery {
        std::optional<double> seconds;  // none when it did not come within the limit
        int lostWhileRecovering = 0;
    };
    // Publishes every second from `backAt` (the clock's ms) until a context published
    // since is applied, for at most `giveUpMs`; the rest then get `arrivalMs` to arrive.
    Recovery awaitRecovery(qint64 backAt, int giveUpMs, int arrivalMs);
    // Publishes a few more; how many of them never arrive within `arrivalMs`.
    int lostAfterRecovery(int arrivalMs);
    // How many of them are not applied once all are or the limit passed.
    int countMissing(const QList<int>& numbers, int limitMs);
    // The stand's record of calls, emptied; then whether the screen answered a ping task
    // (it came over the broker) within the limit.
    void clearJournal();
    bool pingAnswered(int limitMs);
    // Requests in the stand's record whose method is `method` and path contains `path`;
    // with a limit, waits until there is one or it passed.
    int standSaw(const QString& method, const QString& path, int limitMs = 0);
    const QElapsedTimer& clock() const { return _clock; }
    bool screenRunning() const { return _screen.running(); }
    QString screenExit() const { return _screen.exitText(); }

private:
    BenchStand& _stand;
    SoakScreen& _screen;
    QString _queue;
    int _next = 1;
    QElapsedTimer _clock;
};
