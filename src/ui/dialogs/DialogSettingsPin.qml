pragma ComponentBehavior: Bound

import GuestScreen.Controls
import GuestScreen.Dialogs
import GuestScreen.Controls as Ui
import QtQuick

// The settings PIN: a hidden digit field under cells that show the typed digits as dots,
// underlines for typed, current and remaining places, the error or wait line and the
// button. The model (SettingsPinState) decides what is typed and whether it is right.
Item {
    id: pin

    property var model: null

    readonly property int digits: model ? model.digits : 4
    readonly property int typedCount: model ? model.typed.length : 0
    readonly property real padding: 30 * Ui.Scale.f
    readonly property real cell: 30 * Ui.Scale.f
    readonly property real gap: 10 * Ui.Scale.f
    readonly property real rowWidth: digits * cell + (digits - 1) * gap
    readonly property real contentWidth: Math.max(350 * Ui.Scale.f - 2 * padding, title.implicitWidth, rowWidth)

    implicitWidth: contentWidth + 2 * padding
    implicitHeight: column.implicitHeight + 2 * padding

    function takeFocus() {
        input.forceActiveFocus();
    }

    // Back from a hidden or suspended program the keys return to the field; a mere loss
    // and regain of the window's focus leaves them be.
    property int lastAppState: -1

    Connections {
        target: Application

        function onStateChanged() {
            const state = Application.state;
            if (pin.lastAppState === Qt.ApplicationInactive && state === Qt.ApplicationActive)
                return;
            if (state === Qt.ApplicationActive) {
                input.focus = false;
                refocus.start();
            }
            pin.lastAppState = state;
        }
    }

    Timer {
        id: refocus
        interval: 10
        onTriggered: input.forceActiveFocus()
    }

    // Where the keys go; it draws nothing.
    TextInput {
        id: input
        objectName: "code_input"
        y: 120 * Ui.Scale.f
        width: 150 * Ui.Scale.f
        opacity: 0
        focus: true
        inputMethodHints: Qt.ImhDigitsOnly
        selectByMouse: false
        cursorVisible: false
        Component.onCompleted: forceActiveFocus()
        onTextEdited: {
            if (!pin.model)
                return;
            const shown = pin.model.edit(text, cursorPosition);
            if (shown !== text) {
                text = shown;
                cursorPosition = shown.length;
            }
        }
        Keys.onReturnPressed: if (pin.model)
            pin.model.onButtonTap()
        Keys.onEnterPressed: if (pin.model)
            pin.model.onButtonTap()
    }

    Column {
        id: column
        x: pin.padding
        y: pin.padding
        width: pin.contentWidth

        Text {
            id: title
            objectName: "settingsPinTitle"
            width: parent.width
            leftPadding: 32 * Ui.Scale.f
            rightPadding: 32 * Ui.Scale.f
            text: Texts.revision, Texts.caps("settingsPinTitle")
            font: Design.fonts.title
            color: DialogsStyle.text
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            maximumLineCount: 8
            elide: Text.ElideRight
            textFormat: Text.PlainText
        }

        Item {
            width: 1
            height: 20 * Ui.Scale.f
        }

        // Tapping the digits gives the keys back to the hidden field.
        Column {
            objectName: "settingsPinCode"
            anchors.horizontalCenter: parent.horizontalCenter
            width: Math.max(pin.rowWidth, 150 * Ui.Scale.f)

            TapHandler {
                onTapped: {
                    input.focus = false;
                    refocus.start();
                }
            }

            Text {
                objectName: "settingsPinError"
                width: parent.width
                text: pin.model ? pin.model.errorText : ""
                font: Design.fonts.small_2
                color: DialogsStyle.errorLabel
                horizontalAlignment: Text.AlignRight
                wrapMode: Text.Wrap
                textFormat: Text.PlainText
            }

            Item {
                width: 1
                height: 10 * Ui.Scale.f
            }

            Row {
                anchors.horizontalCenter: parent.horizontalCenter
                spacing: pin.gap

                Repeater {
                    model: pin.digits

                    delegate: Item {
                        required property int index
                        width: pin.cell
                        height: 40 * Ui.Scale.f

                        // A typed digit shows as a dot: the PIN is not for the guest to read.
                        Rectangle {
                            objectName: "settingsPinDot"
                            anchors.centerIn: parent
                            width: 12 * Ui.Scale.f
                            height: width
                            radius: width / 2
                            color: ControlsStyle.fieldText
                            visible: parent.index < pin.typedCount
                        }
                    }
                }
            }

            Item {
                width: 1
                height: 20 * Ui.Scale.f
            }

            Row {
                anchors.horizontalCenter: parent.horizontalCenter
                spacing: pin.gap

                Repeater {
                    model: pin.digits

                    delegate: Rectangle {
                        required property int index
                        width: pin.cell
                        height: Math.max(1, Ui.Scale.f)
                        color: index < pin.typedCount ? ControlsStyle.fieldText : index === pin.typedCount ? ControlsStyle.fieldFocusedUnderline : ControlsStyle.divider
                    }
                }
            }
        }

        Item {
            width: 1
            height: 40 * Ui.Scale.f
        }

        WidgetAppButton {
            objectName: "settingsPinButton"
            width: parent.width
            height: 60 * Ui.Scale.f
            title: Texts.revision, Texts.caps("settingsPinAction")
            onTapped: if (pin.model)
                pin.model.onButtonTap()
        }
    }
}
