pragma ComponentBehavior: Bound

import GuestScreen.Controls
import QtQuick

// Where a carousel stands: nothing for one page, dots for a few, "current / total" for many.
Item {
    id: indicator
    objectName: "widgetSliderIndicator"

    property int count: 0
    property int current: 0
    readonly property string kind: PageIndicatorStyle.kindFor(count)

    implicitWidth: kind === "dots" ? dots.width : kind === "label" ? label.width : 0
    implicitHeight: kind === "dots" ? dots.height : kind === "label" ? label.height : 0
    visible: kind !== "none"

    Rectangle {
        id: dots
        objectName: "sliderIndicatorDots"
        visible: indicator.kind === "dots"
        width: dotRow.width + 10
        height: dotRow.height + 10
        radius: PageIndicatorStyle.holderRadius
        color: PageIndicatorStyle.holder

        Row {
            id: dotRow
            x: 5
            y: 5
            spacing: 5

            Repeater {
                model: indicator.kind === "dots" ? indicator.count : 0

                delegate: Item {
                    id: slot

                    required property int index
                    readonly property bool isCurrent: index === indicator.current

                    width: 10
                    height: 10

                    Rectangle {
                        anchors.centerIn: parent
                        width: slot.isCurrent ? PageIndicatorStyle.currentDotSize : PageIndicatorStyle.otherDotSize
                        height: width
                        radius: width / 2
                        color: slot.isCurrent ? PageIndicatorStyle.currentDot : PageIndicatorStyle.otherDotFill
                        border.width: slot.isCurrent ? 0 : PageIndicatorStyle.otherDotRingWidth
                        border.color: PageIndicatorStyle.otherDotRing
                    }
                }
            }
        }
    }

    Rectangle {
        id: label
        objectName: "sliderIndicatorLabel"
        visible: indicator.kind === "label"
        width: 50
        height: 20
        radius: 12
        color: PageIndicatorStyle.labelBox

        Text {
            objectName: "sliderIndicatorLabelText"
            anchors.centerIn: parent
            text: (indicator.current + 1) + " / " + indicator.count
            textFormat: Text.PlainText
            font: Design.withWeight(Design.fonts[PageIndicatorStyle.labelStyleKey],
                                    PageIndicatorStyle.labelWeight)
            lineHeightMode: Text.FixedHeight
            lineHeight: PageIndicatorStyle.labelTightLines ? font.pixelSize : Design.lineHeights[PageIndicatorStyle.labelStyleKey]
            color: PageIndicatorStyle.labelText
        }
    }
}
