pragma ComponentBehavior: Bound

import GuestScreen.Promo
import QtQuick

// Modern card: the picture inset and darkened towards the top, a frame of corner bars
// and side lines, the name at the top and the tags in outlined labels under it.
Item {
    id: layout

    required property PromoCardStyle look

    WidgetPromoPicture {
        anchors.fill: parent
        anchors.margins: 10
        look: layout.look
    }

    // Darkens the upper part so the name reads on any picture.
    Item {
        objectName: "promoModernTone"
        anchors.fill: parent
        anchors.margins: 10

        Rectangle {
            width: parent.width
            height: parent.height * 63 / 110
            gradient: Gradient {
                GradientStop {
                    position: 0
                    color: "black"
                }
                GradientStop {
                    position: 1
                    color: "transparent"
                }
            }
        }
    }

    Item {
        objectName: "promoFrame"
        anchors.fill: parent

        Rectangle {
            color: layout.look.frame
            width: 2
            height: parent.height
        }
        Rectangle {
            color: layout.look.frame
            x: parent.width - width
            width: 2
            height: parent.height
        }
        Rectangle {
            color: layout.look.frame
            width: 45
            height: 2
        }
        Rectangle {
            color: layout.look.frame
            x: parent.width - width
            width: 45
            height: 2
        }
        Rectangle {
            color: layout.look.frame
            y: parent.height - height
            width: 20
            height: 1.5
        }
        Rectangle {
            color: layout.look.frame
            x: parent.width - width
            y: parent.height - height
            width: 20
            height: 2
        }
    }

    Item {
        id: content
        anchors.fill: parent
        anchors.leftMargin: 20
        anchors.rightMargin: 20
        // Clear of the top bars: a name drawn from the very edge loses its ascenders.
        anchors.topMargin: 20
        anchors.bottomMargin: layout.look.bottomGap

        WidgetPromoName {
            id: promoName
            x: 35
            width: parent.width - 2 * 35
            height: parent.height - 10
            name: layout.look.name
            maxLines: layout.look.nameMaxLines
        }

        Column {
            y: promoName.contentHeight + 10
            width: parent.width
            height: parent.height - y
            clip: true

            Repeater {
                model: layout.look.labels
                delegate: WidgetPromoTag {
                    x: (content.width - width) / 2
                    height: 30
                    sidePadding: 10
                    textTop: 6
                    maximumWidth: content.width
                    border.width: 2
                    styleKey: layout.look.labelStyleKey
                }
            }
        }
    }
}
