#include "shell/sliced_creation.h"

#include <QBasicTimer>
#include <QObject>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQmlIncubationController>
#include <QQmlIncubator>
#include <QStringList>
#include <QTimerEvent>

#include "support/async/async_primitives.h"
#include "support/logging/log.h"

namespace {

// Long enough that the slicing costs next to nothing, short enough that a reply waits at
// most this long for its turn.
constexpr int sliceMs = 1;

class SliceController final : public QObject, public QQmlIncubationController {
protected:
    void incubatingObjectCountChanged(int count) override {
        if (count > 0 && !_turns.isActive())
            _turns.start(0, this);
        else if (count == 0)
            _turns.stop();
    }

    void timerEvent(QTimerEvent* event) override {
        if (event->timerId() == _turns.timerId()) incubateFor(sliceMs);
    }

private:
    QBasicTimer _turns;
};

class Incubation final : public QQmlIncubator {
public:
    Incubation() : QQmlIncubator(Asynchronous) {}
    AsyncEvent settled;

protected:
    void statusChanged(Status status) override {
        if (status == Ready || status == Error) settled.set();
    }
};

void logFailure(const QList<QQmlError>& failures) {
    QStringList errors;
    for (const QQmlError& error : failures) errors << error.toString();
    logE(QStringLiteral("Root window failed to load"), errors.join(QLatin1Char('\n')));
}

}  // namespace

void SlicedCreation::install(QQmlEngine& engine) {
    // Lives as long as the engine, which lives as long as the process.
    engine.setIncubationController(new SliceController);
}

QCoro::Task<QObject*> SlicedCreation::create(QQmlComponent& component) {
    if (!component.isReady()) {
        logFailure(component.errors());
        co_return nullptr;
    }
    Incubation incubation;
    component.create(incubation);
    co_await incubation.settled.wait();
    if (incubation.isReady()) co_return incubation.object();
    logFailure(incubation.errors());
    co_return nullptr;
}
