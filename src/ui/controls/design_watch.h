#pragma once

#include <functional>
#include <memory>

class EventBusSubscriber;
class ServiceTavlenDesign;

// Calls back whenever the active design changes: a new design arrives, the brand's fonts
// register, or the theme flips. The services must be registered: a view that silently
// stops following the design is worse than one that fails its start.
class DesignWatch {
public:
    explicit DesignWatch(std::function<void()> onChange);
    ~DesignWatch();
    DesignWatch(const DesignWatch&) = delete;
    DesignWatch& operator=(const DesignWatch&) = delete;

private:
    std::shared_ptr<EventBusSubscriber> _subscription;
    std::shared_ptr<ServiceTavlenDesign> _design;
    int _designListener = -1;
};
