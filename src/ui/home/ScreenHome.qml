import GuestScreen.Controls
import GuestScreen.Greeting
import GuestScreen.Home
import GuestScreen.Order
import GuestScreen.Promo
import GuestScreen.Controls as Ui
import QtQuick

// The home screen: the idle slides, or the order layout with the guest greeting on the left
// and the order on the right, the payment card over both while the guest pays.
Item {
    id: home

    readonly property color backgroundColor: Design.grounds.page
    // The left panel sets the greeting cards apart from the page.
    readonly property color panelColor: Design.grounds.panel

    HomeViewModel {
        id: vm
        viewSize: Qt.size(home.width, home.height)
        isWideScreen: Ui.Scale.isWideScreen
    }

    // The link's first start-up runs already; its outcome shows once the screen is built.
    Component.onCompleted: vm.start()

    // What the first screen does not show is made a moment after it was drawn, and kept:
    // made when first needed, a view would cost the frame that shows it.
    property bool settled: false
    Timer {
        interval: 1000
        running: !home.settled
        onTriggered: home.settled = true
    }

    WidgetAppScaffold {
        id: scaffold
        objectName: "HomeScreen_ScaffoldKey"
        anchors.fill: parent
        backgroundColor: home.backgroundColor

        Loader {
            anchors.fill: parent
            active: visible || home.settled
            visible: vm.picture === "idle"
            sourceComponent: WidgetIdle {
                objectName: "homeIdle"
                model: vm // qmllint disable unqualified
            }
        }

        Item {
            id: orderLayout
            objectName: "homeOrderLayout"
            anchors.fill: parent
            visible: vm.picture === "order"

            Rectangle {
                id: leftPanel
                objectName: "homeLeftPanel"
                width: Ui.Scale.isWideScreen ? Math.round(orderLayout.width * 540 / 1024) : Math.round(orderLayout.width / 2)
                height: parent.height
                color: home.panelColor

                Column {
                    id: guestBlock
                    x: 20 * Ui.Scale.w
                    y: 20 * Ui.Scale.h
                    width: leftPanel.width - 40 * Ui.Scale.w

                    // Both stay made (the client card from a moment after the start): a
                    // recognised client replaces the invitation in the frame the context
                    // arrives in.
                    Loader {
                        width: guestBlock.width
                        active: visible || home.settled
                        visible: vm.hasClient
                        sourceComponent: WidgetClient {}
                    }

                    WidgetAnonym {
                        width: guestBlock.width
                        visible: !vm.hasClient
                    }
                }

                Loader {
                    active: vm.hasPromoBar
                    x: 0
                    y: guestBlock.y + guestBlock.height + 20 * Ui.Scale.h
                    width: leftPanel.width
                    height: Math.max(0, leftPanel.height - y - 20 * Ui.Scale.h)
                    sourceComponent: WidgetPromoBar {
                        objectName: "homePromoBar"
                        groundColor: leftPanel.color // qmllint disable unqualified
                    }
                }
            }

            Item {
                id: rightPanel
                objectName: "homeRightPanel"
                anchors.left: leftPanel.right
                anchors.right: parent.right
                height: parent.height

                WidgetOrder {
                    anchors.fill: parent
                    showServiceButtons: vm.serviceMode
                }
            }

            // Made while the guest pays, not at every start.
            Loader {
                anchors.fill: parent
                active: vm.paymentCardShown
                sourceComponent: DialogPayment {}
            }
        }
    }

    // The idle screen names itself and shows no data; the order screen shows its link.
    DebugOverlay {
        dataSource: () => vm.picture === "idle" ? DebugTools.payload("WidgetIdle") : vm.debugPayload()
    }

    // Watches the window's presses, so taps still reach the controls below (a handler on
    // an item above them took their single taps).
    DoubleTapWatcher {
        onDoubleTapped: vm.onDoubleTap()
    }
}
