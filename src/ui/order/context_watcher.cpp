/*
 * Ties a callback on app context changes to the object's lifetime, while the static functions
 * forward to the shared store. The callback can run until the destructor unsubscribes, so whatever
 * it refers to must live that long.
 */
#include "ui/order/context_watcher.h"

#include "link/service_app_context.h"
#include "support/di/registry.h"
#include "support/events/app_events.h"

ContextWatcher::ContextWatcher(std::function<void()> onChange) {
    _subscriber = di.get<ToolsEventBus>()->subscribe<EventAppContextChanged>(
        [onChange = std::move(onChange)](const EventAppContextChanged&) { onChange(); });
}

ContextWatcher::~ContextWatcher() {
    _subscriber->unsubscribe();
}

const std::optional<AppContext>& ContextWatcher::current() {
    return di.get<ServiceAppContext>()->context();
}

bool ContextWatcher::isFailedImage(const QString& url) {
    return di.get<ServiceAppContext>()->isFailedImageUrl(url);
}

void ContextWatcher::addFailedImage(const QString& url) {
    di.get<ServiceAppContext>()->addFailedImageUrl(url);
}
