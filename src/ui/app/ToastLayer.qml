import GuestScreen.Controls
import QtQuick

// Top-of-screen toasts; a tap closes one at once.
Item {
    id: toasts

    Connections {
        target: Navigation

        function onToastRequested(text: string, color: color, durationMs: int) {
            toast.text = text;
            toast.color = color;
            hideTimer.interval = durationMs;
            hideTimer.restart();
            toast.shown = true;
        }
    }

    Timer {
        id: hideTimer
        onTriggered: toast.shown = false
    }

    Rectangle {
        id: toast

        property bool shown: false
        property alias text: label.text

        objectName: "toast"
        width: parent.width
        height: label.implicitHeight + 32
        y: shown ? 0 : -height
        visible: y > -height
        radius: 0

        Behavior on y {
            NumberAnimation {
                duration: 250
                easing.type: Easing.OutCubic
            }
        }

        Text {
            id: label
            anchors.fill: parent
            anchors.margins: 16
            color: "white"
            font.family: "Roboto"
            font.pixelSize: 16
            lineHeight: 1.5
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
            wrapMode: Text.Wrap
            textFormat: Text.PlainText
        }

        TapHandler {
            onTapped: toast.shown = false
        }
    }
}
