import GuestScreen.Controls
import GuestScreen.Order
import GuestScreen.Controls as Ui
import QtQuick

// The bottom of the order pane: amount, discount, points spent and the total to pay.
Column {
    id: summary
    objectName: "orderSummary"

    required property OrderSummaryModel model

    readonly property color labelColor: Design.colors[model.labelColorKey]
    readonly property font labelFont: Design.fonts[model.labelStyleKey]
    readonly property real labelLineHeight: Design.lineHeights[model.labelStyleKey]
    readonly property color dividerColor: Design.colors[model.dividerColorKey]

    // A label on the left, a figure on the right; a long figure wraps, a long label elides.
    component SummaryRow: Item {
        id: row

        property string labelKey
        property string labelStyleKey
        property color labelColor
        default property alias figure: figureSlot.data
        // The figure may take up to this share of the row before it wraps.
        readonly property real figureMaxWidth: width * 0.6

        width: parent ? parent.width : 0
        implicitHeight: Math.max(20 * Ui.Scale.h, label.implicitHeight, figureSlot.height)

        Text {
            id: label
            anchors.left: parent.left
            anchors.right: figureSlot.left
            anchors.rightMargin: 10 * Ui.Scale.w
            anchors.verticalCenter: parent.verticalCenter
            text: Texts.revision >= 0 ? Texts.caps(row.labelKey) : ""
            textFormat: Text.PlainText
            font: Design.fonts[row.labelStyleKey]
            lineHeightMode: Text.FixedHeight
            lineHeight: Design.lineHeights[row.labelStyleKey]
            color: row.labelColor
            wrapMode: Text.Wrap
            maximumLineCount: 2
            elide: Text.ElideRight
        }

        Item {
            id: figureSlot
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            width: childrenRect.width
            height: childrenRect.height
        }
    }

    component Gap: Item {
        width: 1
    }

    component SummaryDivider: WidgetAppDivider {
        width: parent ? parent.width : 0
    }

    // The first blocks keep clear of the edge by 5 w.
    Column {
        width: parent.width - 5 * Ui.Scale.w

        SummaryRow {
            id: amountRow
            labelKey: "orderSummaryName"
            labelStyleKey: summary.model.labelStyleKey
            labelColor: summary.labelColor

            WidgetOrderPrice {
                text: summary.model.amountText
                tail: summary.model.currencyText
                color: Design.colors[summary.model.amountColorKey]
                tailColor: summary.labelColor
                font: summary.labelFont
                lineHeight: summary.labelLineHeight
                maxWidth: amountRow.figureMaxWidth
                width: implicitWidth
            }
        }

        Gap { height: 9 * Ui.Scale.h }
        SummaryDivider { color: summary.dividerColor }
        Gap { height: 9 * Ui.Scale.h }

        SummaryRow {
            id: discountRow
            labelKey: "orderSummaryDiscount"
            labelStyleKey: summary.model.labelStyleKey
            labelColor: summary.labelColor

            Row {
                WidgetAnimatedCounter {
                    objectName: "summaryDiscount"
                    maxWidth: discountRow.figureMaxWidth - discountCurrency.implicitWidth
                    styleKey: summary.model.labelStyleKey
                    value: summary.model.discountValue
                    decimals: summary.model.discountDecimals
                    prefix: summary.model.discountPrefix
                    exactText: summary.model.discountText
                    color: Design.colors[summary.model.discountColorKey]
                }

                Text {
                    id: discountCurrency
                    text: summary.model.currencyText
                    textFormat: Text.PlainText
                    font: summary.labelFont
                    lineHeightMode: Text.FixedHeight
                    lineHeight: summary.labelLineHeight
                    color: Design.colors[summary.model.discountCurrencyColorKey]
                }
            }
        }

        Gap { height: 10 * Ui.Scale.h }
        SummaryDivider { color: summary.dividerColor }
        Gap { height: 10 * Ui.Scale.h }

        SummaryRow {
            id: pointsRow
            labelKey: "orderSummaryPoints"
            labelStyleKey: summary.model.labelStyleKey
            labelColor: summary.labelColor

            FigureText {
                objectName: "summaryPoints"
                maxWidth: pointsRow.figureMaxWidth
                text: summary.model.pointsText
                font: summary.labelFont
                lineHeightMode: Text.FixedHeight
                lineHeight: summary.labelLineHeight
                color: Design.colors[summary.model.pointsColorKey]
            }
        }
    }

    Gap { height: 9 * Ui.Scale.h }
    SummaryDivider { color: summary.dividerColor }
    Gap { height: 9 * Ui.Scale.h }

    SummaryRow {
        id: totalRow
        // An amount that may be out of date is never shown as the one to pay.
        opacity: LiveLink.stale ? 0.3 : 1
        labelKey: "orderSummaryTotal"
        labelStyleKey: summary.model.totalLabelStyleKey
        labelColor: summary.labelColor

        Item {
            width: total.width
            height: total.height

            WidgetAnimatedCounter {
                id: total
                objectName: "summaryTotal"
                shrinkToFit: true
                maxWidth: totalRow.figureMaxWidth
                styleKey: summary.model.totalStyleKey
                value: summary.model.totalValue
                decimals: summary.model.totalDecimals
                suffix: summary.model.currencyText
                exactText: summary.model.totalText
                color: Design.colors[summary.model.totalColorKey]
            }

            // What the last change within the order added or took away, for a moment,
            // beside the total; it takes no room from the row.
            Text {
                id: totalChange
                objectName: "summaryTotalChange"
                anchors.right: total.left
                anchors.rightMargin: 12 * Ui.Scale.w
                anchors.verticalCenter: total.verticalCenter
                text: summary.model.totalChangeText
                textFormat: Text.PlainText
                font: summary.labelFont
                lineHeightMode: Text.FixedHeight
                lineHeight: summary.labelLineHeight
                color: summary.labelColor
                opacity: 0
                visible: opacity > 0

                function start() {
                    fade.replay(summary.model.totalChangedAt)
                }

                Connections {
                    target: summary.model
                    function onTotalChangedAtChanged() { totalChange.start() }
                }

                MarkFade {
                    id: fade
                    target: totalChange
                    property: "opacity"
                }
            }
        }
    }
}
