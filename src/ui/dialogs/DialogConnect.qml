pragma ComponentBehavior: Bound

import GuestScreen.Controls
import GuestScreen.Dialogs
import GuestScreen.Controls as Ui
import QtQuick

// Pairing by connect code: title, message, the code field (a scanner that types like a
// keyboard and ends with Enter works as typing and pressing the button), the wrong-code
// line and the button. The model (ConnectState) runs the road from the code to the pairing.
Item {
    id: connect

    property var model: null

    readonly property real padding: 30 * Ui.Scale.f
    readonly property real contentWidth: Math.max(350 * Ui.Scale.f - 2 * padding, title.implicitWidth, message.implicitWidth)

    implicitWidth: contentWidth + 2 * padding
    implicitHeight: column.implicitHeight + 2 * padding

    function takeFocus() {
        field.input.forceActiveFocus();
    }

    function submit() {
        if (!connect.model || !connect.model.canSubmit)
            return;
        field.input.focus = false;
        connect.model.onButtonTap();
    }

    Column {
        id: column
        x: connect.padding
        y: connect.padding
        width: connect.contentWidth

        Text {
            id: title
            objectName: "connectTitle"
            width: parent.width
            leftPadding: 32 * Ui.Scale.w
            rightPadding: 32 * Ui.Scale.w
            topPadding: Math.max(0, 31 * Ui.Scale.h - fontMetrics.ascent)
            height: Math.max(70 * Ui.Scale.h, implicitHeight)
            text: Texts.revision, Texts.caps("dialogConnectTitle")
            font: Design.fonts.medium
            lineHeightMode: Text.FixedHeight
            lineHeight: Design.lineHeights.medium
            color: DialogsStyle.text
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            maximumLineCount: 8
            elide: Text.ElideRight
            textFormat: Text.PlainText

            FontMetrics {
                id: fontMetrics
                font: title.font
            }
        }

        Item {
            width: 1
            height: 10 * Ui.Scale.h
        }

        Text {
            id: message
            objectName: "connectMessage"
            width: parent.width
            height: Math.max(40 * Ui.Scale.h, implicitHeight)
            text: Texts.revision, Texts.text("dialogConnectMessage")
            font: Design.fonts.small_2
            color: DialogsStyle.text
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
            wrapMode: Text.Wrap
            textFormat: Text.PlainText
        }

        Item {
            width: 1
            height: 25 * Ui.Scale.h
        }

        WidgetAppField {
            id: field
            objectName: "connectField"
            width: parent.width
            hint: Texts.revision, Texts.text("dialogConnectFieldHint")
            contentPadding: 20 * Ui.Scale.f
            error: connect.model !== null && connect.model.isCodeError
            Component.onCompleted: input.forceActiveFocus()
            onEdited: text => {
                if (connect.model)
                    connect.model.setCode(text);
            }
            input.inputMethodHints: Qt.ImhNoAutoUppercase | Qt.ImhNoPredictiveText

            Connections {
                target: field.input

                function onAccepted() {
                    connect.submit();
                }
            }

            // Back to the field after a wrong code, so the next scan or key lands in it.
            Connections {
                target: connect.model

                function onCodeErrorChanged() {
                    if (connect.model.isCodeError)
                        field.input.forceActiveFocus();
                }
            }
        }

        Text {
            objectName: "connectCodeError"
            visible: connect.model !== null && connect.model.isCodeError
            width: parent.width
            topPadding: 6 * Ui.Scale.h
            text: Texts.revision, Texts.text("dialogConnectErrorCode")
            font: Design.fonts.small_2
            color: DialogsStyle.errorLabel
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            textFormat: Text.PlainText
        }

        Item {
            width: 1
            height: 40 * Ui.Scale.h
        }

        WidgetAppButton {
            objectName: "connectButton"
            width: parent.width
            height: 50 * Ui.Scale.h
            enabled: connect.model !== null && connect.model.canSubmit
            title: Texts.revision, Texts.caps("dialogConnectButton")
            onTapped: connect.submit()
        }
    }
}
