#pragma once

#include <functional>
#include <memory>
#include <optional>

#include "backend/models/app_context.h"

class EventBusSubscriber;

// Calls back on every EventAppContextChanged while it lives; reads the current context
// from ServiceAppContext (none when the store is not registered).
class ContextWatcher {
public:
    explicit ContextWatcher(std::function<void()> onChange);
    ~ContextWatcher();
    ContextWatcher(const ContextWatcher&) = delete;
    ContextWatcher& operator=(const ContextWatcher&) = delete;

    static const std::optional<AppContext>& current();
    // The stored failures of remote pictures; empty without the store.
    static bool isFailedImage(const QString& url);
    static void addFailedImage(const QString& url);

private:
    std::shared_ptr<EventBusSubscriber> _subscriber;
};
