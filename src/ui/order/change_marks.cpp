#include "ui/order/change_marks.h"

#include <QElapsedTimer>

namespace {

std::function<qint64()>& installedClock() {
    static std::function<qint64()> installed;
    return installed;
}

qint64 monotonicMs() {
    static QElapsedTimer started = [] {
        QElapsedTimer timer;
        timer.start();
        return timer;
    }();
    // Never 0, so a mark made at the first moment still differs from "no mark".
    return started.elapsed() + 1;
}

}  // namespace

namespace ChangeMarks {

qint64 now() {
    return installedClock() ? installedClock()() : monotonicMs();
}

qint64 ageMs(qint64 markedAt) {
    return markedAt > 0 ? now() - markedAt : durationMs;
}

void setClock(std::function<qint64()> replacement) {
    installedClock() = std::move(replacement);
}

}  // namespace ChangeMarks
