import QtQuick

// A labelled text field: white 24-pixel text, an underline that turns red while typing. One
// line, or up to `maximumLines` lines that wrap.
Column {
    id: field

    property alias label: caption.text
    property string text
    property int maximumLines: 1
    property bool secret: false
    property bool numbersOnly: false
    readonly property bool typing: line.activeFocus || block.activeFocus

    signal edited(string text)

    function take(value: string) {
        if (value === field.text)
            return;
        field.text = value;
        field.edited(value);
    }

    spacing: 4

    DebugText {
        id: caption
        width: parent.width
        font.pixelSize: 14
    }

    TextInput {
        id: line
        objectName: field.objectName + "Input"
        visible: field.maximumLines === 1
        width: parent.width
        clip: true
        color: "white"
        font.family: "Roboto"
        font.pixelSize: 24
        font.weight: Font.Medium
        text: field.text
        echoMode: field.secret ? TextInput.Password : TextInput.Normal
        inputMethodHints: field.numbersOnly ? Qt.ImhFormattedNumbersOnly : Qt.ImhNoPredictiveText
        onTextEdited: field.take(text)
    }

    TextEdit {
        id: block
        objectName: field.objectName + "Input"
        visible: field.maximumLines > 1
        width: parent.width
        height: Math.min(contentHeight, font.pixelSize * 1.25 * field.maximumLines)
        clip: true
        color: "white"
        font.family: "Roboto"
        font.pixelSize: 24
        font.weight: Font.Medium
        wrapMode: TextEdit.WrapAnywhere
        text: field.text
        onTextChanged: if (activeFocus)
            field.take(text)
    }

    Rectangle {
        width: parent.width
        height: field.typing ? 2 : 1
        color: field.typing ? "#f44336" : "white"
    }
}
