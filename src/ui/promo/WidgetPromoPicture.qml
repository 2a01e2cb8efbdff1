import GuestScreen.Controls
import GuestScreen.Promo
import QtQuick

// The card's background: the promotion's picture scaled to cover the box from its bottom
// edge, a shimmer while it loads, the stub when there is none or it failed.
Item {
    id: background

    required property PromoCardStyle look

    clip: true

    CoverPicture {
        id: picture
        objectName: "promoPicture"
        anchors.fill: parent
        // Nothing is asked for before the box has a size: decoded at the size drawn and cut
        // to the part the box shows, so a huge or wide picture never lands in memory whole.
        source: width > 0 && height > 0 ? background.look.picture : ""
        alignment: Qt.AlignHCenter | Qt.AlignBottom
        visible: status === CoverPicture.Ready
        onStatusChanged: {
            if (status === CoverPicture.Error)
                background.look.pictureFailed("the picture could not be loaded or decoded");
        }
    }

    WidgetShimmerPlaceholder {
        objectName: "promoShimmer"
        anchors.fill: parent
        visible: picture.status === CoverPicture.Loading
    }

    // Loaded only while shown: a card with its picture keeps no stub decoded beside it.
    WidgetPromoStub {
        anchors.fill: parent
        source: visible ? background.look.stub : ""
        visible: background.look.showsStub
    }
}
