pragma ComponentBehavior: Bound

import GuestScreen.Controls
import GuestScreen.Controls as Ui
import QtQuick

// Centred one-line entry with a label line above and an underline below.
Item {
    id: field
    objectName: "widgetAppField"

    property string hint
    property string label
    property alias text: input.text
    property bool labelShown: false
    property bool error: false
    property real dividerMargin: 0
    property real contentPadding: 0
    property font textFont: Design.fonts.medium
    property color textColor: ControlsStyle.fieldText
    property font hintFont: textFont
    property color hintColor: ControlsStyle.fieldHint
    property color underlineColor: Design.colors.basic_2
    readonly property alias input: input

    readonly property string labelStyleKey: ControlsStyle.fieldLabelStyleKey
    readonly property bool labelVisible: labelShown && label !== ""

    signal edited(string text)

    implicitWidth: 200 * Ui.Scale.w
    implicitHeight: column.implicitHeight

    Column {
        id: column
        width: parent.width

        Item {
            width: 1
            height: field.labelVisible ? 0 : 4
        }

        Text {
            objectName: "fieldLabel"
            width: parent.width
            horizontalAlignment: Text.AlignRight
            text: field.label
            font: Design.fonts[field.labelStyleKey]
            lineHeightMode: Text.FixedHeight
            lineHeight: Design.lineHeights[field.labelStyleKey]
            color: field.error ? Design.colors.error
                 : ControlsStyle.fieldLabel
            opacity: field.labelVisible ? 1 : 0

            Behavior on opacity {
                NumberAnimation {
                    duration: 400
                }
            }
        }

        Item {
            width: parent.width
            height: input.implicitHeight + 2 * field.contentPadding

            TextInput {
                id: input
                objectName: "fieldInput"
                anchors.fill: parent
                anchors.margins: field.contentPadding
                horizontalAlignment: TextInput.AlignHCenter
                verticalAlignment: TextInput.AlignVCenter
                font: field.textFont
                color: field.textColor
                selectByMouse: true
                clip: true
                onTextEdited: field.edited(text)
                cursorDelegate: Rectangle {
                    width: 2
                    color: field.textColor
                }
            }

            Text {
                objectName: "fieldHint"
                anchors.fill: input
                visible: input.text === ""
                text: Design.upperCase ? field.hint.toUpperCase() : field.hint
                font: field.hintFont
                color: field.hintColor
                horizontalAlignment: Text.AlignHCenter
                verticalAlignment: Text.AlignVCenter
                elide: Text.ElideRight
            }
        }

        WidgetAppDivider {
            objectName: "fieldUnderline"
            width: parent.width
            margin: field.dividerMargin
            thickness: 1
            color: field.error ? Design.colors.error
                 : input.activeFocus ? ControlsStyle.fieldFocusedUnderline
                 : field.underlineColor
        }
    }
}
