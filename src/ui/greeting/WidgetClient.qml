import GuestScreen.Ui
import QtQuick
// Again after QtQuick: the tools resolve Scale by the last import, the engine by the first.
import GuestScreen.Ui
import QtQuick.Layouts

// The loyalty client's card: photo, greeting and name, points, the loyalty message.
Rectangle {
    id: card
    objectName: "widgetClient"

    readonly property color textColor: Design.colors[greeting.textColorKey] || Design.colors.basic_3
    readonly property color dividerColor: Design.isClassic ? Design.colors.secondary : Design.colors.basic_2

    implicitHeight: greeting.hasClient ? (greeting.tall ? 208 : 100) * Scale.h : 0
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
        anchors.leftMargin: 20 * Scale.w
        anchors.rightMargin: 20 * Scale.w
        anchors.topMargin: 20 * Scale.h
        anchors.bottomMargin: 20 * Scale.h
        spacing: 0
        visible: greeting.hasClient

        RowLayout {
            Layout.fillWidth: true
            spacing: 0

            WidgetProfileImage {
                Layout.preferredWidth: 50 * Scale.f
                Layout.preferredHeight: 50 * Scale.f
                Layout.alignment: Qt.AlignVCenter
                model: greeting
            }

            ColumnLayout {
                Layout.fillWidth: true
                Layout.leftMargin: 12 * Scale.w
                Layout.alignment: Qt.AlignVCenter
                spacing: 6 * Scale.h

                Text {
                    Layout.fillWidth: true
                    Layout.topMargin: 3 * Scale.h
                    text: Texts.revision, Texts.text(greeting.greetingTextKey)
                    font: Design.fonts.small
                    lineHeight: Design.lineHeights.small
                    color: card.textColor
                    elide: Text.ElideRight
                    maximumLineCount: 1
                    textFormat: Text.PlainText
                }

                Text {
                    Layout.fillWidth: true
                    text: greeting.clientName
                    font: Design.fonts.name
                    lineHeight: Design.lineHeights.name
                    color: card.textColor
                    elide: Text.ElideRight
                    maximumLineCount: 1
                    textFormat: Text.PlainText
                }
            }

            Rectangle {
                visible: greeting.showPoints
                Layout.fillHeight: true
                Layout.leftMargin: 30 * Scale.w
                Layout.rightMargin: 30 * Scale.w
                Layout.preferredWidth: Design.dividerSize
                color: card.dividerColor
            }

            ColumnLayout {
                visible: greeting.showPoints
                Layout.minimumWidth: 100 * Scale.w
                Layout.maximumWidth: card.width / 3
                Layout.alignment: Qt.AlignVCenter
                spacing: 6 * Scale.h

                Text {
                    Layout.fillWidth: true
                    Layout.topMargin: 3 * Scale.h
                    text: Texts.revision, Texts.text(greeting.pointsTitleKey)
                    font: Design.fonts.small
                    lineHeight: Design.lineHeights.small
                    color: card.textColor
                    horizontalAlignment: Text.AlignHCenter
                    elide: Text.ElideRight
                    maximumLineCount: 1
                    textFormat: Text.PlainText
                }

                Text {
                    Layout.fillWidth: true
                    text: greeting.pointsText
                    font: Design.fonts.name
                    lineHeight: Design.lineHeights.name
                    color: card.textColor
                    horizontalAlignment: Text.AlignHCenter
                    elide: Text.ElideRight
                    maximumLineCount: 1
                    textFormat: Text.PlainText
                }
            }
        }

        Rectangle {
            visible: greeting.hasMessage
            Layout.fillWidth: true
            Layout.topMargin: 20 * Scale.h
            Layout.preferredHeight: Design.dividerSize
            color: card.dividerColor
        }

        Text {
            visible: greeting.hasMessage
            Layout.fillWidth: true
            Layout.fillHeight: true
            Layout.topMargin: 20 * Scale.h
            text: greeting.messageTextKey !== "" ? (Texts.revision, Texts.caps(greeting.messageTextKey)) : greeting.message
            font: Design.fonts[greeting.messageStyleKey]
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
