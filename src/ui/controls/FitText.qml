import GuestScreen.Controls
import QtQuick

// A text that shrinks its font to fit its box (`fit`: Text.Fit, Text.HorizontalFit,
// Text.VerticalFit or Text.FixedSize). It fits only once it has a width: before its layout
// has run it would try every size down to its minimum, each a font engine to load. A text
// too long for its lines at any size keeps its designed size and elides: fitting would lay
// the whole of it out at every size down to the minimum, to elide it there.
Text {
    property int fit: Text.HorizontalFit

    fontSizeMode: width > 0 && Texts.mayFit(text.length, maximumLineCount) ? fit : Text.FixedSize
}
