import GuestScreen.Controls
import GuestScreen.Debug
import QtQuick

// The design overlay over every page while it is switched on: the fetched frame, half
// transparent and movable, letting every touch through, with a panel to move and fade it.
Item {
    id: overlay
    objectName: "widgetToolsFigma"

    readonly property real minOffset: -2000
    readonly property real maxOffset: 4000
    property real topOffset: 0
    property real alpha: 0.7
    property bool panelOpen: true
    readonly property bool hasImage: Figma.hasImage

    function moveBy(step: real) {
        topOffset = Math.max(minOffset, Math.min(maxOffset, topOffset + step));
    }

    visible: Figma.enabled

    Image {
        id: frame
        objectName: "figmaFrame"
        visible: overlay.hasImage
        anchors.horizontalCenter: parent.horizontalCenter
        y: overlay.topOffset
        width: parent.width
        // Decoded off the event loop, at the size drawn.
        asynchronous: true
        cache: false
        fillMode: Image.PreserveAspectFit
        sourceSize.width: Math.min(parent.width, 4096)
        source: overlay.visible ? Figma.imageSource : ""
        opacity: overlay.alpha
    }

    Rectangle {
        objectName: "figmaOpenPanel"
        visible: !overlay.panelOpen
        anchors.left: parent.left
        anchors.bottom: parent.bottom
        anchors.margins: 8
        width: 40
        height: 40
        radius: 20
        color: "#f44336"

        TintedSvg {
            anchors.centerIn: parent
            width: 24
            height: 24
            source: "assets/icons/arrow_up.svg"
            color: "white"
        }

        MouseArea {
            anchors.fill: parent
            onClicked: overlay.panelOpen = true
        }
    }

    component HoldButton: Rectangle {
        id: hold

        property real step: 0.1
        property bool repeated: false

        signal moved(real by)

        objectName: step > 0 ? "figmaPlus" : "figmaMinus"
        width: 40
        height: 40
        radius: 4
        color: "#33ffffff"

        DebugText {
            anchors.centerIn: parent
            text: hold.step > 0 ? "+" : "−"
            font.pixelSize: 24
        }

        // Held for 500 ms, it moves 0.2 every 15 ms; a short tap moves 0.1 once.
        Timer {
            id: delay
            interval: 500
            onTriggered: repeat.start()
        }

        Timer {
            id: repeat
            interval: 15
            repeat: true
            onTriggered: {
                hold.repeated = true;
                hold.moved(hold.step * 2);
            }
        }

        MouseArea {
            anchors.fill: parent
            onPressed: {
                hold.repeated = false;
                delay.start();
            }
            onReleased: hold.finish()
            onCanceled: hold.finish()
        }

        function finish() {
            delay.stop();
            repeat.stop();
            if (!repeated)
                moved(step);
        }
    }

    component Slider: Item {
        id: slider

        property real from: 0
        property real to: 1
        property real value: 0

        signal moved(real value)

        height: 32

        Rectangle {
            anchors.verticalCenter: parent.verticalCenter
            width: parent.width
            height: 4
            color: "#66ffffff"
        }

        Rectangle {
            x: (slider.value - slider.from) / (slider.to - slider.from) * (slider.width - width)
            anchors.verticalCenter: parent.verticalCenter
            width: 20
            height: 20
            radius: 10
            color: "white"
        }

        MouseArea {
            anchors.fill: parent
            function pick(x: real) {
                const share = Math.max(0, Math.min(1, x / slider.width));
                slider.moved(slider.from + share * (slider.to - slider.from));
            }
            onPressed: mouse => pick(mouse.x)
            onPositionChanged: mouse => pick(mouse.x)
        }
    }

    Rectangle {
        id: panel
        objectName: "figmaPanel"
        visible: overlay.panelOpen
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        height: controls.implicitHeight + 16
        color: "#d0f44336"

        Column {
            id: controls
            x: 12
            y: 8
            width: parent.width - 24
            spacing: 6

            Row {
                spacing: 12

                WidgetAppProgressIndicator {
                    visible: Figma.loading
                    width: 24
                    height: 24
                }

                DebugText {
                    objectName: "figmaError"
                    visible: !Figma.loading && !overlay.hasImage
                    text: Figma.errorText
                }

                Rectangle {
                    objectName: "figmaClosePanel"
                    width: 32
                    height: 32
                    radius: 16
                    color: "#33ffffff"

                    TintedSvg {
                        anchors.centerIn: parent
                        width: 20
                        height: 20
                        source: "assets/icons/arrow_down.svg"
                        color: "white"
                    }

                    MouseArea {
                        anchors.fill: parent
                        onClicked: overlay.panelOpen = false
                    }
                }
            }

            Row {
                spacing: 8
                opacity: overlay.hasImage ? 1 : 0

                DebugText {
                    width: 120
                    anchors.verticalCenter: parent.verticalCenter
                    text: "top offset " + overlay.topOffset.toFixed(1)
                }

                HoldButton {
                    step: -0.1
                    onMoved: by => overlay.moveBy(by)
                }

                Slider {
                    objectName: "figmaOffsetSlider"
                    width: controls.width - 120 - 2 * 40 - 3 * 8
                    from: overlay.minOffset
                    to: overlay.maxOffset
                    value: overlay.topOffset
                    onMoved: value => overlay.topOffset = Math.max(overlay.minOffset, Math.min(overlay.maxOffset, value))
                }

                HoldButton {
                    step: 0.1
                    onMoved: by => overlay.moveBy(by)
                }
            }

            Row {
                spacing: 8
                opacity: overlay.hasImage ? 1 : 0

                DebugText {
                    width: 120
                    anchors.verticalCenter: parent.verticalCenter
                    text: "alpha " + overlay.alpha.toFixed(2)
                }

                Slider {
                    objectName: "figmaAlphaSlider"
                    width: controls.width - 120 - 8
                    value: overlay.alpha
                    onMoved: value => overlay.alpha = Math.round(value * 100) / 100
                }
            }
        }
    }
}
