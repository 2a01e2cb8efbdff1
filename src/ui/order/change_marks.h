#pragma once

#include <QObject>
#include <QQmlEngine>
#include <QtGlobal>
#include <functional>

// When a line or the total was marked as just changed, on one monotonic clock that the
// views ask for a mark's age: a row drawn later (scrolled into view, reused) fades from
// where the mark is now, not from the start.
namespace ChangeMarks {

inline constexpr int durationMs = 2000;

qint64 now();
qint64 ageMs(qint64 markedAt);
// Tests move time by hand; an empty function restores the real clock.
void setClock(std::function<qint64()> clock);

}  // namespace ChangeMarks

// The same for QML: Marks.durationMs, Marks.ageMs(markedAt).
class ChangeMarksBridge : public QObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(Marks)
    QML_SINGLETON
    Q_PROPERTY(int durationMs READ durationMs CONSTANT)

public:
    using QObject::QObject;
    static int durationMs() { return ChangeMarks::durationMs; }
    Q_INVOKABLE static double ageMs(double markedAt) {
        return double(ChangeMarks::ageMs(qint64(markedAt)));
    }
};
