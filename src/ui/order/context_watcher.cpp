#include "ui/order/context_watcher.h"

#include "link/service_app_context.h"
#include "support/di/registry.h"
#include "support/events/app_events.h"

ContextWatcher::ContextWatcher(std::function<void()> onChange) {
    if (!di.isRegistered<ToolsEventBus>()) return;
    _subscriber = di.get<ToolsEventBus>()->subscribe<EventAppContextChanged>(
        [onChange = std::move(onChange)](const EventAppContextChanged&) { onChange(); });
}

ContextWatcher::~ContextWatcher() {
    if (_subscriber) _subscriber->unsubscribe();
}

const std::optional<AppContext>& ContextWatcher::current() {
    static const std::optional<AppContext> none;
    if (!di.isRegistered<ServiceAppContext>()) return none;
    return di.get<ServiceAppContext>()->context();
}

bool ContextWatcher::isFailedImage(const QString& url) {
    return di.isRegistered<ServiceAppContext>() &&
           di.get<ServiceAppContext>()->failedImageUrls().contains(url);
}

void ContextWatcher::addFailedImage(const QString& url) {
    if (di.isRegistered<ServiceAppContext>()) di.get<ServiceAppContext>()->addFailedImageUrl(url);
}
