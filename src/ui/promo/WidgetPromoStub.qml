import QtQuick

// Stands in for a promotion's missing picture: the brand's placeholder or the preset's
// own picture, fitted like the picture it replaces.
Image {
    objectName: "promoStub"
    sourceSize.width: Math.ceil(width * Screen.devicePixelRatio)
    sourceSize.height: Math.ceil(height * Screen.devicePixelRatio)
    fillMode: Image.PreserveAspectCrop
    horizontalAlignment: Image.AlignHCenter
    verticalAlignment: Image.AlignBottom
    asynchronous: true
    smooth: true
}
