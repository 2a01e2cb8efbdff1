/*
 * Checks the link between the stand and the screen by publishing numbered contexts and looking up
 * which numbers the screen has applied. linkWorks has to find the queue name first, because
 * publish sends to it. The recovery methods then publish their own contexts and leave the final
 * count to countMissing. One counter numbers every context and one clock times every poll, so
 * results from different calls can be compared. The waiting loops also end when the screen stops
 * running.
 */
#include "link_probe.h"

#include <QJsonArray>
#include <algorithm>

namespace {

// The screen's log keeps its last 500 rows and a delivered context takes about 30: a burst
// of queued contexts faster than this would scroll out of it before it is read.
constexpr int publishEveryMs = 1000;
constexpr int retryEveryMs = 250;
constexpr int pollEveryMs = 50;
constexpr int contextsAfterRecovery = 3;

}  // namespace

LinkProbe::LinkProbe(BenchStand& stand, SoakScreen& screen) : _stand(stand), _screen(screen) {
    _clock.start();
}

// Looks again each second until a terminal has connected and a publish is accepted, then lets that
// single context decide the result. It gets only the time left: accepted 4 s into a 20 s limit, it
// has 16 s to be applied.
bool LinkProbe::linkWorks(int limitMs) {
    QElapsedTimer waited;
    waited.start();
    while (waited.elapsed() < limitMs && _screen.running()) {
        const QJsonArray connects = _stand.control("GET", QStringLiteral("connects")).toArray();
        if (!connects.isEmpty()) {
            _queue = connects.last().toObject().value("terminal_id").toString() +
                     QStringLiteral("-guest-screen-app");
            if (const auto number = publish())
                return countMissing({*number}, int(limitMs - waited.elapsed())) == 0;
        }
        wait(publishEveryMs);
    }
    return false;
}

// Uses up a number even when the stand refuses the context, so a number never stands for two
// contexts. The given fields replace those of the same name in the order.
std::optional<int> LinkProbe::publish(const QJsonObject& orderFields) {
    const int number = _next++;
    QJsonObject context = numberedContext(number);
    QJsonObject order = context.value("order").toObject();
    for (auto field = orderFields.begin(); field != orderFields.end(); ++field)
        order.insert(field.key(), field.value());
    // The order was edited as a copy, so it has to be put back into the context.
    context.insert("order", order);
    const QJsonObject answer = _stand
                                   .control("POST", QStringLiteral("publish-context"),
                                            QJsonObject{{"queue", _queue}, {"context", context}})
                                   .toObject();
    return answer.value("ok").toBool() ? std::optional(number) : std::nullopt;
}

// Polls at least once, even with a limit of zero or less, and returns early once nothing is
// missing. An empty list gives 0.
int LinkProbe::countMissing(const QList<int>& numbers, int limitMs) {
    const qint64 until = _clock.elapsed() + limitMs;
    while (true) {
        _screen.poll(_clock);
        const auto missing = std::count_if(numbers.cbegin(), numbers.cend(), [this](int number) {
            return !_screen.appliedAt(number).has_value();
        });
        if (missing == 0 || _clock.elapsed() >= until || !_screen.running()) return int(missing);
        wait(pollEveryMs);
    }
}

// backAt must be a reading of this object's clock. With backAt at 10000 and the earliest context
// applied at 12400, seconds becomes 2.4.
LinkProbe::Recovery LinkProbe::awaitRecovery(qint64 backAt, int giveUpMs, int arrivalMs) {
    Recovery recovery;
    QList<int> published;
    std::optional<qint64> recoveredAt;
    qint64 nextPublish = 0;
    while (!recoveredAt && _clock.elapsed() < backAt + giveUpMs && _screen.running()) {
        if (_clock.elapsed() >= nextPublish) {
            const auto number = publish();
            if (number) published << *number;
            // A refused one (the broker is not back for the stand yet) is tried again soon.
            nextPublish = _clock.elapsed() + (number ? publishEveryMs : retryEveryMs);
        }
        _screen.poll(_clock);
        // One poll can reveal several applied contexts, so the earliest time among them is taken.
        for (const int number : std::as_const(published))
            if (const auto at = _screen.appliedAt(number);
                at && (!recoveredAt || *at < *recoveredAt))
                recoveredAt = at;
        wait(pollEveryMs);
    }
    if (!recoveredAt) return recovery;
    recovery.seconds = double(*recoveredAt - backAt) / 1000.0;
    // Contexts sent before the link recovered count too, each given up to arrivalMs more to
    // arrive.
    recovery.lostWhileRecovering = countMissing(published, arrivalMs);
    return recovery;
}

// Only accepted contexts are checked; a refused publish adds no number to the count.
int LinkProbe::lostAfterRecovery(int arrivalMs) {
    QList<int> published;
    for (int i = 0; i < contextsAfterRecovery; ++i) {
        if (const auto number = publish()) published << *number;
        wait(publishEveryMs);
    }
    return countMissing(published, arrivalMs);
}

void LinkProbe::clearJournal() {
    _stand.control("DELETE", QStringLiteral("requests"));
}

bool LinkProbe::pingAnswered(int limitMs) {
    return standSaw(QStringLiteral("PUT"), QStringLiteral("/api/v1/tasks/"), limitMs) > 0;
}

// Looks before checking the time, so a zero limit still gives one look. The path matches anywhere
// in the request's path, and the count is the one at first sight, not a final total.
int LinkProbe::standSaw(const QString& method, const QString& path, int limitMs) {
    const qint64 until = _clock.elapsed() + limitMs;
    while (true) {
        const QJsonArray requests = _stand.control("GET", QStringLiteral("requests")).toArray();
        const auto seen = std::count_if(requests.begin(), requests.end(), [&](const auto& request) {
            return request[QLatin1String("method")].toString() == method &&
                   request[QLatin1String("path")].toString().contains(path);
        });
        if (seen > 0 || _clock.elapsed() >= until || !_screen.running()) return int(seen);
        wait(500);
    }
}
