pragma ComponentBehavior: Bound

import GuestScreen.Controls as Ui
import GuestScreen.Promo
import QtQuick

// Classic card: the toned picture on the card's ground, an open frame, the tags at the
// top right and the name centred under them.
Rectangle {
    id: layout

    required property PromoCardStyle look

    color: look.ground

    WidgetPromoPicture {
        anchors.fill: parent
        look: layout.look
    }

    WidgetPromoImageToneClassic {
        anchors.fill: parent
        look: layout.look
    }

    // The frame: a full top line, side lines that stop short of the corners, and a short
    // line at each bottom corner.
    Item {
        id: frame
        objectName: "promoFrame"
        anchors.fill: parent
        anchors.leftMargin: 20 * Ui.Scale.w
        anchors.rightMargin: 20 * Ui.Scale.w
        anchors.topMargin: 20 * Ui.Scale.h
        anchors.bottomMargin: 20 * Ui.Scale.h

        readonly property real lineWidth: 1.5 * Ui.Scale.w
        readonly property real lineHeight: 1.5 * Ui.Scale.h

        Rectangle {
            width: parent.width
            height: frame.lineHeight
            color: layout.look.frame
        }
        Rectangle {
            y: 20 * Ui.Scale.h
            width: frame.lineWidth
            height: parent.height - 40 * Ui.Scale.h
            color: layout.look.frame
        }
        Rectangle {
            x: parent.width - width
            y: 20 * Ui.Scale.h
            width: frame.lineWidth
            height: parent.height - 40 * Ui.Scale.h
            color: layout.look.frame
        }
        Rectangle {
            y: parent.height - height
            width: 100 * Ui.Scale.w
            height: frame.lineHeight
            color: layout.look.frame
        }
        Rectangle {
            x: parent.width - width - 20
            y: parent.height - height
            width: 100 * Ui.Scale.w
            height: frame.lineHeight
            color: layout.look.frame
        }
    }

    Item {
        anchors.fill: parent
        anchors.leftMargin: 20 * Ui.Scale.w
        anchors.rightMargin: 20 * Ui.Scale.w
        anchors.topMargin: (30 + 5) * Ui.Scale.h

        Row {
            id: tags
            anchors.right: parent.right
            anchors.rightMargin: 15

            Repeater {
                model: layout.look.labels
                delegate: WidgetPromoTag {
                    height: 20
                    sidePadding: 5
                    radius: layout.look.labelRadius
                    styleKey: layout.look.labelStyleKey
                }
            }
        }

        WidgetPromoName {
            x: 25
            y: tags.height + 25 * Ui.Scale.h
            width: parent.width - 2 * 25
            height: parent.height - y
            name: layout.look.name
            maxLines: layout.look.nameMaxLines
        }
    }
}
