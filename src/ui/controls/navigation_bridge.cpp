/*
 * Gives QML one object in front of the navigator, the progress overlay and the toasts. Their
 * signals are passed on unchanged, while calls from QML go straight to the service concerned, so
 * no navigation state is kept here.
 */
#include "ui/controls/navigation_bridge.h"

#include "support/config.h"
#include "support/di/registry.h"
#include "support/tools/tools_flushbar.h"
#include "support/tools/tools_navigator.h"
#include "support/tools/tools_progress_indicator.h"

NavigationBridge::NavigationBridge()
    : _navigator(di.get<ToolsNavigator>()),
      _progress(di.get<ToolsProgressIndicator>()),
      _flushbar(di.get<ToolsFlushbar>()) {
    // Signal to signal connections: the arguments pass through as they are, and the connections
    // end when either object is destroyed.
    connect(_navigator.get(), &ToolsNavigator::pushed, this, &NavigationBridge::pushed);
    connect(_navigator.get(), &ToolsNavigator::popped, this, &NavigationBridge::popped);
    connect(_progress.get(), &ToolsProgressIndicator::visibleChanged, this,
            &NavigationBridge::progressVisibleChanged);
    connect(_flushbar.get(), &ToolsFlushbar::toastRequested, this,
            &NavigationBridge::toastRequested);
}

int NavigationBridge::dialogTransitionMs() const {
    // QML wants a plain int, so the duration's tick count is narrowed.
    return static_cast<int>(di.get<Config>()->dialogTransitionDuration().count());
}

bool NavigationBridge::progressVisible() const {
    return _progress->isVisible();
}

void NavigationBridge::popRoute(int routeId, const QVariant& result) {
    _navigator->popRoute(routeId, result);
}

void NavigationBridge::cancelProgress() {
    _progress->cancelOldest();
}
