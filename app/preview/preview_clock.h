#pragma once

#include <QAnimationDriver>

// Animation time that moves only when the preview says so: pictures are taken at chosen
// moments (a change mark just set, a counter run out) in seconds, whatever the machine.
class PreviewClock : public QAnimationDriver {
public:
    // Starts far from zero: the change marks take 0 for "never".
    qint64 now() const { return _now; }
    void advanceBy(qint64 ms);
    qint64 elapsed() const override;

protected:
    void start() override;

private:
    qint64 _now = 1'000'000;
    qint64 _startedAt = 1'000'000;
};
