pragma ComponentBehavior: Bound

import GuestScreen.Controls
import GuestScreen.Dialogs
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
    // The content as loaded; its optional `accept()` and `takeFocus()` are looked up by name.
    readonly property var loaded: body.item

    // The back action closes a cancelable dialog with no result; others stay.
    focus: true
    Keys.onEscapePressed: if (dialog.isCancelable)
        Navigation.popRoute(dialog.routeId)
    Keys.onBackPressed: if (dialog.isCancelable)
        Navigation.popRoute(dialog.routeId)

    // A content with an input of its own takes the keys whenever the dialog gets them.
    onActiveFocusChanged: if (activeFocus && loaded && typeof loaded.takeFocus === "function")
        loaded.takeFocus()

    // Enter presses the main button of a content that has one (an alert's).
    Keys.onReturnPressed: dialog.accept()
    Keys.onEnterPressed: dialog.accept()

    function accept() {
        if (loaded && typeof loaded.accept === "function")
            loaded.accept();
    }

    function onCancelTap() {
        if (dialog.isCancelable)
            Navigation.popRoute(dialog.routeId, true);
    }

    Rectangle {
        objectName: "WidgetGeneralDialog_background"
        anchors.fill: parent
        color: DialogsStyle.scrim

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
        color: DialogsStyle.card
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
            color: DialogsStyle.closeIcon
            onTapped: dialog.onCancelTap()
        }
    }

    DebugOverlay {
    }
}
