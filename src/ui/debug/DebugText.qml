import QtQuick

// The debug views' text: Roboto, white unless said otherwise.
Text {
    color: "white"
    font.family: "Roboto"
    font.pixelSize: 14
    wrapMode: Text.Wrap
}
