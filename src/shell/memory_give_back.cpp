/*
 * Runs a callback once, some time after a shown order has gone. Each context change is compared
 * with the remembered state: the step from order to no order starts the timer, and an order being
 * shown stops it.
 */
#include "shell/memory_give_back.h"

#include "ui/order/context_watcher.h"

MemoryGiveBack::MemoryGiveBack(std::function<void()> giveBack, std::chrono::milliseconds delay,
                               QObject* parent)
    : QObject(parent), _giveBack(std::move(giveBack)) {
    _later.setSingleShot(true);
    _later.setInterval(delay);
    connect(&_later, &QTimer::timeout, this, [this] { _giveBack(); });
    // Made last, so the timer is ready when a context change comes in.
    _watcher = std::make_unique<ContextWatcher>([this] { onContext(); });
}

// Defined here because the unique_ptr needs the complete ContextWatcher type to delete it.
MemoryGiveBack::~MemoryGiveBack() = default;

void MemoryGiveBack::onContext() {
    const auto& context = ContextWatcher::current();
    const bool orderShown = context && context->order;
    // With the default 3 s, an order closed at 0 s and followed by another at 2 s triggers
    // nothing.
    if (_orderShown && !orderShown) _later.start();
    // An order opening meanwhile will use the memory again: nothing to hand back.
    if (orderShown) _later.stop();
    _orderShown = orderShown;
}
