import GuestScreen.Controls
import QtQuick

// A filled line across the parent (or down it when vertical), with a margin around it.
Item {
    id: divider
    objectName: "widgetAppDivider"

    property real margin: 0
    property bool vertical: false
    property bool emphasised: false
    property real thickness: Design.dividerSize
    property color color: emphasised ? ControlsStyle.emphasisedDivider : ControlsStyle.divider

    implicitWidth: vertical ? thickness + 2 * margin : 0
    implicitHeight: vertical ? 0 : thickness + 2 * margin

    Rectangle {
        objectName: "dividerLine"
        anchors.fill: parent
        anchors.margins: divider.margin
        color: divider.color
    }
}
