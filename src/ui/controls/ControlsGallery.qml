import GuestScreen.Ui
import QtQuick

// Every designed control in its variants, for people and render tests to look at.
Rectangle {
    id: gallery
    objectName: "controlsGallery"

    readonly property var iconNames: ["settings.32", "close.32", "bug_report", "check",
        "promo_done", "arrow_left", "arrow_right", "arrow_up", "arrow_down"]
    readonly property var iconTints: [Design.colors.general, Design.colors.secondary,
        Design.colors.success, Design.colors.error]
    property int busyTaps: 0
    property var rejectBusy: null

    // Ends the busy button's pending action with a failure.
    function failBusyAction() {
        if (rejectBusy)
            rejectBusy("failed")
        rejectBusy = null
    }

    color: Design.colors.plain_1

    Column {
        x: 32 * Scale.w
        y: 24 * Scale.h
        width: parent.width - 2 * x
        spacing: 22 * Scale.h

        Row {
            spacing: 16 * Scale.w

            WidgetAppButton {
                objectName: "galleryButtonEnabled"
                width: 170 * Scale.w
                title: Texts.text("dialogConnectButton")
            }
            WidgetAppButton {
                objectName: "galleryButtonDisabled"
                width: 170 * Scale.w
                enabled: false
                title: Texts.text("dialogConnectButton")
            }
            WidgetAppButton {
                objectName: "galleryButtonBusy"
                width: 170 * Scale.w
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
                width: 80 * Scale.w
            }
            WidgetAppButtonSecondary {
                objectName: "galleryButtonSecondary"
                width: 170 * Scale.w
                title: Texts.text("buttonCancel")
            }
        }

        Row {
            spacing: 40 * Scale.w

            WidgetAppField {
                objectName: "galleryFieldEmpty"
                width: 220 * Scale.w
                hint: Texts.text("dialogConnectFieldHint")
                contentPadding: 12 * Scale.h
            }
            WidgetAppField {
                objectName: "galleryFieldFilled"
                width: 220 * Scale.w
                hint: Texts.text("dialogConnectFieldHint")
                text: "482913"
                contentPadding: 12 * Scale.h
            }
            WidgetAppField {
                objectName: "galleryFieldError"
                width: 220 * Scale.w
                hint: Texts.text("dialogConnectFieldHint")
                label: Texts.text("dialogConnectErrorCode")
                text: "0000"
                labelShown: true
                error: true
                contentPadding: 12 * Scale.h
            }
        }

        Row {
            height: 60 * Scale.h
            spacing: 40 * Scale.w

            Column {
                anchors.verticalCenter: parent.verticalCenter
                width: 300 * Scale.w
                spacing: 20 * Scale.h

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
                margin: 10 * Scale.w
            }
            WidgetAppDivider {
                objectName: "galleryDividerCustom"
                anchors.verticalCenter: parent.verticalCenter
                width: 200 * Scale.w
                thickness: 4 * Scale.h
                color: Design.colors.general
            }
        }

        Column {
            objectName: "galleryIcons"
            spacing: 8 * Scale.h

            Row {
                spacing: 16 * Scale.w

                Repeater {
                    model: gallery.iconNames

                    WidgetAppIcon {
                        required property string modelData
                        objectName: "galleryIcon_" + modelData
                        source: "assets/icons/" + modelData + ".svg"
                        iconWidth: 32 * Scale.f
                    }
                }
            }
            Repeater {
                model: gallery.iconTints

                Row {
                    id: tintRow
                    required property color modelData
                    spacing: 16 * Scale.w

                    Repeater {
                        model: gallery.iconNames

                        WidgetAppIcon {
                            required property string modelData
                            source: "assets/icons/" + modelData + ".svg"
                            iconWidth: 32 * Scale.f
                            color: tintRow.modelData
                        }
                    }
                }
            }
        }

        Row {
            spacing: 40 * Scale.w

            WidgetAppProgressIndicator {
                objectName: "galleryProgressDefault"
                anchors.verticalCenter: parent.verticalCenter
                preloaderUrl: ""
            }
            WidgetAppProgressIndicator {
                objectName: "galleryProgressBrand"
                anchors.verticalCenter: parent.verticalCenter
                width: 50 * Scale.f
                height: 50 * Scale.f
                preloaderUrl: "qrc:/assets/icons/settings.32.svg"
                preloaderPackaged: true
            }
            WidgetAppProgressIndicator {
                objectName: "galleryProgressMissing"
                anchors.verticalCenter: parent.verticalCenter
                preloaderUrl: "qrc:/assets/images/missing_preloader.png"
                preloaderPackaged: false
            }
            WidgetAppScaffold {
                objectName: "galleryScaffold"
                width: 240 * Scale.w
                height: 120 * Scale.h
                backgroundColor: Design.colors.basic_1
                systemBars: true

                WidgetAppIcon {
                    anchors.centerIn: parent
                    source: "assets/icons/settings.32.svg"
                    iconWidth: 48 * Scale.f
                }
            }
            Rectangle {
                width: 240 * Scale.w
                height: 120 * Scale.h
                color: Design.colors.basic_2

                WidgetAppButton {
                    anchors.centerIn: parent
                    width: 200 * Scale.w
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
