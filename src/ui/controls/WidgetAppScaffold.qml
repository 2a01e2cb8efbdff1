import GuestScreen.Controls
import QtQuick

// The page frame of the home and idle screens. A desktop window has no system bars, so
// the bar style is only worked out, for the platforms that have them.
Rectangle {
    id: scaffold
    objectName: "widgetAppScaffold"

    default property alias body: page.data
    property alias backgroundColor: scaffold.color
    property color statusBarColor: color
    property bool systemBars: false

    // WCAG relative luminance; a light bar gets dark icons.
    readonly property bool statusBarIsLight: {
        const channel = c => c <= 0.03928 ? c / 12.92 : Math.pow((c + 0.055) / 1.055, 2.4)
        const l = 0.2126 * channel(statusBarColor.r) + 0.7152 * channel(statusBarColor.g)
                + 0.0722 * channel(statusBarColor.b)
        return (l + 0.05) * (l + 0.05) > 0.0525
    }
    readonly property color navigationBarColor: ControlsStyle.navigationBar

    color: Design.colors.plain_1

    Item {
        id: page
        anchors.fill: parent
    }
}
