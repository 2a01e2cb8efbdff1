import GuestScreen.Controls
import QtQuick

// A one-line figure, right-aligned, as wide as its text up to `maxWidth`; past that it
// breaks onto more lines rather than run over its neighbours.
FitText {
    id: figure

    property real maxWidth: Infinity
    // Shrink the font to keep one line instead of breaking (down to half its size).
    property bool shrinkToFit: false
    // Measured apart from the layout: a wrapping text's own implicit width follows its width.
    readonly property real naturalWidth: Math.ceil(metrics.advanceWidth) + 1

    width: Math.min(naturalWidth, maxWidth)
    textFormat: Text.PlainText
    horizontalAlignment: Text.AlignRight
    wrapMode: shrinkToFit ? Text.NoWrap : Text.WrapAnywhere
    fit: shrinkToFit ? Text.HorizontalFit : Text.FixedSize
    minimumPixelSize: Math.max(1, Math.round(font.pixelSize / 2))
    maximumLineCount: 3
    elide: Text.ElideRight

    TextMetrics {
        id: metrics
        font: figure.font
        text: figure.text
    }
}
