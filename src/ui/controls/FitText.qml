import QtQuick

// A text that shrinks its font to fit its box (`fit`: Text.Fit, Text.HorizontalFit,
// Text.VerticalFit or Text.FixedSize). It fits only once it has a width: before its layout
// has run it would try every size down to its minimum, each a font engine to load.
Text {
    property int fit: Text.HorizontalFit

    fontSizeMode: width > 0 ? fit : Text.FixedSize
}
