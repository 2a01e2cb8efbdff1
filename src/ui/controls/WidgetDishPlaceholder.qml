import GuestScreen.Controls
import QtQuick

// Stands in for a missing dish picture: the brand's picture filling the box when the
// design names one, else our stub drawing at the given width.
Item {
    id: stub

    // The brand's picture from the packaged assets, "" when the design names none.
    readonly property string designedSource: Assets.dishPlaceholderUrl

    implicitWidth: 120
    implicitHeight: designedSource !== "" ? implicitWidth : picture.implicitHeight

    Image {
        id: picture
        objectName: "dishPlaceholderPicture"
        width: parent.width
        height: stub.designedSource !== "" ? parent.height : width * 90 / 120
        // Loaded only while shown: a dish with its picture keeps no stub decoded beside it.
        source: !stub.visible ? "" : stub.designedSource !== "" ? stub.designedSource : "qrc:/assets/images/dish_stub.svg"
        sourceSize.width: Math.ceil(width * 2)
        fillMode: stub.designedSource !== "" ? Image.PreserveAspectCrop : Image.PreserveAspectFit
        clip: true
        smooth: true
    }
}
