pragma ComponentBehavior: Bound

import GuestScreen.Ui
import QtQuick
// Again after QtQuick: the tools resolve Scale by the last import, the engine by the first.
import GuestScreen.Ui

// Covers the screen and its dialogs while a request runs; takes every press meanwhile.
Rectangle {
    id: overlay
    objectName: "progressOverlay"

    visible: Navigation.progressVisible || opacity > 0
    opacity: Navigation.progressVisible ? 1 : 0
    color: {
        if (Design.options.preloader_tone !== undefined)
            return Design.options.preloader_tone;
        const c = Design.isClassic ? Design.colors.superdark : Design.isModern ? Design.colors.plain_1 : Design.colors.plain_2;
        return Qt.rgba(c.r, c.g, c.b, Design.isClassic ? 204 / 255 : 102 / 255);
    }

    Behavior on opacity {
        NumberAnimation {
            duration: 500
        }
    }

    MouseArea {
        anchors.fill: parent
        enabled: Navigation.progressVisible
        acceptedButtons: Qt.AllButtons
        hoverEnabled: true
        onWheel: wheel => wheel.accepted = true
    }

    // The system back action cancels the oldest cancelable request.
    Keys.onEscapePressed: Navigation.cancelProgress()
    focus: Navigation.progressVisible

    // Four marks turning once a second.
    Item {
        id: indicator
        anchors.centerIn: parent
        width: 30 * Scale.f
        height: 30 * Scale.f

        Repeater {
            model: 4

            delegate: Rectangle {
                required property int index

                x: (index % 2) * 18 * Scale.f
                y: Math.floor(index / 2) * 18 * Scale.f
                width: 12 * Scale.f
                height: 12 * Scale.f
                radius: Design.isModern ? 0 : width / 2
                color: Design.isModern ? Design.colors.secondary : Design.colors.general
            }
        }

        RotationAnimation on rotation {
            from: 0
            to: 360
            duration: 1000
            loops: Animation.Infinite
            running: overlay.visible
        }
    }
}
