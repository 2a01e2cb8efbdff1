import GuestScreen.Ui
import QtQuick

// The client's round photo; the brand's placeholder, or our own drawn one, while there is
// no photo or it failed to load. Drawn on a canvas: the circle needs no shader.
Item {
    id: profile
    objectName: "widgetProfileImage"

    required property GreetingViewModel model

    // The brand's avatar picture, only when the design names one.
    readonly property string placeholderAsset: {
        const options = Design.options;
        if (!options.avatar_placeholder_female && !options.avatar_placeholder_male && !options.avatar_placeholder_neutral)
            return "";
        const neutral = String(options.avatar_placeholder_neutral || "");
        const path = neutral === "" ? "assets/images/profile_male.svg" : "assets/images/" + neutral.substring(neutral.lastIndexOf("/") + 1);
        return Assets.exists(path) ? "qrc:/" + path : "";
    }
    readonly property bool showsPhoto: String(model.profileImageUrl) !== "" && photo.status === Image.Ready
    readonly property color placeholderBackground: placeholderAsset !== "" ? Design.colors.basic_1 : Design.colors.general
    readonly property color silhouetteColor: Design.colors.basic_1

    Image {
        id: photo
        visible: false
        source: profile.model.profileImageUrl
        asynchronous: true
        sourceSize.width: Math.ceil(profile.width * 2)
        sourceSize.height: Math.ceil(profile.height * 2)
        onStatusChanged: {
            if (status === Image.Error)
                reportFailure.start();
            canvas.requestPaint();
        }
    }

    // Reported after the image's own signal has run: the report changes its source.
    Timer {
        id: reportFailure
        interval: 0
        onTriggered: profile.model.reportProfileImageFailed()
    }

    Image {
        id: placeholder
        visible: false
        source: profile.placeholderAsset
        sourceSize.width: Math.ceil(profile.width * 2)
        sourceSize.height: Math.ceil(profile.height * 2)
        onStatusChanged: canvas.requestPaint()
    }

    onShowsPhotoChanged: canvas.requestPaint()
    onPlaceholderBackgroundChanged: canvas.requestPaint()
    onSilhouetteColorChanged: canvas.requestPaint()

    Canvas {
        id: canvas
        anchors.fill: parent
        onWidthChanged: requestPaint()
        onHeightChanged: requestPaint()

        // Scales the picture to cover the whole box, cutting the overflow evenly.
        function drawCover(ctx, image, width, height) {
            const sw = image.implicitWidth, sh = image.implicitHeight;
            if (sw <= 0 || sh <= 0)
                return;
            const scale = Math.max(width / sw, height / sh);
            const cw = width / scale, ch = height / scale;
            ctx.drawImage(image, (sw - cw) / 2, (sh - ch) / 2, cw, ch, 0, 0, width, height);
        }

        onPaint: {
            const ctx = getContext("2d");
            const w = width, h = height;
            ctx.reset();
            ctx.beginPath();
            ctx.ellipse(0, 0, w, h);
            ctx.closePath();
            ctx.clip();
            if (profile.showsPhoto) {
                drawCover(ctx, photo, w, h);
                return;
            }
            ctx.fillStyle = profile.placeholderBackground;
            ctx.fillRect(0, 0, w, h);
            if (placeholder.status === Image.Ready) {
                drawCover(ctx, placeholder, w, h);
                return;
            }
            // Head and shoulders.
            ctx.fillStyle = profile.silhouetteColor;
            ctx.beginPath();
            ctx.arc(w / 2, h * 0.39, Math.min(w, h) * 0.19, 0, Math.PI * 2);
            ctx.fill();
            ctx.beginPath();
            ctx.ellipse(w * 0.2, h * 0.66, w * 0.6, h * 0.6);
            ctx.fill();
        }
    }
}
