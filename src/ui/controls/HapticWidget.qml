import QtQuick

// Press feedback of the designed buttons: the content shrinks to 95 % for 100 ms, then
// the tap is reported while it grows back.
Item {
    id: haptic
    objectName: "hapticWidget"

    default property alias content: body.data
    property real pressValue: 0

    signal tapped
    signal tapDown
    signal tapUp

    implicitWidth: body.childrenRect.width
    implicitHeight: body.childrenRect.height

    Item {
        id: body
        anchors.fill: parent
        scale: 1 - haptic.pressValue
    }

    MouseArea {
        anchors.fill: parent
        onPressed: haptic.tapDown()
        onReleased: haptic.tapUp()
        onClicked: {
            // A tap during the shrink is the same tap.
            if (!shrink.running)
                shrink.start()
        }
    }

    SequentialAnimation {
        id: shrink
        NumberAnimation {
            target: haptic
            property: "pressValue"
            to: 0.05
            duration: 100
        }
        ScriptAction {
            script: {
                grow.start()
                haptic.tapped()
            }
        }
    }

    NumberAnimation {
        id: grow
        target: haptic
        property: "pressValue"
        to: 0
        duration: 100
    }
}
