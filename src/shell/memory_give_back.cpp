/*
 * Turns bursts of contexts into one delayed call of the given function.
 */
#include "shell/memory_give_back.h"

#include "ui/order/context_watcher.h"

MemoryGiveBack::MemoryGiveBack(std::function<void()> giveBack, std::chrono::milliseconds delay,
                               QObject* parent)
    : QObject(parent), _giveBack(std::move(giveBack)) {
    _later.setSingleShot(true);
    _later.setInterval(delay);
    connect(&_later, &QTimer::timeout, this, [this] { _giveBack(); });
    _watcher = std::make_unique<ContextWatcher>([this] { onContext(); });
}

MemoryGiveBack::~MemoryGiveBack() = default;

void MemoryGiveBack::onContext() {
    // Restarts a running countdown: with the default delay, contexts at 0 and 1000 ms give one
    // call at 2500 ms.
    _later.start();
}
