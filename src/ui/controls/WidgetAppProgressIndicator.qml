import GuestScreen.Ui
import QtQuick

// The brand's progress picture when one is packaged, else a turning 2 × 2 grid of marks.
Item {
    id: indicator
    objectName: "widgetAppProgressIndicator"

    property string preloaderUrl: Assets.preloaderUrl
    property bool preloaderPackaged: preloaderUrl !== ""
                                     && Assets.exists(preloaderUrl.replace(/^qrc:\/*/, ""))

    // "grid", "raster", "vector" or "none" (a named picture that is not packaged).
    readonly property string kind: {
        const url = preloaderUrl.toLowerCase()
        const raster = url.endsWith(".png") || url.endsWith(".jpg")
        if (url === "" || !(raster || url.endsWith(".svg")))
            return "grid"
        if (!preloaderPackaged)
            return "none"
        return raster ? "raster" : "vector"
    }
    // Image.Ready and Image.Error: Qt 6.4's compiled bindings spin forever looking these
    // enums up, so they are written as numbers.
    readonly property int imageReady: 1
    readonly property int imageError: 3
    readonly property real mark: 12 * Scale.f
    readonly property real gap: 6 * Scale.f

    readonly property bool showsPicture: kind === "raster" || kind === "vector"
    readonly property bool showsGrid: kind === "grid"
                                      || (kind === "raster" && brand.status === imageError)

    implicitWidth: showsPicture ? brand.implicitWidth : 2 * mark + gap
    implicitHeight: showsPicture ? brand.implicitHeight : 2 * mark + gap

    Image {
        id: brand
        objectName: "brandPreloader"
        anchors.fill: parent
        visible: indicator.showsPicture && status === indicator.imageReady
        source: indicator.showsPicture ? indicator.preloaderUrl : ""
        fillMode: Image.PreserveAspectFit
        asynchronous: false
    }

    Grid {
        id: grid
        objectName: "progressGrid"
        anchors.centerIn: parent
        // A raster that fails to decode falls back to the grid; a broken vector shows nothing.
        visible: indicator.showsGrid
        columns: 2
        spacing: indicator.gap

        Repeater {
            model: 4

            Rectangle {
                width: indicator.mark
                height: indicator.mark
                radius: Design.isModern ? 0 : width / 2
                color: Design.isModern ? Design.colors.secondary : Design.colors.general
                antialiasing: true
            }
        }

        RotationAnimator on rotation {
            running: indicator.showsGrid
            from: 0
            to: 360
            duration: 1000
            loops: Animation.Infinite
        }
    }
}
