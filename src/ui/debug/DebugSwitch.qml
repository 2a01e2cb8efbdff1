import QtQuick

// A labelled switch, red when on. It shows `checked`; a tap asks for the other value.
Item {
    id: toggle

    property alias text: label.text
    property bool checked: false

    signal toggled(bool value)

    implicitHeight: 40
    implicitWidth: 400

    DebugText {
        id: label
        anchors.left: parent.left
        anchors.right: track.left
        anchors.rightMargin: 12
        anchors.verticalCenter: parent.verticalCenter
        font.pixelSize: 14
    }

    Rectangle {
        id: track
        objectName: "switchTrack"
        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
        width: 44
        height: 24
        radius: 12
        color: toggle.checked ? "#80f44336" : "#40ffffff"

        Rectangle {
            x: toggle.checked ? parent.width - width - 2 : 2
            anchors.verticalCenter: parent.verticalCenter
            width: 20
            height: 20
            radius: 10
            color: toggle.checked ? "#f44336" : "#e0e0e0"
        }
    }

    MouseArea {
        anchors.fill: parent
        onClicked: toggle.toggled(!toggle.checked)
    }
}
