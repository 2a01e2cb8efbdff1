import GuestScreen.Controls
import QtQuick

// A route page of the main navigator: fades in when pushed, fades out and goes away
// when its route is popped.
Item {
    id: route

    property int routeId: 0
    property int fadeMs: Navigation.dialogTransitionMs

    function close() {
        closing = true;
    }

    property bool closing: false

    anchors.fill: parent
    opacity: 0
    Component.onCompleted: opacity = 1
    onClosingChanged: if (closing)
        opacity = 0
    onOpacityChanged: if (closing && opacity === 0)
        route.destroy()

    Behavior on opacity {
        NumberAnimation {
            duration: route.fadeMs
        }
    }
}
