#pragma once

#include <QString>

#include "support/events/tools_event_bus.h"

// The program's events; no other event type exists.
struct EventAppContextChanged : AppEvent {};
struct EventDesignUpdate : AppEvent {};
struct EventFigmaUpdate : AppEvent {};
struct EventDishImageLoaded : AppEvent {
    explicit EventDishImageLoaded(QString url) : url(std::move(url)) {}
    QString url;
};
