/*
 * Keeps the route stack and lets the caller of push() wait for its route to close. push()
 * announces the route and suspends on its event. popRoute() removes the route by id, stores the
 * result and sets the event, which lets push() return.
 */
#include "support/tools/tools_navigator.h"

#include <algorithm>

QCoro::Task<QVariant> ToolsNavigator::push(QString routeName, QUrl view, QVariantMap properties) {
    Route route{_nextId++, routeName, std::make_shared<AsyncEvent>(), std::make_shared<QVariant>()};
    _routes.push_back(route);
    emit pushed(route.id, routeName, view, properties);
    emit routesChanged();
    co_await route.closed->wait();
    co_return *route.result;
}

void ToolsNavigator::pop(const QVariant& result) {
    if (canPop()) popRoute(_routes.back().id, result);
}

void ToolsNavigator::popRoute(int routeId, const QVariant& result) {
    const auto it = std::find_if(_routes.begin(), _routes.end(),
                                 [&](const Route& route) { return route.id == routeId; });
    if (it == _routes.end()) return;
    // The copy keeps the shared event and result usable after erase() destroys the stack's
    // element.
    const Route route = *it;
    _routes.erase(it);
    *route.result = result;
    emit popped(route.id);
    emit routesChanged();
    // Set last, so a resumed caller finds the result stored and the route gone.
    route.closed->set();
}

void ToolsNavigator::clearBackStack() {
    while (canPop()) pop();
}

QStringList ToolsNavigator::routeNames() const {
    QStringList names;
    for (const auto& route : _routes) names << route.name;
    return names;
}
