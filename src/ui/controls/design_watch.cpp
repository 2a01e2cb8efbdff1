/*
 * Registers one callback with both the event bus and the design service, and withdraws both in the
 * destructor, so the callback may capture the object that owns the watch.
 */
#include "ui/controls/design_watch.h"

#include "brand/service_tavlen_design.h"
#include "support/di/registry.h"
#include "support/events/app_events.h"

DesignWatch::DesignWatch(std::function<void()> onChange) {
    _subscription = di.get<ToolsEventBus>()->subscribe<EventDesignUpdate>(
        [onChange](const EventDesignUpdate&) { onChange(); });
    _design = di.get<ServiceTavlenDesign>();
    // Moved only here, after the lambda above has taken its copy.
    _designListener = _design->addDesignListener(std::move(onChange));
}

DesignWatch::~DesignWatch() {
    _subscription->unsubscribe();
    _design->removeDesignListener(_designListener);
}
