pragma ComponentBehavior: Bound

import GuestScreen.Controls as Ui
import GuestScreen.Promo
import QtQuick

// Basic card: the tags in rounded labels at the top, the name under them.
Item {
    id: layout

    required property PromoCardStyle look

    WidgetPromoPicture {
        anchors.fill: parent
        look: layout.look
    }

    Item {
        anchors.fill: parent
        anchors.leftMargin: 20 * Ui.Scale.w
        anchors.rightMargin: 20 * Ui.Scale.w
        anchors.topMargin: 20 * Ui.Scale.h
        anchors.bottomMargin: layout.look.bottomGap

        Row {
            id: tags
            spacing: 5 * Ui.Scale.w

            Repeater {
                model: layout.look.labels
                delegate: WidgetPromoTag {
                    height: 20 * Ui.Scale.h
                    sidePadding: 5 * Ui.Scale.w
                    radius: layout.look.labelRadius
                    styleKey: layout.look.labelStyleKey
                }
            }
        }

        WidgetPromoName {
            y: tags.height + 10 * Ui.Scale.h
            width: parent.width
            height: parent.height - y
            name: layout.look.name
            maxLines: layout.look.nameMaxLines
        }
    }
}
