import GuestScreen.Controls
import QtQuick

// The support staff's corner button over a screen, while debugging is on: a tap shows the
// screen's debug data, a long press opens the debug screen (behind the settings PIN). Starting
// to drag it hides it for as long as this screen stays.
Item {
    id: overlay
    objectName: "debugOverlay"

    // Returns the screen's debug payload, or null when it has none.
    property var dataSource: null
    property bool draggedAway: false

    anchors.fill: parent

    Rectangle {
        id: button
        objectName: "debugOverlayButton"
        visible: DebugTools.debugEnabled && !overlay.draggedAway
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.margins: 4
        width: 32 + 2 * 4
        height: width
        radius: width / 2
        color: ControlsStyle.debugIconBackground
        opacity: 0.6

        TintedSvg {
            anchors.fill: parent
            anchors.margins: 4
            source: "assets/icons/bug_report.svg"
            color: ControlsStyle.debugIcon
        }

        MouseArea {
            id: touch
            property point pressedAt

            anchors.fill: parent
            onPressed: mouse => pressedAt = Qt.point(mouse.x, mouse.y)
            onPositionChanged: mouse => {
                const distance = Math.max(Math.abs(mouse.x - pressedAt.x), Math.abs(mouse.y - pressedAt.y));
                if (distance > Qt.styleHints.startDragDistance)
                    overlay.draggedAway = true;
            }
            onClicked: {
                const payload = overlay.dataSource ? overlay.dataSource() : null;
                if (payload)
                    DebugTools.showData(payload);
            }
            onPressAndHold: DebugTools.openDebugScreen()
        }
    }
}
