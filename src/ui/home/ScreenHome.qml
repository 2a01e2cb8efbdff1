import QtQuick

// The home screen; the idle, order and payment pictures fill it as the link delivers contexts.
Item {
    id: home

    Rectangle {
        objectName: "homeBackground"
        anchors.fill: parent
        color: "#101114"
    }
}
