import GuestScreen.Promo
import QtQuick

// One promotion as a square card of the promo bar: its picture as background, its tags as
// small labels and its name, in the active preset's layout. The bar sets the size.
Item {
    id: card
    objectName: "widgetPromo"

    property string name
    property list<string> tags
    property string imageUrl
    // The bar holds this promotion alone: no page indicator needs room under it.
    property bool onlyPromotion
    // Asleep (far from the screen) the card is not made: no picture or name kept drawn.
    property bool awake: true

    clip: true

    PromoCardStyle {
        id: cardLook
        name: card.name
        tags: card.tags
        imageUrl: card.imageUrl
        onlyPromotion: card.onlyPromotion
        onLayoutChanged: layout.load()
    }

    onAwakeChanged: layout.load()

    Loader {
        id: layout
        anchors.fill: parent

        function load() {
            if (!card.awake) {
                source = "";
                return;
            }
            setSource(Qt.resolvedUrl(cardLook.layoutFile), {
                "look": cardLook
            });
        }

        Component.onCompleted: load()
    }
}
