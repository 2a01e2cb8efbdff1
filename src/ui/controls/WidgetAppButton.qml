import GuestScreen.Controls
import GuestScreen.Controls as Ui
import QtQuick

// The primary designed button. `tapAction` may return a promise: the button stays busy
// and ignores taps until it settles; its failure stays with the caller's promise.
Item {
    id: button
    objectName: "widgetAppButton"

    property string title
    property var tapAction: null
    readonly property bool busy: guard.busy

    readonly property string styleKey: ControlsStyle.buttonTextStyleKey
    readonly property color fillColor: enabled ? ControlsStyle.primaryFill
                                               : ControlsStyle.primaryDisabledFill
    readonly property color textColor: enabled ? ControlsStyle.primaryText
                                               : ControlsStyle.primaryDisabledText
    readonly property real cornerRadius: ControlsStyle.buttonCornerRadius

    signal tapped

    implicitWidth: titleText.implicitWidth + 16
    implicitHeight: 50 * Ui.Scale.h

    ButtonTapGuard {
        id: guard
        onStarted: button.tapped()
    }

    HapticWidget {
        anchors.fill: parent
        onTapped: {
            if (button.enabled)
                guard.run(button.tapAction)
        }

        Rectangle {
            id: surface
            objectName: "buttonSurface"
            anchors.fill: parent
            color: button.fillColor
            radius: button.cornerRadius
            border.color: button.fillColor
            border.width: Design.dividerSize
            antialiasing: radius > 0
            clip: true

            Behavior on color {
                ColorAnimation {
                    duration: 200
                }
            }
            Behavior on radius {
                NumberAnimation {
                    duration: 200
                }
            }

            Item {
                objectName: "entrance"
                anchors.fill: parent
                anchors.leftMargin: 8
                anchors.rightMargin: 8

                Text {
                    id: titleText
                    objectName: "buttonTitle"
                    anchors.fill: parent
                    visible: button.title !== ""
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

            Rectangle {
                objectName: "disabledVeil"
                anchors.fill: parent
                visible: ControlsStyle.primaryDisabledVeil && !button.enabled
                radius: parent.radius
                color: Qt.rgba(Design.colors.plain_1.r, Design.colors.plain_1.g,
                               Design.colors.plain_1.b, 26 / 255)
            }
        }
    }
}
