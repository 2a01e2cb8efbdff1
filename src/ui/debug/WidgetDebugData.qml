import GuestScreen.Debug
import QtQuick
import "Highlight.js" as Highlight

// A debug payload as a tree: each item with its values; lists open and close on a tap.
Column {
    id: tree
    objectName: "widgetDebugData"

    property var payload: null
    property string searchText: ""
    property int titleSize: 20
    property int valueSize: 16
    readonly property alias rows: dataModel.rows
    readonly property alias title: dataModel.title

    function exportMatching() {
        dataModel.exportMatching();
    }

    spacing: 4

    DebugDataModel {
        id: dataModel
        payload: tree.payload
        searchText: tree.searchText
    }

    // Qt 6.4's linter does not see this file's ids from delegates with required properties;
    // they resolve at run time.
    // qmllint disable unqualified
    Repeater {
        model: dataModel.rows

        delegate: Item {
            id: row

            required property var modelData
            readonly property bool isItem: modelData.kind === "item"

            objectName: "debugRow_" + modelData.path
            width: tree.width
            height: content.height + (isItem && modelData.path !== "0" ? 20 : 0)

            // The frames of the lists this row is inside.
            Repeater {
                model: Math.max(0, row.modelData.depth - 1)

                Rectangle {
                    required property int index
                    x: index * 12 + 4
                    width: 1
                    height: row.height
                    color: "#1fffffff"
                }
            }

            Rectangle {
                visible: row.isItem && row.modelData.valuesOnly
                anchors.fill: content
                color: "#4df44336"
            }

            TextEdit {
                id: content
                x: Math.max(0, row.modelData.depth - 1) * 12 + (row.modelData.depth > 1 ? 8 : 0)
                y: row.height - height
                width: row.width - x
                readOnly: true
                selectByMouse: true
                wrapMode: TextEdit.WrapAnywhere
                textFormat: TextEdit.RichText
                font.family: "Roboto"
                font.pixelSize: row.isItem ? tree.titleSize : tree.valueSize
                color: {
                    if (row.isItem)
                        return row.modelData.valuesOnly ? "#ccf44336" : "white";
                    if (row.modelData.kind === "list")
                        return row.modelData.matched ? "#ccffeb3b" : "white";
                    return "#8affffff";
                }
                text: {
                    const search = tree.searchText.toLowerCase();
                    if (row.modelData.kind === "value")
                        return Highlight.mark(row.modelData.name, search) + ": " + Highlight.mark(row.modelData.text, search);
                    const arrow = row.modelData.kind === "list" ? (row.modelData.expanded ? "▾ " : "▸ ") : "";
                    return arrow + Highlight.mark(row.modelData.name, row.isItem && row.modelData.valuesOnly ? "" : search);
                }

                TapHandler {
                    enabled: row.modelData.kind === "list"
                    onTapped: dataModel.toggle(row.modelData.path)
                }
            }
        }
    }
}
