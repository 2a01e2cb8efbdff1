import GuestScreen.Controls
import QtQuick

// The shimmering block shown while a picture loads: a light band sweeps across it.
// A moving gradient, not a shader, so every renderer draws it.
Rectangle {
    id: shimmer

    readonly property color baseColor: Qt.rgba(Design.colors.basic_2.r, Design.colors.basic_2.g, Design.colors.basic_2.b, 77 / 255)
    readonly property color highlightColor: Qt.rgba(Design.colors.basic_2.r, Design.colors.basic_2.g, Design.colors.basic_2.b, 153 / 255)
    // The band lies over the base: this alpha brings its middle to the highlight exactly.
    readonly property real bandAlpha: (highlightColor.a - baseColor.a) / (1 - baseColor.a)
    readonly property color bandEdge: Qt.rgba(baseColor.r, baseColor.g, baseColor.b, 0)

    color: baseColor
    clip: true

    Rectangle {
        id: band
        width: Math.max(shimmer.width * 0.6, 1)
        height: shimmer.height
        gradient: Gradient {
            orientation: Gradient.Horizontal
            GradientStop {
                position: 0
                color: shimmer.bandEdge
            }
            GradientStop {
                position: 0.5
                color: Qt.rgba(shimmer.baseColor.r, shimmer.baseColor.g, shimmer.baseColor.b, shimmer.bandAlpha)
            }
            GradientStop {
                position: 1
                color: shimmer.bandEdge
            }
        }

        NumberAnimation on x {
            from: -band.width
            to: shimmer.width
            duration: 1400
            loops: Animation.Infinite
            running: shimmer.visible
        }
    }
}
