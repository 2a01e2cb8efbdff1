import QtQuick

// A block of the debug screen: its title, lines above and below, the body on a faint ground.
Column {
    id: section

    property alias title: heading.text
    default property alias content: body.data

    width: parent ? parent.width : 0
    spacing: 8

    DebugText {
        id: heading
        x: 20
        width: parent.width - 40
        font.pixelSize: 18
    }

    Rectangle {
        width: parent.width
        height: 1
        color: "#3dffffff"
    }

    Rectangle {
        width: parent.width
        height: body.implicitHeight + 12
        color: "#0affffff"

        Column {
            id: body
            x: 20
            y: 6
            width: parent.width - 40
            spacing: 10
        }
    }

    Rectangle {
        width: parent.width
        height: 1
        color: "#3dffffff"
    }
}
