import GuestScreen.Controls
import GuestScreen.Controls as Ui
import QtQuick

// The outlined designed button; busy while the promise its tap action returns is pending.
Item {
    id: button
    objectName: "widgetAppButtonSecondary"

    property string title
    property color textColor: ControlsStyle.secondaryText
    property color borderColor: textColor
    property var tapAction: null
    readonly property bool busy: guard.busy

    readonly property string styleKey: ControlsStyle.buttonTextStyleKey

    signal tapped

    implicitWidth: titleText.implicitWidth + 16
    implicitHeight: 50 * Ui.Scale.h

    ButtonTapGuard {
        id: guard
        onStarted: button.tapped()
    }

    HapticWidget {
        anchors.fill: parent
        onTapped: guard.run(button.tapAction)

        Rectangle {
            objectName: "buttonSurface"
            anchors.fill: parent
            color: "transparent"
            radius: ControlsStyle.buttonCornerRadius
            border.color: button.borderColor
            border.width: 1
            antialiasing: radius > 0
            clip: true

            Text {
                id: titleText
                objectName: "buttonTitle"
                anchors.centerIn: parent
                width: parent.width - 2
                height: parent.height - 2
                text: Design.upperCase ? button.title.toUpperCase() : button.title
                color: button.textColor
                font: Design.fonts[button.styleKey]
                lineHeightMode: Text.FixedHeight
                lineHeight: Design.lineHeights[button.styleKey]
                horizontalAlignment: Text.AlignHCenter
                verticalAlignment: Text.AlignVCenter
                elide: Text.ElideRight
                maximumLineCount: 1
            }
        }
    }
}
