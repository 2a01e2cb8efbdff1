/*
 * Delivers events and removes subscribers.
 */
#include "support/events/tools_event_bus.h"

#include <algorithm>

// The bus is held weakly, so this does nothing once the bus is gone.
void EventBusSubscriber::unsubscribe() {
    if (auto bus = _bus.lock()) bus->unsubscribe(this);
}

void ToolsEventBus::post(const AppEvent& event) {
    const std::type_index type = typeid(event);
    // The copied pointers keep subscribers alive and the loop valid when a callback subscribes or
    // unsubscribes; one removed meanwhile still gets this event.
    const auto snapshot = _subscribers;
    for (const auto& subscriber : snapshot)
        if (subscriber->type() == type) subscriber->call(event);
}

void ToolsEventBus::unsubscribe(const std::shared_ptr<EventBusSubscriber>& subscriber) {
    unsubscribe(subscriber.get());
}

// Compares by address; an unknown or already removed subscriber is ignored.
void ToolsEventBus::unsubscribe(const EventBusSubscriber* subscriber) {
    auto it = std::find_if(_subscribers.begin(), _subscribers.end(),
                           [subscriber](const auto& each) { return each.get() == subscriber; });
    if (it != _subscribers.end()) _subscribers.erase(it);
}
