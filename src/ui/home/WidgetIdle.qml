pragma ComponentBehavior: Bound

import GuestScreen.Controls
import GuestScreen.Home
import GuestScreen.Controls as Ui
import QtQuick

// The greeting slides while no order is open: full screen, a page turn every 6 s, the page
// indicator at the bottom. A slide that does not load leaves the show (it is tried again
// later); with none left the home screen shows its order layout.
Item {
    id: idle
    objectName: "widgetIdle"

    required property HomeViewModel model
    readonly property int count: slides.count
    // The slide the indicator marks.
    readonly property int current: slides.currentIndex
    readonly property bool turning: slides.turning

    // Failures are reported after the image's own signal has run: the report rebuilds the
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

    Rectangle {
        anchors.fill: parent
        color: Design.grounds.page
    }

    WidgetPageCarousel {
        id: slides
        objectName: "idleSlides"
        anchors.fill: parent
        // The next slide is built (and its picture loaded) while this one shows, so a turn
        // never waits.
        model: idle.model.greetingImages

        delegate: Image {
            id: slide

            required property var modelData

            width: slides.width
            height: slides.height
            source: slide.modelData.source
            // Decoded at the size drawn: a huge picture costs no more than the screen.
            sourceSize.width: slides.width
            sourceSize.height: slides.height
            fillMode: Image.PreserveAspectCrop
            asynchronous: true
            smooth: true

            function reportIfFailed() {
                if (slide.status === Image.Error || String(slide.modelData.source) === "")
                    idle.reportFailed(slide.modelData.address);
            }

            onStatusChanged: reportIfFailed()
            Component.onCompleted: reportIfFailed()
        }
    }

    WidgetSliderIndicator {
        objectName: "idleIndicator"
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 20 * Ui.Scale.h
        count: slides.count
        current: slides.currentIndex
    }
}
