import GuestScreen.Controls
import GuestScreen.Order
import GuestScreen.Controls as Ui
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
    // "added" marks the whole line, "changed" its figures; the mark fades out from its age.
    required property string markKind
    required property double markedAt

    required property OrderLinesModel lines
    // Every price cell of the list is as wide as the widest price, 70 w at least.
    readonly property real priceWidth: Math.max(70 * Ui.Scale.w,
                                                Math.ceil(line.lines.priceColumnWidth) + 2)

    // 1 when just marked, 0 once faded; a row made or reused later starts where the mark is.
    property real markLevel: 0

    function startMark() {
        markFade.replay(line.markKind === "" ? 0 : line.markedAt)
    }

    onMarkedAtChanged: startMark()
    Component.onCompleted: startMark()
    ListView.onReused: {
        // A row that faded out when its line was removed comes back whole.
        line.opacity = 1
        startMark()
    }

    MarkFade {
        id: markFade
        target: line
        property: "markLevel"
    }

    // The inline components read the lines model and singletons only; what they draw
    // comes in through their properties.
    component Gap: Item {
        width: 1
    }

    component ItemText: Text {
        property OrderLinesModel lines
        textFormat: Text.PlainText
        font: Design.fonts[lines ? lines.nameStyleKey : ""]
        lineHeightMode: Text.FixedHeight
        lineHeight: Design.lineHeights[lines ? lines.nameStyleKey : ""]
        color: Design.colors[lines ? lines.textColorKey : ""]
        wrapMode: Text.WrapAtWordBoundaryOrAnywhere
        elide: Text.ElideRight
    }

    component Quantity: FigureText {
        property OrderLinesModel lines
        font: Design.fonts[lines ? lines.figureStyleKey : ""]
        lineHeightMode: Text.FixedHeight
        lineHeight: Design.lineHeights[lines ? lines.figureStyleKey : ""]
        color: Design.colors[lines ? lines.textColorKey : ""]
    }

    component PriceCell: WidgetOrderPrice {
        property OrderLinesModel lines
        objectName: "orderPrice"
        tail: lines ? lines.currencyText : ""
        tailColor: Design.colors[lines ? lines.textColorKey : ""]
        font: Design.fonts[lines ? lines.figureStyleKey : ""]
        lineHeight: Design.lineHeights[lines ? lines.figureStyleKey : ""]
    }

    component ProductRow: Column {
        id: product

        property OrderLinesModel lines
        property real priceWidth
        property bool first
        property string name
        property string quantityText
        property string priceText
        property bool nameOnly: false
        // Where the quantity and price begin: a changed line's mark covers them.
        readonly property real figuresX: nameOnly ? 0 : Math.min(quantity.x, price.x)

        Gap {
            height: product.first ? 0 : 12 * Ui.Scale.h
        }

        Item {
            width: product.width
            implicitHeight: Math.max(productName.implicitHeight, quantity.implicitHeight,
                                     price.implicitHeight)

            ItemText {
                id: productName
                objectName: "orderLineName"
                anchors.left: parent.left
                anchors.right: product.nameOnly ? parent.right : quantity.left
                anchors.rightMargin: product.nameOnly ? 0 : 10 * Ui.Scale.w
                lines: product.lines
                text: product.name
                maximumLineCount: 4
            }

            Quantity {
                id: quantity
                anchors.right: price.left
                anchors.rightMargin: 10 * Ui.Scale.w
                maxWidth: product.nameOnly ? 0 : product.width * 0.2
                visible: !product.nameOnly
                lines: product.lines
                text: product.quantityText
            }

            PriceCell {
                id: price
                anchors.right: parent.right
                width: product.nameOnly ? 0 : Math.min(product.priceWidth, product.width * 0.45)
                visible: !product.nameOnly
                lines: product.lines
                text: product.priceText
                color: Design.colors[product.lines ? product.lines.textColorKey : ""]
            }
        }
    }

    component ModifierRow: Item {
        id: modifier

        property OrderLinesModel lines
        property real priceWidth
        // Complete from the start: the bindings below read every field before it is set.
        property var entry: ({name: "", hasPrice: false, quantityText: "", priceText: "",
                              priceColorKey: ""})

        implicitHeight: Math.max(modifierName.implicitHeight, modifierQuantity.implicitHeight,
                                 modifierPrice.implicitHeight)

        ItemText {
            id: modifierName
            anchors.left: parent.left
            anchors.right: modifier.entry.hasPrice ? modifierQuantity.left : parent.right
            anchors.rightMargin: modifier.entry.hasPrice ? 10 * Ui.Scale.w : 0
            lines: modifier.lines
            text: modifier.entry.name
            maximumLineCount: 3
        }

        Quantity {
            id: modifierQuantity
            anchors.right: modifierPrice.left
            anchors.rightMargin: 10 * Ui.Scale.w
            maxWidth: modifier.entry.hasPrice ? modifier.width * 0.2 : 0
            visible: modifier.entry.hasPrice
            lines: modifier.lines
            text: modifier.entry.quantityText
        }

        PriceCell {
            id: modifierPrice
            anchors.right: parent.right
            width: modifier.entry.hasPrice ? Math.min(modifier.priceWidth,
                                                          modifier.width * 0.45) : 0
            visible: modifier.entry.hasPrice
            lines: modifier.lines
            text: modifier.entry.priceText
            color: Design.colors[modifier.entry.priceColorKey]
        }
    }

    component ModifiersBlock: Column {
        id: block

        property OrderLinesModel lines
        property real priceWidth
        property var modifiers: []

        visible: modifiers.length > 0

        Gap {
            height: 10 * Ui.Scale.h
        }

        Item {
            width: block.width
            height: title.implicitHeight

            Text {
                id: title
                width: Math.min(implicitWidth, block.width * 0.6)
                text: Texts.revision >= 0 && block.lines ? Texts.text(block.lines.modifiersTitleKey)
                                                         : ""
                textFormat: Text.PlainText
                font: Design.fonts[block.lines ? block.lines.modifiersTitleStyleKey : ""]
                lineHeightMode: Text.FixedHeight
                lineHeight: Design.lineHeights[block.lines ? block.lines.modifiersTitleStyleKey
                                                           : ""]
                color: Design.colors[block.lines ? block.lines.modifiersTitleColorKey : ""]
                elide: Text.ElideRight
            }

            WidgetAppDivider {
                anchors.left: title.right
                anchors.leftMargin: 30 * Ui.Scale.h
                anchors.right: parent.right
                anchors.bottom: parent.bottom
                color: Design.colors[block.lines ? block.lines.modifiersDividerColorKey : ""]
                thickness: block.lines ? block.lines.modifiersDividerThickness : 0
            }
        }

        Gap {
            height: 15 * Ui.Scale.h
        }

        Column {
            id: rows
            width: block.width
            spacing: 12 * Ui.Scale.h

            Repeater {
                model: block.modifiers

                // Bound as they are made: set afterwards, each text would be laid out first
                // without its style.
                ModifierRow {
                    required property var modelData
                    entry: modelData
                    lines: block.lines // qmllint disable unqualified
                    priceWidth: block.priceWidth // qmllint disable unqualified
                    width: rows.width // qmllint disable unqualified
                }
            }
        }
    }

    // The two halves of a two-product line, indented under its name.
    component Halves: Column {
        id: halves

        property OrderLinesModel lines
        property real priceWidth
        property bool first
        property var products: []

        // A field of one half; empty while the row is being replaced.
        function part(index: int, key: string): var {
            const product = halves.products[index]
            return product ? product[key] : (key === "modifiers" ? [] : "")
        }

        Gap { height: 20 * Ui.Scale.h }
        WidgetAppDivider { width: halves.width; emphasised: true }
        Gap { height: 20 * Ui.Scale.h }

        ProductRow {
            width: halves.width
            lines: halves.lines
            priceWidth: halves.priceWidth
            first: halves.first
            name: halves.part(0, "name")
            quantityText: halves.part(0, "quantityText")
            priceText: halves.part(0, "priceText")
        }

        ModifiersBlock {
            x: 20 * Ui.Scale.w
            width: halves.width - x
            lines: halves.lines
            priceWidth: halves.priceWidth
            modifiers: halves.part(0, "modifiers")
        }

        Gap { height: 20 * Ui.Scale.h }
        WidgetAppDivider { width: halves.width; emphasised: true }
        Gap { height: 20 * Ui.Scale.h }

        ProductRow {
            width: halves.width
            lines: halves.lines
            priceWidth: halves.priceWidth
            first: halves.first
            name: halves.part(1, "name")
            quantityText: halves.part(1, "quantityText")
            priceText: halves.part(1, "priceText")
        }

        ModifiersBlock {
            x: 20 * Ui.Scale.w
            width: halves.width - x
            lines: halves.lines
            priceWidth: halves.priceWidth
            modifiers: halves.part(1, "modifiers")
        }
    }

    // The mark's fill behind the line: takes no room in the column.
    Item {
        width: line.width
        height: 0
        z: -1

        Rectangle {
            objectName: "orderLineMark"
            x: line.markKind === "added" ? -8 * Ui.Scale.w : mainRow.figuresX - 8 * Ui.Scale.w
            width: line.width - x + 8 * Ui.Scale.w
            y: line.isFirst ? 0 : 6 * Ui.Scale.h
            height: line.markKind === "added" ? line.height - y : mainRow.height + 6 * Ui.Scale.h
            radius: 6 * Ui.Scale.w
            color: line.lines ? line.lines.markFill : "transparent"
            opacity: line.markLevel
            visible: line.markLevel > 0
        }
    }

    ProductRow {
        id: mainRow
        width: line.width
        lines: line.lines
        priceWidth: line.priceWidth
        first: line.isFirst
        name: line.name
        quantityText: line.quantityText
        priceText: line.priceText
        nameOnly: line.twoProducts
    }

    // Most lines have no modifiers and one dish: the blocks for more are made only for the
    // lines that show them, bound to the line as they are made.
    Loader {
        x: 20 * Ui.Scale.w
        width: line.width - x
        active: line.modifiers.length > 0
        sourceComponent: ModifiersBlock {
            lines: line.lines // qmllint disable unqualified
            priceWidth: line.priceWidth // qmllint disable unqualified
            modifiers: line.modifiers // qmllint disable unqualified
        }
    }

    Loader {
        x: 20 * Ui.Scale.w
        width: line.width - x
        active: line.twoProducts
        sourceComponent: Halves {
            lines: line.lines // qmllint disable unqualified
            priceWidth: line.priceWidth // qmllint disable unqualified
            first: line.isFirst // qmllint disable unqualified
            products: line.products // qmllint disable unqualified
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
