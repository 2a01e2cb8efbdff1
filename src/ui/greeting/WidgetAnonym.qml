pragma ComponentBehavior: Bound

import GuestScreen.Controls
import GuestScreen.Greeting
import GuestScreen.Controls as Ui
import QtQuick
import QtQuick.Layouts

// The invitation for guests without a loyalty card: the loyalty texts and a QR code to join.
Rectangle {
    id: card
    objectName: "widgetAnonym"

    readonly property real innerHeight: height - 40 * Ui.Scale.h

    implicitHeight: greeting.anonymousVisible ? 208 * Ui.Scale.h : 0
    height: implicitHeight
    radius: 10
    color: Design.colors[greeting.cardColorKey]
    clip: true

    GreetingViewModel {
        id: greeting
        preset: Design.preset
        dark: Design.isDark
        upperCase: Design.upperCase
    }

    RowLayout {
        anchors.fill: parent
        anchors.leftMargin: 20 * Ui.Scale.w
        anchors.rightMargin: 20 * Ui.Scale.w
        anchors.topMargin: 20 * Ui.Scale.h
        anchors.bottomMargin: 20 * Ui.Scale.h
        spacing: 20 * Ui.Scale.w
        visible: greeting.anonymousVisible

        Item {
            Layout.fillWidth: true
            Layout.fillHeight: true
            Layout.preferredWidth: 0

            Column {
                width: parent.width
                anchors.verticalCenter: parent.verticalCenter
                spacing: 20 * Ui.Scale.h

                Text {
                    id: greetingText
                    width: parent.width
                    visible: text !== ""
                    text: greeting.anonymousGreeting
                    font: Design.fonts[greeting.messageStyleKey]
                    lineHeightMode: Text.FixedHeight
                    lineHeight: Design.lineHeights[greeting.messageStyleKey]
                    color: Design.colors[greeting.messageColorKey] || Design.colors.basic_3
                    horizontalAlignment: Text.AlignHCenter
                    wrapMode: Text.Wrap
                    maximumLineCount: 3
                    elide: Text.ElideRight
                    textFormat: Text.PlainText
                }

                // The loyalty text, its numbers in the brand colour, at its designed size
                // when it fits the card, else shrunk until it does (Qt fits it against the
                // real layout).
                FitText {
                    id: loyaltyText
                    objectName: "anonymLoyaltyText"

                    readonly property real room: card.innerHeight - (greetingText.visible ? greetingText.height + 20 * Ui.Scale.h : 0)
                    readonly property font designed: Design.fonts[greeting.spanStyleKey]

                    width: parent.width
                    height: Math.max(0, Math.min(natural.contentHeight, room))
                    visible: text !== ""
                    text: greeting.loyaltyMarkup
                    textFormat: Text.StyledText
                    color: Design.colors[greeting.messageColorKey] || Design.colors.basic_3
                    font: designed
                    fit: Text.Fit
                    minimumPixelSize: Math.max(8, Math.round(designed.pixelSize / 3))
                    lineHeightMode: Text.ProportionalHeight
                    lineHeight: natural.lineHeight
                    wrapMode: Text.Wrap
                    horizontalAlignment: Text.AlignHCenter
                    verticalAlignment: Text.AlignVCenter
                    elide: Text.ElideRight

                    // The same text unfitted: the height it asks for at its designed size.
                    Text {
                        id: natural
                        visible: false
                        width: loyaltyText.width
                        text: loyaltyText.text
                        textFormat: Text.StyledText
                        font: loyaltyText.designed
                        lineHeightMode: Text.ProportionalHeight
                        lineHeight: (Design.lineHeights[greeting.spanStyleKey] || designedMetrics.height) / Math.max(1, designedMetrics.height)
                        wrapMode: Text.Wrap
                    }

                    FontMetrics {
                        id: designedMetrics
                        font: loyaltyText.designed
                    }
                }
            }
        }

        // Black marks on white with their quiet zone: large enough for a phone camera.
        Rectangle {
            visible: greeting.showQr
            // 168 f where the card has the room, never under 140 f.
            Layout.preferredWidth: Math.min(168 * Ui.Scale.f, card.innerHeight, Math.max(140 * Ui.Scale.f, (card.width - 40 * Ui.Scale.w) * 0.45))
            Layout.preferredHeight: Layout.preferredWidth
            Layout.minimumWidth: Layout.preferredWidth
            Layout.alignment: Qt.AlignVCenter
            color: "white"

            WidgetBarcode {
                objectName: "anonymQrCode"
                anchors.fill: parent
                text: greeting.qrData
                type: greeting.qrType
            }
        }
    }
}
