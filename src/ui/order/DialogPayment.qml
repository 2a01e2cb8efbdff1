import GuestScreen.Controls
import GuestScreen.Order
import GuestScreen.Controls as Ui
import QtQuick

// The payment card over the order layout: asks the guest to pay, then thanks them and
// names the points credited. No buttons; it comes and goes with the context.
Item {
    id: dialog
    objectName: "dialogPayment"

    // Whether the context calls for the card; the home screen decides where it lies.
    readonly property bool shown: viewModel.shown
    readonly property PaymentViewModel model: viewModel

    anchors.fill: parent

    PaymentViewModel {
        id: viewModel
        preset: Design.preset
        dark: Design.isDark
    }

    readonly property color textColor: Design.colors[viewModel.textColorKey]
    readonly property font messageFont: Design.withWeight(Design.fonts[viewModel.messageStyleKey],
                                                          viewModel.messageWeight)
    readonly property real messageLineHeight: Design.lineHeights[viewModel.messageStyleKey]
    readonly property real padding: 30 * Ui.Scale.f
    // The card never runs off the screen, whatever the texts.
    readonly property real cardMaxWidth: Math.max(0, width - 2 * 20 * Ui.Scale.w)
    readonly property real contentMaxWidth: Math.max(0, cardMaxWidth - 2 * padding)

    Rectangle {
        objectName: "paymentScrim"
        anchors.fill: parent
        color: {
            const base = Design.colors[viewModel.scrimColorKey]
            return Qt.rgba(base.r, base.g, base.b, viewModel.scrimAlpha / 255)
        }
    }

    Rectangle {
        id: card
        objectName: "paymentCard"
        anchors.centerIn: parent
        width: Math.min(dialog.cardMaxWidth,
                        Math.max(350 * Ui.Scale.f, content.naturalWidth + 2 * dialog.padding))
        height: Math.min(dialog.height, content.height + 2 * dialog.padding)
        radius: 20
        clip: true
        color: Design.colors[viewModel.cardColorKey]

        Column {
            id: content
            x: dialog.padding
            y: dialog.padding
            width: card.width - 2 * dialog.padding
            // As wide as the widest text before any wrapping.
            readonly property real naturalWidth: Math.ceil(Math.max(titleMetrics.advanceWidth,
                                                                    messageMetrics.advanceWidth,
                                                                    points.implicitWidth)) + 1

            TextMetrics {
                id: titleMetrics
                font: title.font
                text: title.text
            }

            TextMetrics {
                id: messageMetrics
                font: message.font
                text: message.text
            }

            Text {
                id: title
                objectName: "paymentTitle"
                width: parent.width
                text: Texts.revision >= 0 ? Texts.caps(viewModel.titleTextKey) : ""
                textFormat: Text.PlainText
                font: Design.withWeight(Design.fonts[viewModel.titleStyleKey],
                                        viewModel.titleWeight)
                lineHeightMode: viewModel.titleKeepsDesignedLineHeight ? Text.FixedHeight
                                                                       : Text.ProportionalHeight
                lineHeight: viewModel.titleKeepsDesignedLineHeight
                            ? Design.lineHeights[viewModel.titleStyleKey] : 1
                color: dialog.textColor
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                maximumLineCount: 2
                elide: Text.ElideRight
            }

            Item {
                width: 1
                height: viewModel.titleGap * Ui.Scale.h
            }

            Item {
                objectName: "paymentMessageBlock"
                width: parent.width
                height: Math.max(70 * Ui.Scale.h, messageColumn.implicitHeight)

                Column {
                    id: messageColumn
                    anchors.centerIn: parent
                    width: parent.width

                    Text {
                        id: message
                        objectName: "paymentMessage"
                        width: parent.width
                        // While the order may be out of date the card asks for no amount.
                        text: Texts.revision < 0 ? ""
                              : LiveLink.stale && !viewModel.paid
                                ? Texts.text("orderUpdatingNotice")
                                : Formats.fill(Texts.text(viewModel.messageTextKey),
                                               viewModel.messageName)
                        textFormat: Text.PlainText
                        font: dialog.messageFont
                        lineHeightMode: Text.FixedHeight
                        lineHeight: dialog.messageLineHeight
                        color: dialog.textColor
                        horizontalAlignment: Text.AlignHCenter
                        wrapMode: Text.WrapAtWordBoundaryOrAnywhere
                        maximumLineCount: 3
                        elide: Text.ElideRight
                    }

                    Row {
                        id: points
                        objectName: "paymentPoints"
                        anchors.horizontalCenter: parent.horizontalCenter
                        visible: viewModel.showPoints

                        Text {
                            id: pointsFigure
                            anchors.baseline: pointsWord.baseline
                            text: viewModel.pointsFigureText
                            textFormat: Text.PlainText
                            font.family: dialog.messageFont.family
                            font.weight: dialog.messageFont.weight
                            font.pixelSize: dialog.messageFont.pixelSize * viewModel.pointsSizeFactor
                            lineHeight: 1.1
                            color: Design.colors[viewModel.pointsColorKey]
                        }

                        Text {
                            id: pointsWord
                            text: " " + viewModel.pointsWord
                            textFormat: Text.PlainText
                            font: dialog.messageFont
                            lineHeightMode: Text.FixedHeight
                            lineHeight: dialog.messageLineHeight
                            color: dialog.textColor
                        }
                    }
                }
            }

            Item {
                width: 1
                height: viewModel.iconGap * Ui.Scale.h
            }

            Item {
                width: parent.width
                height: 50 * Ui.Scale.f

                WidgetAppIcon {
                    objectName: "paymentDone"
                    anchors.centerIn: parent
                    visible: viewModel.paid
                    source: "assets/icons/promo_done.svg"
                    iconWidth: 50 * Ui.Scale.f
                    color: Design.colors[viewModel.iconColorKey]
                }

                WidgetAppProgressIndicator {
                    objectName: "paymentProgress"
                    anchors.centerIn: parent
                    visible: !viewModel.paid
                }
            }

            Item {
                width: 1
                height: 40 * Ui.Scale.h
            }
        }
    }
}
