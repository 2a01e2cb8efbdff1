import GuestScreen.Controls
import QtQuick

// The full-screen progress overlay: a veil in the brand's tone with the designed
// progress indicator in the middle; it swallows taps while shown and fades in and out.
Rectangle {
    id: overlay
    objectName: "appProgressDialog"

    property bool shown: true

    color: ControlsStyle.progressOverlay
    opacity: shown ? 1 : 0
    visible: opacity > 0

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
