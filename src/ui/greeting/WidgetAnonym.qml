pragma ComponentBehavior: Bound

import GuestScreen.Ui
import QtQuick
// Again after QtQuick: the tools resolve Scale by the last import, the engine by the first.
import GuestScreen.Ui
import QtQuick.Layouts

// The invitation for guests without a loyalty card: the loyalty texts and a QR code to join.
Rectangle {
    id: card
    objectName: "widgetAnonym"

    readonly property real innerHeight: height - 40 * Scale.h

    implicitHeight: greeting.anonymousVisible ? 208 * Scale.h : 0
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
        anchors.leftMargin: 20 * Scale.w
        anchors.rightMargin: 20 * Scale.w
        anchors.topMargin: 20 * Scale.h
        anchors.bottomMargin: 20 * Scale.h
        spacing: 20 * Scale.w
        visible: greeting.anonymousVisible

        ColumnLayout {
            Layout.fillWidth: true
            Layout.preferredWidth: 0
            Layout.maximumHeight: card.innerHeight
            Layout.alignment: Qt.AlignVCenter
            spacing: 20 * Scale.h

            Text {
                id: greetingText
                Layout.fillWidth: true
                visible: text !== ""
                text: greeting.anonymousGreeting
                font: Design.fonts[greeting.messageStyleKey]
                lineHeight: Design.lineHeights[greeting.messageStyleKey]
                color: Design.colors[greeting.messageColorKey] || Design.colors.basic_3
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                maximumLineCount: 3
                elide: Text.ElideRight
                textFormat: Text.PlainText
            }

            // The loyalty text in runs: its numbers stand out in the brand colour.
            Flow {
                id: spans

                readonly property real runsWidth: {
                    let sum = 0;
                    for (let i = 0; i < runs.count; ++i) {
                        const run = runs.itemAt(i);
                        if (run)
                            sum += run.implicitWidth;
                    }
                    return sum;
                }

                Layout.alignment: Qt.AlignHCenter
                Layout.preferredWidth: Math.min(runsWidth, parent.width)
                Layout.maximumHeight: card.innerHeight - (greetingText.visible ? greetingText.height + 20 * Scale.h : 0)
                clip: true
                visible: runs.count > 0

                Repeater {
                    id: runs
                    model: greeting.loyaltySpans

                    delegate: Text {
                        required property var modelData

                        width: Math.min(implicitWidth, spans.parent.width)
                        text: modelData.text
                        font: Design.fonts[greeting.spanStyleKey]
                        lineHeight: Design.lineHeights[greeting.spanStyleKey]
                        color: Design.colors[modelData.colorKey] || Design.colors.basic_3
                        wrapMode: Text.Wrap
                        horizontalAlignment: Text.AlignHCenter
                        textFormat: Text.PlainText
                    }
                }
            }
        }

        // Black marks on white with their quiet zone: large enough for a phone camera.
        Rectangle {
            visible: greeting.showQr
            Layout.preferredWidth: Math.min(168 * Scale.f, card.innerHeight)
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
