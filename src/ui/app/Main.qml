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

    // Built only while switched on: its panel's texts would load fonts for nothing. Named by
    // its address, so the screen's start does not load its types either.
    Loader {
        anchors.fill: parent
        active: Figma.enabled
        source: "qrc:/GuestScreen/Debug/WidgetToolsFigma.qml"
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
