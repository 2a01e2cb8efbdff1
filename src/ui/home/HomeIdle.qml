pragma ComponentBehavior: Bound

import GuestScreen.Controls
import GuestScreen.Home
import GuestScreen.Controls as Ui
import QtQuick

// The greeting slides while no order is open, cross-fading every 6 s. A slide that does
// not load leaves the show for the rest of the run.
Item {
    id: idle

    required property HomeViewModel model
    property int current: 0
    readonly property int count: model.greetingImages.length

    onCountChanged: if (current >= count)
        current = 0

    // Failures are reported after the image's own signal has run: the report replaces the
    // slides, this one included.
    property var failedAddresses: []
    function reportFailed(address) {
        failedAddresses.push(address);
        reportFailures.start();
    }

    Timer {
        id: reportFailures
        interval: 0
        onTriggered: {
            const addresses = idle.failedAddresses;
            idle.failedAddresses = [];
            for (const address of addresses)
                idle.model.reportGreetingImageFailed(address);
        }
    }

    Timer {
        interval: 6000
        repeat: true
        running: idle.visible && idle.count > 1
        onTriggered: idle.current = (idle.current + 1) % idle.count
    }

    Repeater {
        model: idle.model.greetingImages

        delegate: Image {
            id: slide

            required property var modelData
            required property int index

            anchors.fill: parent
            source: slide.modelData.source
            fillMode: Image.PreserveAspectCrop
            asynchronous: true
            smooth: true
            opacity: index === idle.current && slide.status === Image.Ready ? 1 : 0

            function reportIfFailed() {
                if (slide.status === Image.Error || String(slide.modelData.source) === "")
                    idle.reportFailed(slide.modelData.address);
            }

            onStatusChanged: reportIfFailed()
            Component.onCompleted: reportIfFailed()

            Behavior on opacity {
                NumberAnimation {
                    duration: 500
                    easing.type: Easing.InOutQuad
                }
            }
        }
    }

    Row {
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 20 * Ui.Scale.h
        spacing: 8 * Ui.Scale.w
        visible: idle.count > 1

        Repeater {
            model: idle.count

            delegate: Rectangle {
                required property int index

                width: (index === idle.current ? 24 : 8) * Ui.Scale.w
                height: 8 * Ui.Scale.w
                radius: height / 2
                color: index !== idle.current ? ControlsStyle.pageDot : ControlsStyle.currentPageDot
                opacity: 0.9

                Behavior on width {
                    NumberAnimation {
                        duration: 300
                    }
                }
            }
        }
    }
}
