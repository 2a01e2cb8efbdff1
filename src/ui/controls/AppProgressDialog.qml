import GuestScreen.Ui
import QtQuick

// The full-screen progress overlay: a veil in the brand's tone with the designed
// progress indicator in the middle; it swallows taps while shown and fades in and out.
Rectangle {
    id: overlay
    objectName: "appProgressDialog"

    property bool shown: true

    color: Design.options.preloader_tone
           ?? (Design.isClassic ? Qt.rgba(Design.colors.superdark.r, Design.colors.superdark.g,
                                          Design.colors.superdark.b, 204 / 255)
               : Design.isModern ? Qt.rgba(Design.colors.plain_1.r, Design.colors.plain_1.g,
                                           Design.colors.plain_1.b, 102 / 255)
               : Qt.rgba(Design.colors.plain_2.r, Design.colors.plain_2.g,
                         Design.colors.plain_2.b, 102 / 255))
    opacity: shown ? 1 : 0
    visible: opacity > 0

    Behavior on opacity {
        NumberAnimation {
            duration: 500
        }
    }

    MouseArea {
        anchors.fill: parent
    }

    WidgetAppProgressIndicator {
        anchors.centerIn: parent
    }
}
