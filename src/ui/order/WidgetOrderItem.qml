import GuestScreen.Ui
import GuestScreen.Ui as Ui
import QtQuick

// One line of the order: the dish with quantity and price, its modifiers, and for a dish
// of two halves both halves under it. Price cells share one column width.
Column {
    id: line
    objectName: "orderLine"

    required property string name
    required property string quantityText
    required property string priceText
    required property bool twoProducts
    required property var modifiers
    required property var products
    required property bool hasModifiers
    required property bool isFirst
    required property bool isLast
    required property bool dividerAfter

    required property OrderLinesModel lines
    // Every price cell of the list is as wide as the widest price, 70 w at least.
    readonly property real priceWidth: Math.max(70 * Ui.Scale.w,
                                                Math.ceil(widestPrice.advanceWidth) + 2)

    TextMetrics {
        id: widestPrice
        font: line.figureFont
        text: line.lines.widestPriceText
    }

    readonly property font textFont: Design.fonts[lines.nameStyleKey]
    readonly property real textLineHeight: Design.lineHeights[lines.nameStyleKey] ?? 1
    readonly property color textColor: Design.colors[lines.textColorKey]
    readonly property font figureFont: Design.fonts[lines.figureStyleKey]
    readonly property real figureLineHeight: Design.lineHeights[lines.figureStyleKey] ?? 1
    readonly property real gapW: 10 * Ui.Scale.w
    readonly property real indent: 20 * Ui.Scale.w

    // A field of one half of a two-product line; empty while the row is being replaced.
    function part(index: int, key: string): var {
        const product = line.products[index]
        return product ? product[key] : (key === "modifiers" ? [] : "")
    }

    component Gap: Item {
        width: 1
    }

    // Quantity and price of a product or modifier; a huge figure wraps inside its share.
    component Quantity: FigureText {
        font: line.figureFont
        lineHeight: line.figureLineHeight
        color: line.textColor
    }

    component PriceCell: WidgetOrderPrice {
        objectName: "orderPrice"
        tail: line.lines.currencyText
        tailColor: line.textColor
        font: line.figureFont
        lineHeight: line.figureLineHeight
    }

    component ProductRow: Column {
        id: product

        property string name
        property string quantityText
        property string priceText
        property bool nameOnly: false

        width: parent ? parent.width : 0

        Gap {
            height: line.isFirst ? 0 : 12 * Ui.Scale.h
        }

        Item {
            width: parent.width
            implicitHeight: Math.max(productName.implicitHeight, quantity.implicitHeight,
                                     price.implicitHeight)

            Text {
                id: productName
                anchors.left: parent.left
                anchors.right: product.nameOnly ? parent.right : quantity.left
                anchors.rightMargin: product.nameOnly ? 0 : line.gapW
                text: product.name
                textFormat: Text.PlainText
                font: line.textFont
                lineHeight: line.textLineHeight
                color: line.textColor
                wrapMode: Text.WrapAtWordBoundaryOrAnywhere
                maximumLineCount: 4
                elide: Text.ElideRight
            }

            Quantity {
                id: quantity
                anchors.right: price.left
                anchors.rightMargin: line.gapW
                maxWidth: product.nameOnly ? 0 : parent.width * 0.2
                visible: !product.nameOnly
                text: product.quantityText
            }

            PriceCell {
                id: price
                anchors.right: parent.right
                width: product.nameOnly ? 0 : Math.min(line.priceWidth, parent.width * 0.45)
                visible: !product.nameOnly
                text: product.priceText
                color: line.textColor
            }
        }
    }

    component ModifiersBlock: Column {
        id: block

        property var modifiers: []

        x: line.indent
        width: parent ? parent.width - line.indent : 0
        visible: modifiers.length > 0

        Gap {
            height: 10 * Ui.Scale.h
        }

        Item {
            width: parent.width
            height: title.implicitHeight

            Text {
                id: title
                width: Math.min(implicitWidth, parent.width * 0.6)
                text: Texts.revision >= 0 ? Texts.text(line.lines.modifiersTitleKey) : ""
                textFormat: Text.PlainText
                font: Design.fonts[line.lines.modifiersTitleStyleKey]
                lineHeight: Design.lineHeights[line.lines.modifiersTitleStyleKey] ?? 1
                color: Design.colors[line.lines.modifiersTitleColorKey]
                elide: Text.ElideRight
            }

            WidgetAppDivider {
                anchors.left: title.right
                anchors.leftMargin: 30 * Ui.Scale.h
                anchors.right: parent.right
                anchors.bottom: parent.bottom
                color: Design.colors[line.lines.modifiersDividerColorKey]
                thickness: line.lines.modifiersDividerThickness
            }
        }

        Gap {
            height: 15 * Ui.Scale.h
        }

        Column {
            width: parent.width
            spacing: 12 * Ui.Scale.h

            Repeater {
                model: block.modifiers

                Item {
                    id: modifier

                    required property var modelData

                    width: parent.width
                    implicitHeight: Math.max(modifierName.implicitHeight,
                                             modifierQuantity.implicitHeight,
                                             modifierPrice.implicitHeight)

                    Text {
                        id: modifierName
                        anchors.left: parent.left
                        anchors.right: modifier.modelData.hasPrice ? modifierQuantity.left
                                                                   : parent.right
                        anchors.rightMargin: modifier.modelData.hasPrice ? line.gapW : 0
                        text: modifier.modelData.name
                        textFormat: Text.PlainText
                        font: line.textFont
                        lineHeight: line.textLineHeight
                        color: line.textColor
                        wrapMode: Text.WrapAtWordBoundaryOrAnywhere
                        maximumLineCount: 3
                        elide: Text.ElideRight
                    }

                    Quantity {
                        id: modifierQuantity
                        anchors.right: modifierPrice.left
                        anchors.rightMargin: line.gapW
                        maxWidth: modifier.modelData.hasPrice ? parent.width * 0.2 : 0
                        visible: modifier.modelData.hasPrice
                        text: modifier.modelData.quantityText
                    }

                    PriceCell {
                        id: modifierPrice
                        anchors.right: parent.right
                        width: modifier.modelData.hasPrice
                               ? Math.min(line.priceWidth, line.width * 0.45) : 0
                        visible: modifier.modelData.hasPrice
                        text: modifier.modelData.priceText
                        color: Design.colors[modifier.modelData.priceColorKey]
                    }
                }
            }
        }
    }

    ProductRow {
        name: line.name
        quantityText: line.quantityText
        priceText: line.priceText
        nameOnly: line.twoProducts
    }

    ModifiersBlock {
        modifiers: line.modifiers
    }

    Loader {
        x: line.indent
        width: line.width - line.indent
        active: line.twoProducts
        visible: active

        sourceComponent: Column {
            Gap { height: 20 * Ui.Scale.h }
            WidgetAppDivider { width: parent.width; emphasised: true }
            Gap { height: 20 * Ui.Scale.h }

            ProductRow {
                name: line.part(0, "name")
                quantityText: line.part(0, "quantityText")
                priceText: line.part(0, "priceText")
            }

            ModifiersBlock {
                modifiers: line.part(0, "modifiers")
            }

            Gap { height: 20 * Ui.Scale.h }
            WidgetAppDivider { width: parent.width; emphasised: true }
            Gap { height: 20 * Ui.Scale.h }

            ProductRow {
                name: line.part(1, "name")
                quantityText: line.part(1, "quantityText")
                priceText: line.part(1, "priceText")
            }

            ModifiersBlock {
                modifiers: line.part(1, "modifiers")
            }
        }
    }

    Gap {
        height: line.isLast ? 0 : (line.hasModifiers ? 17 : 12) * Ui.Scale.h
    }

    WidgetAppDivider {
        width: line.width
        visible: line.dividerAfter
        emphasised: true
    }
}
