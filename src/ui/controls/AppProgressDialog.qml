import GuestScreen.Controls
import QtQuick

// The full-screen progress overlay: a veil in the brand's tone with the designed
// progress indicator in the middle; it swallows taps while shown and, after a moment's
// grace, fades in, and out again.
Rectangle {
    id: overlay
    objectName: "appProgressDialog"

    property bool shown: true
    // A request answered within a moment is not veiled, only guarded: the veil would flash
    // over the screen, as it would over the order at every start with a quick back end.
    readonly property int graceMs: 250
    property bool graceOver: false

    color: ControlsStyle.progressOverlay
    opacity: shown && graceOver ? 1 : 0
    visible: opacity > 0

    onShownChanged: if (!shown)
        graceOver = false

    Timer {
        interval: overlay.graceMs
        running: overlay.shown && !overlay.graceOver
        onTriggered: overlay.graceOver = true
    }

    Behavior on opacity {
        NumberAnimation {
            duration: 500
        }
    }

    // Fading out it no longer takes presses: the dialog the request opened is ready.
    MouseArea {
        anchors.fill: parent
        enabled: overlay.shown
    }

    WidgetAppProgressIndicator {
        anchors.centerIn: parent
    }
}
