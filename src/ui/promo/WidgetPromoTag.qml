import GuestScreen.Controls
import QtQuick

// One tag label; the layout sets its height, room and corners, the card's look its colours.
Rectangle {
    id: tag
    objectName: "promoTag"

    required property var modelData  // {text, fill, border, textColor}
    property string styleKey: "small"
    property real sidePadding
    // From the top to the text; the text is centred when negative.
    property real textTop: -1
    property real maximumWidth: Infinity


    implicitWidth: Math.min(caption.implicitWidth + 2 * sidePadding, maximumWidth)
    color: modelData.fill
    border.color: modelData.border
    border.width: 0

    Text {
        id: caption
        x: tag.sidePadding
        y: tag.textTop >= 0 ? tag.textTop : (tag.height - height) / 2
        width: tag.width - 2 * tag.sidePadding
        text: tag.modelData.text
        font: Design.fonts[tag.styleKey]
        color: tag.modelData.textColor
        textFormat: Text.PlainText
        maximumLineCount: 1
        elide: Text.ElideRight
    }
}
