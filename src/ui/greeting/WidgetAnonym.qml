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

                // The loyalty text in runs: its numbers stand out in the brand colour. A narrow
                // card scales the runs down until the longest word fits.
                Item {
                    id: spansBox

                    readonly property real room: card.innerHeight - (greetingText.visible ? greetingText.height + 20 * Ui.Scale.h : 0)
                    // Scale of the runs: the longest word fits the width, and the lines, as
                    // many as the runs wrap into at that scale, fit the height.
                    readonly property real fit: {
                        if (width <= 0)
                            return 1;
                        let longest = 0, total = 0;
                        for (const span of greeting.loyaltySpans) {
                            total += spanMetrics.advanceWidth(span.text);
                            for (const word of String(span.text).split(/\s+/))
                                longest = Math.max(longest, spanMetrics.advanceWidth(word));
                        }
                        const lineHeight = Design.lineHeights[greeting.spanStyleKey] || spanMetrics.height;
                        let scale = Math.min(1, width / Math.max(longest, 1));
                        while (scale > 0.5 && Math.ceil(total * scale / width) * lineHeight * scale > room)
                            scale -= 0.05;
                        return Math.max(0.5, scale);
                    }

                    width: parent.width
                    height: Math.min(spans.height * fit, room)
                    clip: true
                    visible: runs.count > 0

                    FontMetrics {
                        id: spanMetrics
                        font: Design.fonts[greeting.spanStyleKey]
                    }

                    Flow {
                        id: spans

                        readonly property real runsWidth: {
                            let sum = 0;
                            for (let i = 0; i < runs.count; ++i) {
                                const run = runs.itemAt(i);
                                if (run)
                                    sum += run.naturalWidth;
                            }
                            return sum;
                        }
                        readonly property real room: spansBox.width / spansBox.fit

                        width: Math.min(runsWidth, room)
                        x: (spansBox.width - width * spansBox.fit) / 2
                        scale: spansBox.fit
                        transformOrigin: Item.TopLeft

                        Repeater {
                            id: runs
                            model: greeting.loyaltySpans

                            delegate: Text {
                                id: run

                                required property var modelData
                                // Measured apart from the wrapping, whose width it sets.
                                readonly property real naturalWidth: Math.ceil(runMetrics.advanceWidth) + 1

                                width: Math.min(naturalWidth, spans.room)
                                text: modelData.text
                                font: Design.fonts[greeting.spanStyleKey]
                                lineHeightMode: Text.FixedHeight
                                lineHeight: Design.lineHeights[greeting.spanStyleKey]
                                color: Design.colors[modelData.colorKey] || Design.colors.basic_3
                                wrapMode: Text.Wrap
                                horizontalAlignment: Text.AlignHCenter
                                textFormat: Text.PlainText

                                TextMetrics {
                                    id: runMetrics
                                    font: run.font
                                    text: run.modelData.text
                                }
                            }
                        }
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
