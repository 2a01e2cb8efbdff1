import GuestScreen.Controls
import GuestScreen.Controls as Ui
import QtQuick

// Every designed control in its variants, for people and render tests to look at.
Rectangle {
    id: gallery
    objectName: "controlsGallery"

    readonly property var iconNames: ["settings.32", "close.32", "bug_report", "check",
        "promo_done", "arrow_left", "arrow_right", "arrow_up", "arrow_down"]
    readonly property var iconTints: [Design.colors.general, Design.colors.secondary,
        Design.colors.success, Design.colors.error]
    readonly property var tintedIcons: {
        const cells = []
        for (let t = 0; t < iconTints.length; ++t) {
            for (let n = 0; n < iconNames.length; ++n)
                cells.push({ source: "assets/icons/" + iconNames[n] + ".svg", tint: iconTints[t] })
        }
        return cells
    }
    property int busyTaps: 0
    property int disabledTaps: 0
    property var rejectBusy: null

    // Ends the busy button's pending action with a failure.
    function failBusyAction() {
        const reject = rejectBusy
        rejectBusy = null
        if (reject)
            reject("failed")
    }

    color: Design.grounds.page

    Column {
        x: 32 * Ui.Scale.w
        y: 24 * Ui.Scale.h
        width: parent.width - 2 * x
        spacing: 22 * Ui.Scale.h

        Row {
            spacing: 16 * Ui.Scale.w

            WidgetAppButton {
                objectName: "galleryButtonEnabled"
                width: 170 * Ui.Scale.w
                title: Texts.text("dialogConnectButton")
            }
            WidgetAppButton {
                objectName: "galleryButtonDisabled"
                width: 170 * Ui.Scale.w
                enabled: false
                title: Texts.text("dialogConnectButton")
                onTapped: gallery.disabledTaps++
            }
            WidgetAppButton {
                objectName: "galleryButtonBusy"
                width: 170 * Ui.Scale.w
                title: Texts.text("alertRepeat")
                tapAction: () => {
                    gallery.busyTaps++
                    return new Promise((resolve, reject) => {
                        gallery.rejectBusy = reject
                    })
                }
            }
            WidgetAppButton {
                objectName: "galleryButtonEmpty"
                width: 80 * Ui.Scale.w
            }
            WidgetAppButtonSecondary {
                objectName: "galleryButtonSecondary"
                width: 170 * Ui.Scale.w
                title: Texts.text("buttonCancel")
            }
        }

        Row {
            spacing: 40 * Ui.Scale.w

            WidgetAppField {
                objectName: "galleryFieldEmpty"
                width: 220 * Ui.Scale.w
                hint: Texts.text("dialogConnectFieldHint")
                contentPadding: 12 * Ui.Scale.h
            }
            WidgetAppField {
                objectName: "galleryFieldFilled"
                width: 220 * Ui.Scale.w
                hint: Texts.text("dialogConnectFieldHint")
                text: "482913"
                contentPadding: 12 * Ui.Scale.h
            }
            WidgetAppField {
                objectName: "galleryFieldError"
                width: 220 * Ui.Scale.w
                hint: Texts.text("dialogConnectFieldHint")
                label: Texts.text("dialogConnectErrorCode")
                text: "0000"
                labelShown: true
                error: true
                contentPadding: 12 * Ui.Scale.h
            }
        }

        Row {
            height: 60 * Ui.Scale.h
            spacing: 40 * Ui.Scale.w

            Column {
                anchors.verticalCenter: parent.verticalCenter
                width: 300 * Ui.Scale.w
                spacing: 20 * Ui.Scale.h

                WidgetAppDivider {
                    objectName: "galleryDivider"
                    width: parent.width
                }
                WidgetAppDivider {
                    objectName: "galleryDividerEmphasised"
                    width: parent.width
                    emphasised: true
                }
            }
            WidgetAppDivider {
                objectName: "galleryDividerVertical"
                height: parent.height
                vertical: true
                margin: 10 * Ui.Scale.w
            }
            WidgetAppDivider {
                objectName: "galleryDividerCustom"
                anchors.verticalCenter: parent.verticalCenter
                width: 200 * Ui.Scale.w
                thickness: 4 * Ui.Scale.h
                color: Design.colors.general
            }
        }

        Column {
            objectName: "galleryIcons"
            spacing: 8 * Ui.Scale.h

            Row {
                spacing: 16 * Ui.Scale.w

                Repeater {
                    model: gallery.iconNames

                    WidgetAppIcon {
                        required property string modelData
                        objectName: "galleryIcon_" + modelData
                        source: "assets/icons/" + modelData + ".svg"
                        iconWidth: 32 * Ui.Scale.f
                    }
                }
            }
            Grid {
                columns: gallery.iconNames.length
                rowSpacing: 8 * Ui.Scale.h
                columnSpacing: 16 * Ui.Scale.w

                Repeater {
                    model: gallery.tintedIcons

                    WidgetAppIcon {
                        required property var modelData
                        source: modelData.source
                        iconWidth: 32 * Ui.Scale.f
                        color: modelData.tint
                    }
                }
            }
        }

        Row {
            spacing: 40 * Ui.Scale.w

            WidgetAppProgressIndicator {
                objectName: "galleryProgressDefault"
                anchors.verticalCenter: parent.verticalCenter
                kind: "grid"
            }
            WidgetAppProgressIndicator {
                objectName: "galleryProgressBrand"
                anchors.verticalCenter: parent.verticalCenter
                width: 50 * Ui.Scale.f
                height: 50 * Ui.Scale.f
                kind: "vector"
                preloaderUrl: "qrc:/assets/icons/settings.32.svg"
            }
            WidgetAppProgressIndicator {
                objectName: "galleryProgressMissing"
                anchors.verticalCenter: parent.verticalCenter
                kind: "none"
            }
            WidgetAppScaffold {
                objectName: "galleryScaffold"
                width: 240 * Ui.Scale.w
                height: 120 * Ui.Scale.h
                backgroundColor: Design.colors.basic_3
                systemBars: true

                WidgetAppIcon {
                    anchors.centerIn: parent
                    source: "assets/icons/settings.32.svg"
                    iconWidth: 48 * Ui.Scale.f
                    color: Design.colors.basic_1
                }
            }
            Rectangle {
                width: 240 * Ui.Scale.w
                height: 120 * Ui.Scale.h
                color: Design.colors.basic_2

                WidgetAppButton {
                    anchors.centerIn: parent
                    width: 200 * Ui.Scale.w
                    title: Texts.text("alertAccept")
                }
                AppProgressDialog {
                    objectName: "galleryProgressDialog"
                    anchors.fill: parent
                }
            }
        }
    }
}
