import GuestScreen.Controls
import QtQuick

// Shows the main navigator's routes above the home screen, newest on top.
Item {
    id: layer

    property var pages: ({})

    Connections {
        target: Navigation

        function onPushed(routeId: int, routeName: string, view: url, properties: var) {
            const component = Qt.createComponent(view);
            if (component.status !== Component.Ready) {
                console.error("Route " + routeName + " failed: " + component.errorString());
                Navigation.popRoute(routeId);
                return;
            }
            const initial = Object.assign({
                "routeId": routeId,
                "objectName": "route_" + routeName
            }, properties);
            layer.pages[routeId] = component.createObject(layer, initial);
            layer.focusTop();
        }

        function onPopped(routeId: int) {
            const page = layer.pages[routeId];
            delete layer.pages[routeId];
            if (page)
                page.close();
            layer.focusTop();
        }
    }

    // The keys go to the route on top (to its field, when it has one).
    function focusTop() {
        const ids = Object.keys(layer.pages).map(Number);
        if (ids.length > 0)
            layer.pages[Math.max(...ids)].forceActiveFocus();
    }
}
