pragma ComponentBehavior: Bound

import GuestScreen.Controls
import GuestScreen.Dialogs
import GuestScreen.Controls as Ui
import QtQuick

// The message card of the service dialogs: title, error label, message, debug detail, the
// main button (with its countdown while one runs) and an optional second button.
Item {
    id: alert

    // The AlertState: texts, countdown and the buttons' actions.
    property var model: null

    readonly property color textColor: DialogsStyle.text
    readonly property real padding: 30
    readonly property real maxContentWidth: Math.max(300 * Ui.Scale.f, (alert.Window.width > 0 ? alert.Window.width : 1024) * 0.7 - 2 * padding)
    // As narrow as the widest part allows, never wider than the screen leaves.
    readonly property real contentWidth: Math.min(maxContentWidth, Math.max(300 * Ui.Scale.f, title.implicitWidth, debug.visible ? debug.implicitWidth : 0, mainButton.implicitWidth))

    implicitWidth: contentWidth + 2 * padding
    implicitHeight: column.implicitHeight + 2 * padding

    readonly property bool isError: model !== null && model.isError

    // What Enter does: the main button.
    function accept() {
        if (alert.model)
            alert.model.onButtonTap();
    }

    // The error label with its 10 h gap towards the title.
    component ErrorLabel: Column {
        width: parent.width
        topPadding: DialogsStyle.errorAboveTitle ? 0 : 10 * Ui.Scale.h
        bottomPadding: DialogsStyle.errorAboveTitle ? 10 * Ui.Scale.h : 0

        Text {
            objectName: "alertErrorLabel"
            width: parent.width
            text: Texts.revision, Texts.text("alertError")
            font: Design.fonts.small_2
            color: DialogsStyle.errorLabel
            horizontalAlignment: DialogsStyle.errorAlignment
            wrapMode: Text.Wrap
            textFormat: Text.PlainText
        }
    }

    Column {
        id: column
        x: alert.padding
        y: alert.padding
        width: alert.contentWidth

        ErrorLabel {
            visible: alert.isError && DialogsStyle.errorAboveTitle
        }

        Text {
            id: title
            objectName: "alertTitle"
            width: parent.width
            leftPadding: 32
            rightPadding: 32
            text: alert.model ? Texts.capsText(alert.model.title) : ""
            font: Design.fonts.medium
            lineHeightMode: Text.FixedHeight
            lineHeight: Design.lineHeights.medium
            color: alert.textColor
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            maximumLineCount: 8
            elide: Text.ElideRight
            textFormat: Text.PlainText
        }

        ErrorLabel {
            visible: alert.isError && !DialogsStyle.errorAboveTitle
        }

        Item {
            visible: message.visible
            width: 1
            height: 10
        }

        Text {
            id: message
            visible: alert.model && alert.model.hasMessage
            anchors.horizontalCenter: parent.horizontalCenter
            width: Math.min(300 * Ui.Scale.f, parent.width)
            text: alert.model ? alert.model.message : ""
            font: Design.fonts.small_2
            color: alert.textColor
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            textFormat: Text.PlainText
        }

        Item {
            visible: debug.visible
            width: 1
            height: 10
        }

        Text {
            id: debug
            objectName: "alertDebugMessage"
            visible: alert.model && alert.model.debugMessage !== ""
            width: parent.width
            text: "DEBUG:\n" + (alert.model ? alert.model.debugMessage : "")
            font: Design.fonts.small
            color: "red"
            horizontalAlignment: Text.AlignLeft
            wrapMode: Text.Wrap
            maximumLineCount: 20
            elide: Text.ElideRight
            textFormat: Text.PlainText
        }

        Item {
            width: 1
            height: 30
        }

        WidgetAppButton {
            id: mainButton
            objectName: "alertMainButton"
            width: parent.width
            title: alert.model ? alert.model.buttonText : ""
            onTapped: if (alert.model)
                alert.model.onButtonTap()

            Rectangle {
                objectName: "alertCountdown"
                visible: countdown.text !== ""
                anchors.right: parent.right
                anchors.rightMargin: 12 * Ui.Scale.w
                anchors.verticalCenter: parent.verticalCenter
                width: countdown.implicitWidth + 16 * Ui.Scale.w
                height: countdown.implicitHeight + 8 * Ui.Scale.h
                radius: 20
                color: "transparent"
                border.width: 1
                border.color: Qt.rgba(mainButton.textColor.r, mainButton.textColor.g, mainButton.textColor.b, DialogsStyle.countdownBorderOpacity)

                Text {
                    id: countdown
                    anchors.centerIn: parent
                    text: alert.model ? alert.model.countdownText : ""
                    font: Design.fonts.small_2
                    color: mainButton.textColor
                    textFormat: Text.PlainText
                }
            }
        }

        Item {
            visible: alert.model && alert.model.hasSecondaryButton
            width: 1
            height: 10
        }

        WidgetAppButtonSecondary {
            objectName: "alertSecondaryButton"
            visible: DialogsStyle.secondaryOutlined && alert.model && alert.model.hasSecondaryButton
            width: parent.width
            height: 50 * Ui.Scale.h
            textColor: alert.textColor
            title: alert.model ? alert.model.secondaryButtonText : ""
            onTapped: if (alert.model)
                alert.model.onSecondaryButtonClicked()
        }

        WidgetAppButton {
            objectName: "alertSecondaryButton"
            visible: !DialogsStyle.secondaryOutlined && alert.model && alert.model.hasSecondaryButton
            width: parent.width
            title: alert.model ? alert.model.secondaryButtonText : ""
            onTapped: if (alert.model)
                alert.model.onSecondaryButtonClicked()
        }
    }
}
