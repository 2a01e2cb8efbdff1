import GuestScreen.Promo
import QtQuick

// A promotion's name on its card: fitted into the space the card gives it, marked words
// highlighted. The card sets the width, the height and the lines allowed (3, modern 2).
PromoName {
    objectName: "widgetPromoName"
}
