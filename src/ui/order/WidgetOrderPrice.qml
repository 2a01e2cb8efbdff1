import QtQuick

// An amount followed by its currency text, right-aligned in a cell at least `minWidth`
// wide. An amount wider than the cell breaks onto more lines, never off the cell.
Item {
    id: price

    property string text
    property string tail
    property color color
    property color tailColor: color
    property font font
    // Pixels between baselines.
    required property real lineHeight
    property real minWidth: 0
    property real maxWidth: Infinity

    implicitWidth: Math.min(Math.max(minWidth, amount.naturalWidth + currency.implicitWidth),
                            maxWidth)
    implicitHeight: Math.max(amount.height, currency.height)

    Text {
        id: currency
        anchors.right: parent.right
        anchors.top: parent.top
        text: price.tail
        textFormat: Text.PlainText
        font: price.font
        lineHeightMode: Text.FixedHeight
        lineHeight: price.lineHeight
        color: price.tailColor
    }

    FigureText {
        id: amount
        objectName: "priceAmount"
        anchors.right: currency.left
        anchors.top: parent.top
        maxWidth: Math.max(0, price.width - currency.width)
        text: price.text
        font: price.font
        lineHeightMode: Text.FixedHeight
        lineHeight: price.lineHeight
        color: price.color
    }
}
