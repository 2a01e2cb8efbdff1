import GuestScreen.Controls
import GuestScreen.Debug
import QtQuick

// The data viewer: a screen's debug payload as a searchable tree, exportable to "debug.txt".
SlideRoute {
    id: screen
    objectName: "screenDebugData"

    property var payload: null

    Row {
        id: header
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.margins: 16
        height: 40

        Item {
            objectName: "debugDataBack"
            width: 40
            height: 40

            TintedSvg {
                anchors.centerIn: parent
                width: 24
                height: 24
                source: "assets/icons/arrow_left.svg"
                color: "white"
            }

            MouseArea {
                anchors.fill: parent
                onClicked: screen.back()
            }
        }

        DebugText {
            objectName: "debugDataTitle"
            width: header.width - 40
            anchors.verticalCenter: parent.verticalCenter
            horizontalAlignment: Text.AlignRight
            font.pixelSize: 20
            text: tree.title
        }
    }

    Row {
        id: tools
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: header.bottom
        anchors.margins: 16
        spacing: 16

        DebugButton {
            objectName: "debugDataExport"
            text: "⇪"
            textColor: "white"
            onTapped: tree.exportMatching()
        }

        DebugSearchField {
            id: search
            objectName: "debugDataSearch"
            width: tools.width - 100
        }
    }

    Flickable {
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: tools.bottom
        anchors.bottom: parent.bottom
        anchors.margins: 16
        contentHeight: tree.implicitHeight
        clip: true
        boundsBehavior: Flickable.StopAtBounds

        WidgetDebugData {
            id: tree
            width: parent.width
            payload: screen.payload
            searchText: search.text
        }
    }
}
