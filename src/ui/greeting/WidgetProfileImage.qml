import GuestScreen.Controls
import GuestScreen.Greeting
import QtQuick

// The client's round photo, scaled to cover the circle; while there is none or it cannot
// load, the brand's avatar picture, or our own drawn one.
Item {
    id: profile
    objectName: "widgetProfileImage"

    required property GreetingViewModel model

    readonly property bool showsPhoto: photo.status === CoverPicture.Ready
    readonly property string placeholderUrl: Assets.profilePlaceholderUrl

    CoverPicture {
        id: photo
        objectName: "profilePhoto"
        anchors.fill: parent
        ellipse: true
        source: profile.model.profileImageUrl
        visible: profile.showsPhoto
        onStatusChanged: {
            if (status === CoverPicture.Error)
                profile.model.reportProfileImageFailed();
        }
    }

    Rectangle {
        objectName: "profilePlaceholder"
        anchors.fill: parent
        visible: !profile.showsPhoto
        radius: width / 2
        color: profile.placeholderUrl !== "" ? Design.colors.basic_1 : Design.colors.general

        CoverPicture {
            id: brandPlaceholder
            anchors.fill: parent
            ellipse: true
            source: profile.placeholderUrl
        }

        // Head and shoulders, cut by the circle.
        Canvas {
            id: silhouette
            anchors.fill: parent
            visible: brandPlaceholder.status !== CoverPicture.Ready
            readonly property color tint: Design.colors.basic_1
            onTintChanged: requestPaint()
            onWidthChanged: requestPaint()
            onHeightChanged: requestPaint()
            onPaint: {
                const ctx = getContext("2d");
                const w = width, h = height;
                ctx.reset();
                ctx.beginPath();
                ctx.ellipse(0, 0, w, h);
                ctx.closePath();
                ctx.clip();
                ctx.fillStyle = tint;
                ctx.beginPath();
                ctx.arc(w / 2, h * 0.39, Math.min(w, h) * 0.19, 0, Math.PI * 2);
                ctx.fill();
                ctx.beginPath();
                ctx.ellipse(w * 0.2, h * 0.66, w * 0.6, h * 0.6);
                ctx.fill();
            }
        }
    }
}
