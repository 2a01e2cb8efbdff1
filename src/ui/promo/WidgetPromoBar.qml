pragma ComponentBehavior: Bound

import GuestScreen.Controls
import GuestScreen.Promo
import GuestScreen.Controls as Ui
import QtQuick

// The carousel at the bottom of the left column: the recommended dishes, four to a page,
// then one promotion per page, turning every 6 s.
Item {
    id: bar
    objectName: "widgetPromoBar"

    readonly property int count: look.pages.count
    readonly property int current: carousel.currentIndex
    // Between two pages.
    readonly property bool turning: carousel.turning
    // The ground around the bar, which its rounded corners show.
    property color groundColor: "transparent"
    // The square a page draws in.
    readonly property real side: Math.min(width, height, Ui.Scale.isWideScreen ? 500 * Ui.Scale.f : 344 * Ui.Scale.w)

    PromoBarViewModel {
        id: look
    }

    WidgetPageCarousel {
        id: carousel
        objectName: "promoBarPages"
        anchors.fill: parent
        model: look.pages

        delegate: Item {
            id: page

            required property string kind
            required property var dishes
            required property string name
            required property list<string> tags
            required property string imageUrl
            required property int index
            // Off the screen the page keeps no pictures decoded; it wakes when its turn
            // comes and slides in once they are ready.
            readonly property bool awake: carousel.wanted(index)

            width: carousel.width
            height: carousel.height

            Item {
                id: square
                objectName: "promoBarSquare"
                readonly property real margin: look.pageMargin * Ui.Scale.w
                width: bar.side - 2 * margin
                height: bar.side - 2 * look.pageMargin * Ui.Scale.h
                anchors.horizontalCenter: parent.horizontalCenter
                anchors.bottom: parent.bottom
                anchors.bottomMargin: look.pageMargin * Ui.Scale.h
                clip: true

                WidgetPromo {
                    anchors.fill: parent
                    visible: page.kind === "promotion"
                    name: page.name
                    tags: page.tags
                    imageUrl: page.imageUrl
                    onlyPromotion: look.onlyPromotion()
                    awake: page.awake && page.kind === "promotion"
                }

                // Dishes keep clear of the page indicator.
                Item {
                    id: dishBox

                    // The names of a page are drawn at one size: the smallest any needs.
                    readonly property real sharedNameSize: {
                        let smallest = 0;
                        for (let i = 0; i < cards.count; ++i) {
                            const card = cards.itemAt(i) as WidgetRecommendation;
                            if (card && card.nameFittedSize > 0)
                                smallest = smallest > 0 ? Math.min(smallest, card.nameFittedSize) : card.nameFittedSize;
                        }
                        return smallest;
                    }

                    // Applied after the cards have settled, so a new size never feeds back
                    // into the fitting that asked for it.
                    property real appliedNameSize: 0

                    onSharedNameSizeChanged: applyNameSize.restart()
                    visible: page.kind === "dishes"
                    width: parent.width
                    height: Math.max(0, parent.height - (look.indicatorInset + 40) * Ui.Scale.h)

                    Timer {
                        id: applyNameSize
                        interval: 0
                        onTriggered: dishBox.appliedNameSize = dishBox.sharedNameSize
                    }

                    Repeater {
                        id: cards
                        model: page.kind === "dishes" && page.awake ? page.dishes : []

                        delegate: WidgetRecommendation {
                            required property var modelData
                            required property int index
                            readonly property rect cell: look.cells(page.dishes.length, dishBox.width, dishBox.height, 10 * Ui.Scale.w, 10 * Ui.Scale.h)[index]

                            x: cell.x
                            y: cell.y
                            width: cell.width
                            height: cell.height
                            card: modelData
                            single: page.dishes.length === 1
                            nameSizeCap: dishBox.appliedNameSize
                        }
                    }
                }

                CornerMask {
                    anchors.fill: parent
                    radius: look.cornerRadius * Ui.Scale.f
                    color: bar.groundColor
                }
            }
        }
    }

    WidgetSliderIndicator {
        objectName: "promoBarIndicator"
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.bottom: parent.bottom
        anchors.bottomMargin: look.indicatorInset * Ui.Scale.h
        count: carousel.count
        current: carousel.currentIndex
    }
}
