import GuestScreen.Controls
import GuestScreen.Promo
import QtQuick

// The card of one recommended dish: its picture on top, then its name, its weight or size
// and its price, on the card's ground or the picture's corner colour. `card` is what
// recommendationCard() decided; the card keeps its proportions inside the box it is given.
Item {
    id: root

    // Every key the card draws is there from the start; the bar hands over full cards.
    property var card: ({ name: "", detail: "", price: "", currency: "", imageUrl: "" })
    property bool single: false
    // Set by the page so that all its names draw at one size; 0 lets each fit alone.
    property real nameSizeCap: 0
    // The size this card's name needs to fit on its own, whatever the cap.
    readonly property real nameFittedSize: naturalName.fontInfo.pixelSize

    readonly property string imageUrl: card.imageUrl

    RecommendationCardModel {
        id: look
        imageUrl: root.imageUrl
        single: root.single
        cardWidth: ground.width
        nameSizeCap: root.nameSizeCap
    }

    Rectangle {
        id: ground
        objectName: "recommendationGround"
        anchors.horizontalCenter: parent.horizontalCenter
        width: Math.max(1, root.height > 0 ? Math.min(root.width, root.height * look.aspectRatio) : root.width)
        height: width / look.aspectRatio
        radius: look.radius
        color: look.ground

        Item {
            id: pictureBox
            width: parent.width
            height: look.pictureHeight
            clip: true

            DishPicture {
                id: picture
                objectName: "recommendationPicture"
                anchors.fill: parent
                source: root.imageUrl
                cover: look.pictureCovers
                topRadius: look.radius
                visible: status === DishPicture.Ready
            }
            // Rounded like the card on top; its lower corners hang below the box, cut off.
            WidgetShimmerPlaceholder {
                objectName: "recommendationShimmer"
                width: parent.width
                height: parent.height + look.radius
                radius: look.radius
                visible: picture.status === DishPicture.Loading
            }
            WidgetDishPlaceholder {
                objectName: "recommendationPlaceholder"
                anchors.fill: parent
                visible: root.imageUrl === "" || picture.status === DishPicture.Error
            }
        }

        Item {
            id: content
            x: look.inset
            y: pictureBox.height + look.inset
            width: parent.width - 2 * look.inset
            height: parent.height - y - look.inset - look.bottomGap

            FitText {
                id: name
                objectName: "recommendationName"
                width: parent.width
                height: Math.max(0, parent.height - look.nameGap - figures.height)
                text: root.card.name
                textFormat: Text.PlainText
                font: look.nameFont
                fit: Text.Fit
                minimumPixelSize: look.nameMinSize
                lineHeightMode: Text.ProportionalHeight
                lineHeight: look.nameLineHeight
                wrapMode: Text.WordWrap
                maximumLineCount: look.nameMaxLines
                elide: Text.ElideRight
                color: look.nameColor
            }

            // The name fitted without the page's cap: what this card asks of the page.
            FitText {
                id: naturalName
                visible: false
                width: name.width
                height: name.height
                text: name.text
                textFormat: Text.PlainText
                font: look.nameNaturalFont
                fit: Text.Fit
                minimumPixelSize: look.nameMinSize
                lineHeightMode: Text.ProportionalHeight
                lineHeight: look.nameLineHeight
                wrapMode: Text.WordWrap
                maximumLineCount: look.nameMaxLines
                elide: Text.ElideRight
            }

            Item {
                id: figures
                anchors.bottom: parent.bottom
                width: parent.width
                height: Math.max(detail.height, price.height)

                Text {
                    id: detail
                    objectName: "recommendationDetail"
                    width: Math.max(0, parent.width - price.width - look.detailGap)
                    text: root.card.detail
                    textFormat: Text.PlainText
                    font: look.figureFont
                    lineHeightMode: Text.FixedHeight
                    lineHeight: look.figureLineHeight
                    elide: Text.ElideRight
                    color: look.detailColor
                }
                Row {
                    id: price
                    anchors.right: parent.right

                    Text {
                        objectName: "recommendationPrice"
                        text: root.card.price
                        textFormat: Text.PlainText
                        font: look.figureFont
                        lineHeightMode: Text.FixedHeight
                        lineHeight: look.figureLineHeight
                        color: look.priceColor
                    }
                    Text {
                        objectName: "recommendationCurrency"
                        text: root.card.currency
                        textFormat: Text.PlainText
                        font: look.figureFont
                        lineHeightMode: Text.FixedHeight
                        lineHeight: look.figureLineHeight
                        color: look.signColor
                    }
                }
            }
        }
    }
}
