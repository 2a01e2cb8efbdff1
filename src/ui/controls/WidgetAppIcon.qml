import GuestScreen.Controls
import QtQuick

// A packaged vector icon at the given width, painted in one colour; tappable.
Item {
    id: icon
    objectName: "widgetAppIcon"

    property string source
    property real iconWidth: 32
    property color color: ControlsStyle.icon

    signal tapped

    implicitWidth: iconWidth
    implicitHeight: picture.implicitWidth > 0
                    ? iconWidth * picture.implicitHeight / picture.implicitWidth : iconWidth

    TintedSvg {
        id: picture
        anchors.fill: parent
        source: icon.source
        color: icon.color
    }

    MouseArea {
        anchors.fill: parent
        onClicked: icon.tapped()
    }
}
