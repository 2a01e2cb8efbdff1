import GuestScreen.Controls
import GuestScreen.Order
import QtQuick

// A figure that counts from its previous value to the new one; once there it shows the
// exact text, which a double cannot always carry (long amounts).
FigureText {
    id: counter

    property real value: 0
    property int decimals: 0
    property string prefix
    property string suffix
    property int duration: 2000
    // The settled figure without prefix and suffix; the counter's own text when empty.
    property string exactText
    property string styleKey: "basic"

    // Starts at the value without counting; later changes count from where it stands.
    property real shown: value

    Behavior on shown {
        // Out of sight the figure jumps: counting there would keep the scene rendering.
        enabled: counter.visible
        NumberAnimation {
            duration: counter.duration
            easing.type: Easing.OutCubic
        }
    }

    font: Design.fonts[styleKey]
    lineHeightMode: Text.FixedHeight
    lineHeight: Design.lineHeights[styleKey]
    text: counter.shown === counter.value && counter.exactText !== ""
          ? counter.prefix + counter.exactText + counter.suffix
          : Formats.counterText(counter.shown, counter.decimals, counter.prefix, counter.suffix)
}
