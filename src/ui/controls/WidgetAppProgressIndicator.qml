import GuestScreen.Controls
import GuestScreen.Controls as Ui
import QtQuick

// The brand's progress picture when one is packaged, else a turning 2 × 2 grid of marks.
Item {
    id: indicator
    objectName: "widgetAppProgressIndicator"

    // What the effective design asks for: "grid", "raster", "vector" or "none" (a named
    // picture that is not packaged draws nothing).
    property string kind: Assets.preloaderKind
    property string preloaderUrl: Assets.preloaderUrl
    readonly property real mark: 12 * Ui.Scale.f
    readonly property real gap: 6 * Ui.Scale.f

    readonly property bool showsGrid: kind === "grid"
                                      || (kind === "raster" && raster.status === Image.Error)
    readonly property Item picture: kind === "vector" ? vector : kind === "raster" ? raster : null

    implicitWidth: picture ? picture.implicitWidth : 2 * mark + gap
    implicitHeight: picture ? picture.implicitHeight : 2 * mark + gap

    Image {
        id: raster
        objectName: "brandPreloader"
        anchors.fill: parent
        visible: indicator.kind === "raster" && status === Image.Ready
        source: indicator.kind === "raster" ? indicator.preloaderUrl : ""
        fillMode: Image.PreserveAspectFit
    }

    // Drawn by us rather than by Image so that it stays sharp at any size.
    TintedSvg {
        id: vector
        objectName: "brandPreloaderVector"
        anchors.fill: parent
        visible: indicator.kind === "vector"
        source: visible ? indicator.preloaderUrl : ""
    }

    component ProgressMark: Rectangle {
        width: 12 * Ui.Scale.f
        height: width
        radius: ControlsStyle.progressMarksRound ? width / 2 : 0
        color: ControlsStyle.progressMark
        antialiasing: true
    }

    Grid {
        id: grid
        objectName: "progressGrid"
        anchors.centerIn: parent
        // A raster that fails to decode falls back to the grid; a broken vector shows nothing.
        visible: indicator.showsGrid
        columns: 2
        spacing: indicator.gap

        ProgressMark {}
        ProgressMark {}
        ProgressMark {}
        ProgressMark {}

        // Only while drawn: an endless animation under a hidden overlay would keep the
        // scene rendering every frame. Not an Animator: it asks for the next frame as soon
        // as one is drawn, thousands a second without vsync; the animation timer ticks at
        // 60 Hz.
        RotationAnimation on rotation {
            running: indicator.showsGrid && indicator.visible
            from: 0
            to: 360
            duration: 1000
            loops: Animation.Infinite
        }
    }
}
