import GuestScreen.Debug
import GuestScreen.Home
import QtQuick
import QtQuick.Window

Window {
    id: root
    objectName: "rootWindow"
    title: "Guest screen"
    color: "#101114"
    // Without a window manager the full-screen state alone leaves the window unsized.
    width: Screen.width
    height: Screen.height
    visible: false // shown full screen by the shell once the start-up has run

    ScreenHome {
        objectName: "screenHome"
        anchors.fill: parent
    }

    RouteLayer {
        id: routes
        objectName: "routeLayer"
        anchors.fill: parent
    }

    // Built only while switched on: its panel's texts would load fonts for nothing.
    Loader {
        anchors.fill: parent
        active: Figma.enabled
        sourceComponent: WidgetToolsFigma {}
    }

    ProgressOverlay {
        anchors.fill: parent
        // Its keys were the back action's; they return to the dialog on top.
        onShownChanged: if (!shown)
            routes.focusTop()
    }

    ToastLayer {
        anchors.fill: parent
    }
}
