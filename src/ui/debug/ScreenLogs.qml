import GuestScreen.Controls
import GuestScreen.Debug
import QtQuick
import "Highlight.js" as Highlight

// The log viewer: this run's lines and the log file's, newest first, with tag chips (a tap
// includes, a long press excludes), a search, copying and export.
SlideRoute {
    id: screen
    objectName: "screenLogs"

    property var filterTags: []

    readonly property LogViewerModel logs: viewer.rows

    LogViewer {
        id: viewer
        searchText: search.text
    }

    Component.onCompleted: screen.logs.load()

    Row {
        id: header
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.margins: 16
        height: 40
        spacing: 12

        Item {
            objectName: "logsBack"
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

        DebugSearchField {
            id: search
            objectName: "logsSearch"
            width: header.width - 40 - exportButton.width - 2 * header.spacing
        }

        DebugButton {
            id: exportButton
            objectName: "logsExport"
            text: "⇪"
            textColor: "white"
            onTapped: screen.logs.exportAll()
        }
    }

    Flow {
        id: chips
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: header.bottom
        anchors.margins: 16
        spacing: 8

        // Qt 6.4's linter does not see this file's ids from delegates with required properties.
        // qmllint disable unqualified
        Repeater {
            model: screen.filterTags

            Rectangle {
                id: chip

                required property string modelData
                readonly property bool included: logs.included.indexOf(modelData.toLowerCase()) >= 0
                readonly property bool excluded: logs.excluded.indexOf(modelData.toLowerCase()) >= 0

                objectName: "logsChip_" + modelData
                width: chipText.implicitWidth + 24
                height: 32
                radius: 16
                color: included ? "#4caf50" : excluded ? "#f44336" : "#33ffffff"

                DebugText {
                    id: chipText
                    anchors.centerIn: parent
                    text: chip.modelData === "" ? "\"\"" : chip.modelData
                    wrapMode: Text.NoWrap
                }

                MouseArea {
                    anchors.fill: parent
                    onClicked: logs.tapTag(chip.modelData)
                    onPressAndHold: logs.longPressTag(chip.modelData)
                }
            }
        }
    }

    // qmllint disable unqualified
    ListView {
        id: list
        objectName: "logsList"
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: chips.bottom
        anchors.bottom: parent.bottom
        anchors.margins: 16
        clip: true
        spacing: 6
        model: logs
        boundsBehavior: Flickable.StopAtBounds

        delegate: Column {
            id: item

            required property int index
            required property string dateText
            required property string body
            required property string tone
            required property bool expanded
            required property bool isRequest
            required property bool failed

            width: list.width
            spacing: 4

            Row {
                objectName: "logRow"
                width: parent.width
                spacing: 8

                TapHandler {
                    onTapped: logs.toggle(item.index)
                    onLongPressed: logs.copy(item.index)
                }

                DebugText {
                    id: date
                    text: item.dateText
                    color: item.tone
                    wrapMode: Text.NoWrap
                }

                DebugText {
                    objectName: "logBody"
                    width: parent.width - date.width - 8
                    textFormat: Text.RichText
                    color: item.isRequest ? (item.failed ? "#f44336" : "#64b5f6") : "white"
                    text: Highlight.mark(item.body, logs.searchText)
                }
            }

            Row {
                visible: item.expanded
                spacing: 12

                DebugButton {
                    text: "Копировать"
                    onTapped: logs.copy(item.index)
                }

                DebugButton {
                    text: "Отправить"
                    onTapped: logs.share(item.index)
                }
            }

            Loader {
                active: item.expanded && item.isRequest
                width: parent.width
                sourceComponent: WidgetDebugData {
                    width: item.width
                    payload: logs.requestPayload(item.index)
                    titleSize: 14
                    valueSize: 14
                }
            }
        }
    }
}
