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
        objectName: "routeLayer"
        anchors.fill: parent
    }

    ProgressOverlay {
        anchors.fill: parent
    }

    ToastLayer {
        anchors.fill: parent
    }
}
