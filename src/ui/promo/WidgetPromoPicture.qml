import GuestScreen.Controls
import GuestScreen.Promo
import QtQuick

// The card's background: the promotion's picture scaled to cover the box from its bottom
// edge, a shimmer while it loads, the stub when there is none or it failed.
Item {
    id: background

    required property PromoCardStyle look

    clip: true

    Image {
        id: picture
        objectName: "promoPicture"
        anchors.fill: parent
        // Nothing is asked for before the box has a size: decoded at the size drawn, so a
        // huge picture never lands in memory whole.
        source: width > 0 && height > 0 ? background.look.picture : ""
        sourceSize.width: Math.ceil(width * Screen.devicePixelRatio)
        sourceSize.height: Math.ceil(height * Screen.devicePixelRatio)
        fillMode: Image.PreserveAspectCrop
        horizontalAlignment: Image.AlignHCenter
        verticalAlignment: Image.AlignBottom
        asynchronous: true
        smooth: true
        visible: status === Image.Ready
        onStatusChanged: {
            if (status === Image.Error)
                background.look.pictureFailed("the picture could not be loaded or decoded");
        }
    }

    WidgetShimmerPlaceholder {
        objectName: "promoShimmer"
        anchors.fill: parent
        visible: picture.status === Image.Loading
    }

    // Loaded only while shown: a card with its picture keeps no stub decoded beside it.
    WidgetPromoStub {
        anchors.fill: parent
        source: visible ? background.look.stub : ""
        visible: background.look.showsStub
    }
}
