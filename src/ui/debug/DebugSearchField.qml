import QtQuick

// The debug views' search field with its hint "Поиск".
Rectangle {
    id: field

    property alias text: input.text

    height: 40
    color: "#1affffff"
    radius: 4

    TextInput {
        id: input
        objectName: "searchInput"
        anchors.fill: parent
        anchors.leftMargin: 12
        anchors.rightMargin: 12
        verticalAlignment: TextInput.AlignVCenter
        color: "white"
        font.family: "Roboto"
        font.pixelSize: 18
        clip: true
    }

    DebugText {
        anchors.left: input.left
        anchors.verticalCenter: parent.verticalCenter
        visible: input.text === ""
        text: "Поиск"
        color: "#80ffffff"
        font.pixelSize: 18
    }
}
