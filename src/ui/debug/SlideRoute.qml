import GuestScreen.Controls
import QtQuick

// A full-screen page of the main navigator for support staff: slides in from the right and out
// again; the back action closes it (never the application).
Rectangle {
    id: route

    property int routeId: 0
    property bool closing: false

    function close() {
        closing = true;
        x = width;
    }

    function back() {
        Navigation.popRoute(routeId);
    }

    width: parent ? parent.width : 0
    height: parent ? parent.height : 0
    x: width
    color: "black"
    focus: true
    Component.onCompleted: x = 0
    onXChanged: if (closing && x >= width)
        route.destroy()
    Keys.onEscapePressed: back()
    Keys.onBackPressed: back()

    Behavior on x  {
        NumberAnimation {
            duration: 250
            easing.type: Easing.OutCubic
        }
    }

    // Nothing below the page takes its touches.
    MouseArea {
        anchors.fill: parent
    }
}
