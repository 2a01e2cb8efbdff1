pragma ComponentBehavior: Bound

import GuestScreen.Controls
import GuestScreen.Controls as Ui
import QtQuick

// The frame of every service dialog: a rounded card over a dimmed barrier, scrolling when
// taller than the screen. A cancelable dialog closes with true from its close icon or
// from a tap beside the card.
FadeRoute {
    id: dialog

    property bool isCancelable: true
    // The card's content: a QML file with a `model` property.
    property url content
    property var model: null
    readonly property real reserve: 84 * Ui.Scale.h

    // The back action closes a cancelable dialog with no result; others stay.
    focus: true
    Keys.onEscapePressed: if (dialog.isCancelable)
        Navigation.popRoute(dialog.routeId)
    Keys.onBackPressed: if (dialog.isCancelable)
        Navigation.popRoute(dialog.routeId)

    function onCancelTap() {
        if (dialog.isCancelable)
            Navigation.popRoute(dialog.routeId, true);
    }

    Rectangle {
        objectName: "WidgetGeneralDialog_background"
        anchors.fill: parent
        color: {
            const c = Design.isClassic ? Design.colors.superdark : Design.isModern ? Design.colors.plain_1 : Design.colors.plain_2;
            return Qt.rgba(c.r, c.g, c.b, Design.isClassic ? 204 / 255 : 102 / 255);
        }

        // Takes every press so nothing below the dialog reacts.
        MouseArea {
            anchors.fill: parent
            acceptedButtons: Qt.AllButtons
            onClicked: dialog.onCancelTap()
            onWheel: wheel => wheel.accepted = true
        }
    }

    Rectangle {
        id: card
        objectName: "WidgetGeneralDialog_card"
        anchors.centerIn: parent
        width: Math.min(body.implicitWidth, dialog.width)
        height: Math.min(body.implicitHeight, dialog.height - dialog.reserve)
        radius: 20
        color: Design.isClassic || (Design.isModern && Design.isLight) ? Design.colors.basic_3 : Design.isModern ? Design.colors.basic_1 : Design.colors.plain_1
        clip: true

        // Presses on the card stay on the card.
        MouseArea {
            anchors.fill: parent
        }

        Flickable {
            anchors.fill: parent
            contentWidth: width
            contentHeight: body.implicitHeight
            boundsBehavior: Flickable.StopAtBounds
            interactive: contentHeight > height

            Loader {
                id: body
                width: card.width
                Component.onCompleted: setSource(dialog.content, {
                        "model": dialog.model
                    })
            }
        }

        WidgetAppIcon {
            objectName: "WidgetGeneralDialog_Close"
            visible: dialog.isCancelable
            anchors.top: parent.top
            anchors.right: parent.right
            anchors.topMargin: 20
            anchors.rightMargin: 20
            source: "assets/icons/close.32.svg"
            iconWidth: 32
            // Modern's dark card in the light theme needs the light ink.
            color: Design.isClassic ? Design.colors.basic_2 : Design.isModern && Design.isLight ? Design.colors.basic_1 : Design.colors.basic_3
            onTapped: dialog.onCancelTap()
        }
    }
}
