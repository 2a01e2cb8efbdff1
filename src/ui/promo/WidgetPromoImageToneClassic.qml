import GuestScreen.Promo
import QtQuick

// Classic's tone over the picture: an even veil, and a shade rising from the bottom.
Item {
    id: tone
    objectName: "promoTone"

    required property PromoCardStyle look

    Rectangle {
        anchors.fill: parent
        color: tone.look.toneBase
    }

    Rectangle {
        anchors.fill: parent
        gradient: Gradient {
            GradientStop {
                position: 0
                color: Qt.rgba(tone.look.toneGradient.r, tone.look.toneGradient.g, tone.look.toneGradient.b, 0)
            }
            GradientStop {
                position: 1
                color: tone.look.toneGradient
            }
        }
    }
}
