import GuestScreen.Debug
import QtQuick

// The design overlay's settings: the frame's link (every change fetches it) and the switch.
Column {
    objectName: "widgetDebugFigma"
    spacing: 10

    DebugField {
        objectName: "figmaUrlField"
        width: parent.width
        label: "Ссылка на макет Figma (весь экран с рамкой)"
        text: Figma.url
        onEdited: text => Figma.setUrl(text)
    }

    DebugSwitch {
        objectName: "figmaEnabledSwitch"
        width: parent.width
        text: "Накладывать макет"
        checked: Figma.enabled
        onToggled: value => Figma.enabled = value
    }
}
