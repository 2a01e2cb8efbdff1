/*
 * Relays the stale link state to QML; with no guard registered, the link counts as not stale.
 */
#include "ui/order/live_link_bridge.h"

#include "link/stale_link_guard.h"
#include "support/di/registry.h"

LiveLinkBridge::LiveLinkBridge(QObject* parent) : QObject(parent) {
    // The signal is connected only here, so the guard has to be registered before this bridge is
    // made.
    if (di.isRegistered<StaleLinkGuard>())
        connect(di.get<StaleLinkGuard>().get(), &StaleLinkGuard::staleChanged, this,
                &LiveLinkBridge::staleChanged);
}

bool LiveLinkBridge::stale() const {
    return di.isRegistered<StaleLinkGuard>() && di.get<StaleLinkGuard>()->isStale();
}
