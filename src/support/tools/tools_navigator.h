#pragma once

#include <qcoro/qcorotask.h>
#include <QObject>
#include <QUrl>
#include <QVariant>
#include <memory>
#include <vector>

#include "support/async/async_primitives.h"

// The main navigator's route stack; the view shows what `pushed` and `popped` say
// with a fade. The home page is not a route, so it can never be popped.
class ToolsNavigator : public QObject {
    Q_OBJECT
    Q_PROPERTY(QStringList routeNames READ routeNames NOTIFY routesChanged)

public:
    // Completes with the route's result once it is popped (an invalid QVariant when
    // it is popped without one).
    QCoro::Task<QVariant> push(QString routeName, QUrl view, QVariantMap properties = {});
    // Pops the top route when there is one.
    Q_INVOKABLE void pop(const QVariant& result = {});
    // Pops that route, wherever it is, and nothing else.
    Q_INVOKABLE void popRoute(int routeId, const QVariant& result = {});
    void clearBackStack();

    bool canPop() const { return !_routes.empty(); }
    QStringList routeNames() const;

signals:
    void pushed(int routeId, const QString& routeName, const QUrl& view,
                const QVariantMap& properties);
    void popped(int routeId);
    void routesChanged();

private:
    struct Route {
        int id;
        QString name;
        std::shared_ptr<AsyncEvent> closed;
        std::shared_ptr<QVariant> result;
    };

    std::vector<Route> _routes;
    int _nextId = 1;
};
