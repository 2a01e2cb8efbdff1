import QtQuick

// A flat button with red text.
Item {
    id: button

    property alias text: label.text
    property alias textSize: label.font.pixelSize
    property color textColor: "#f44336"
    property color background: "transparent"

    signal tapped

    implicitWidth: label.implicitWidth + 32
    implicitHeight: Math.max(40, label.implicitHeight + 16)

    Rectangle {
        anchors.fill: parent
        radius: 4
        color: touch.pressed ? Qt.lighter(button.background, 1.3) : button.background
    }

    DebugText {
        id: label
        anchors.centerIn: parent
        color: button.textColor
        font.pixelSize: 18
        wrapMode: Text.NoWrap
    }

    MouseArea {
        id: touch
        anchors.fill: parent
        onClicked: button.tapped()
    }
}
