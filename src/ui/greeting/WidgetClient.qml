import GuestScreen.Controls
import GuestScreen.Greeting
import GuestScreen.Controls as Ui
import QtQuick
import QtQuick.Layouts

// The loyalty client's card: photo, greeting and name, points, the loyalty message.
Rectangle {
    id: card
    objectName: "widgetClient"

    readonly property color textColor: Design.colors[greeting.textColorKey] || Design.colors.basic_3

    implicitHeight: greeting.hasClient ? (greeting.tall ? 208 : 100) * Ui.Scale.h : 0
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

    ColumnLayout {
        anchors.fill: parent
        anchors.leftMargin: 20 * Ui.Scale.w
        anchors.rightMargin: 20 * Ui.Scale.w
        anchors.topMargin: 20 * Ui.Scale.h
        anchors.bottomMargin: 20 * Ui.Scale.h
        spacing: 0
        visible: greeting.hasClient

        RowLayout {
            id: head

            // When both do not fit, the name and the points share the room by their widths;
            // the points keep at least 100 w.
            readonly property real textRoom: width - 50 * Ui.Scale.f - 12 * Ui.Scale.w - (greeting.showPoints ? 60 * Ui.Scale.w + Design.dividerSize : 0)
            readonly property real pointsWanted: Math.max(100 * Ui.Scale.w, pointsTitle.implicitWidth, pointsValue.implicitWidth)
            readonly property real nameWanted: Math.max(greetingLine.implicitWidth, nameLine.implicitWidth)
            readonly property real pointsWidth: !greeting.showPoints ? 0 : pointsWanted + nameWanted <= textRoom ? pointsWanted : Math.max(100 * Ui.Scale.w, textRoom * pointsWanted / (pointsWanted + nameWanted))

            Layout.fillWidth: true
            spacing: 0

            WidgetProfileImage {
                Layout.preferredWidth: 50 * Ui.Scale.f
                Layout.preferredHeight: 50 * Ui.Scale.f
                Layout.alignment: Qt.AlignVCenter
                model: greeting
            }

            ColumnLayout {
                Layout.fillWidth: true
                Layout.preferredWidth: Math.max(0, head.textRoom - head.pointsWidth)
                Layout.leftMargin: 12 * Ui.Scale.w
                Layout.alignment: Qt.AlignVCenter
                spacing: 6 * Ui.Scale.h

                Text {
                    id: greetingLine
                    Layout.fillWidth: true
                    Layout.topMargin: 3 * Ui.Scale.h
                    text: Texts.revision, Texts.text(greeting.greetingTextKey)
                    font: Design.fonts.small
                    lineHeightMode: Text.FixedHeight
                    lineHeight: Design.lineHeights.small
                    color: card.textColor
                    elide: Text.ElideRight
                    maximumLineCount: 1
                    textFormat: Text.PlainText
                }

                // Narrow panels shrink the big name before they cut it.
                FitText {
                    id: nameLine
                    objectName: "clientName"
                    Layout.fillWidth: true
                    text: greeting.clientName
                    minimumPixelSize: Math.round(Design.fonts.name.pixelSize * 0.6)
                    font: Design.fonts.name
                    lineHeightMode: Text.FixedHeight
                    lineHeight: Design.lineHeights.name
                    color: card.textColor
                    elide: Text.ElideRight
                    maximumLineCount: 1
                    textFormat: Text.PlainText
                }
            }

            WidgetAppDivider {
                visible: greeting.showPoints
                vertical: true
                Layout.fillHeight: true
                Layout.leftMargin: 30 * Ui.Scale.w
                Layout.rightMargin: 30 * Ui.Scale.w
            }

            ColumnLayout {
                visible: greeting.showPoints
                Layout.preferredWidth: head.pointsWidth
                Layout.alignment: Qt.AlignVCenter
                spacing: 6 * Ui.Scale.h

                Text {
                    id: pointsTitle
                    Layout.fillWidth: true
                    Layout.topMargin: 3 * Ui.Scale.h
                    text: Texts.revision, Texts.text(greeting.pointsTitleKey)
                    font: Design.fonts.small
                    lineHeightMode: Text.FixedHeight
                    lineHeight: Design.lineHeights.small
                    color: card.textColor
                    horizontalAlignment: Text.AlignHCenter
                    elide: Text.ElideRight
                    maximumLineCount: 1
                    textFormat: Text.PlainText
                }

                FitText {
                    id: pointsValue
                    Layout.fillWidth: true
                    text: greeting.pointsText
                    minimumPixelSize: Math.round(Design.fonts.name.pixelSize * 0.6)
                    font: Design.fonts.name
                    lineHeightMode: Text.FixedHeight
                    lineHeight: Design.lineHeights.name
                    color: card.textColor
                    horizontalAlignment: Text.AlignHCenter
                    elide: Text.ElideRight
                    maximumLineCount: 1
                    textFormat: Text.PlainText
                }
            }
        }

        WidgetAppDivider {
            visible: greeting.hasMessage
            Layout.fillWidth: true
            Layout.topMargin: 20 * Ui.Scale.h
        }

        Text {
            visible: greeting.hasMessage
            Layout.fillWidth: true
            Layout.fillHeight: true
            Layout.topMargin: 20 * Ui.Scale.h
            text: greeting.messageTextKey !== "" ? (Texts.revision, Texts.caps(greeting.messageTextKey)) : greeting.message
            font: Design.fonts[greeting.messageStyleKey]
            lineHeightMode: Text.FixedHeight
            lineHeight: Design.lineHeights[greeting.messageStyleKey]
            color: Design.colors[greeting.messageColorKey] || Design.colors.basic_3
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
            wrapMode: Text.Wrap
            elide: Text.ElideRight
            textFormat: Text.PlainText
        }

        Item {
            visible: !greeting.hasMessage
            Layout.fillHeight: true
        }
    }
}
