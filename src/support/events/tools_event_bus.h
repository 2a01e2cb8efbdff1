#pragma once

#include <functional>
#include <memory>
#include <typeindex>
#include <vector>

// Base of every event value; delivery matches the exact run-time type.
struct AppEvent {
    virtual ~AppEvent() = default;
};

class ToolsEventBus;

class EventBusSubscriber {
public:
    EventBusSubscriber(std::type_index type, std::weak_ptr<ToolsEventBus> bus,
                       std::function<void(const AppEvent&)> callback)
        : _type(type), _bus(std::move(bus)), _callback(std::move(callback)) {}

    std::type_index type() const { return _type; }
    void call(const AppEvent& event) const { _callback(event); }
    void unsubscribe();

private:
    std::type_index _type;
    std::weak_ptr<ToolsEventBus> _bus;
    std::function<void(const AppEvent&)> _callback;
};

// Synchronous in-process publish/subscribe, on the UI thread only.
class ToolsEventBus : public std::enable_shared_from_this<ToolsEventBus> {
public:
    template <class Event>
    std::shared_ptr<EventBusSubscriber> subscribe(std::function<void(const Event&)> callback) {
        static_assert(std::is_base_of_v<AppEvent, Event>);
        auto subscriber = std::make_shared<EventBusSubscriber>(
            typeid(Event), weak_from_this(),
            [callback = std::move(callback)](const AppEvent& event) {
                callback(static_cast<const Event&>(event));
            });
        _subscribers.push_back(subscriber);
        return subscriber;
    }

    // Delivers to a copy of the list as it is now, in subscription order; a callback's
    // exception ends the post and reaches the poster.
    void post(const AppEvent& event);
    int subscriberCount() const { return static_cast<int>(_subscribers.size()); }
    void unsubscribe(const std::shared_ptr<EventBusSubscriber>& subscriber);
    void unsubscribe(const EventBusSubscriber* subscriber);

private:
    std::vector<std::shared_ptr<EventBusSubscriber>> _subscribers;
};
