import QtQuick

// A one-line figure, right-aligned, as wide as its text up to `maxWidth`; past that it
// breaks onto more lines rather than run over its neighbours.
Text {
    id: figure

    property real maxWidth: Infinity
    // Measured apart from the layout: a wrapping text's own implicit width follows its width.
    readonly property real naturalWidth: Math.ceil(metrics.advanceWidth) + 1

    width: Math.min(naturalWidth, maxWidth)
    textFormat: Text.PlainText
    horizontalAlignment: Text.AlignRight
    wrapMode: Text.WrapAnywhere

    TextMetrics {
        id: metrics
        font: figure.font
        text: figure.text
    }
}
