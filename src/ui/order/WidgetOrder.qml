import GuestScreen.Controls
import GuestScreen.Dialogs
import GuestScreen.Order
import GuestScreen.Controls as Ui
import QtQuick
import QtQuick.Layouts

// The order pane: title bar, the lines, the promotion and bonus boxes and the summary.
Item {
    id: pane
    objectName: "widgetOrder"

    // Service mode of the home screen: shows the debug and settings buttons.
    property bool showServiceButtons: false
    // Room for a system bar above the title, where the platform has one.
    property real topInset: 0

    readonly property OrderViewModel model: viewModel

    function caps(key: string): string {
        return Texts.revision >= 0 ? Texts.caps(key) : ""
    }

    function openDebug() {
        DebugTools.openDebugScreen();
    }

    function openSettings() {
        StaffSettings.openSettings();
    }

    // Runs once the list has laid the new rows out.
    Timer {
        id: scrollLater
        interval: 0
        onTriggered: lineList.glideToEnd()
    }

    OrderViewModel {
        id: viewModel
        preset: Design.preset
        dark: Design.isDark
        upperCase: Design.upperCase
        priceFont: Design.fonts[lines.figureStyleKey]
        // New lines glide into view at the bottom once the list has laid them out; the
        // lines of an order that appears are placed before the list lays any out.
        onContextApplied: {
            if (lineList.nothingLaidOut)
                lineList.glideToEnd();
            else
                scrollLater.restart();
        }
    }

    Rectangle {
        id: titleBar
        objectName: "orderTitleBar"
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        height: 80 * Ui.Scale.h + pane.topInset
        color: Design.colors[viewModel.titleBackgroundKey]

        // Calm, small, under the service buttons: the order below may be out of date until
        // the link is back.
        Text {
            objectName: "orderStaleNotice"
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            anchors.rightMargin: 20 * Ui.Scale.w
            anchors.bottomMargin: 4 * Ui.Scale.h
            width: Math.min(implicitWidth, parent.width * 0.45)
            visible: LiveLink.stale
            text: Texts.revision >= 0 ? Texts.text("orderUpdatingNotice") : ""
            textFormat: Text.PlainText
            font: Design.fonts.small
            color: Design.colors[viewModel.titleColorKey]
            elide: Text.ElideRight
        }

        RowLayout {
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            anchors.leftMargin: 20 * Ui.Scale.w
            anchors.rightMargin: 20 * Ui.Scale.w
            height: 80 * Ui.Scale.h
            spacing: 16 * Ui.Scale.w

            FitText {
                objectName: "orderTitle"
                Layout.fillWidth: true
                text: pane.caps(viewModel.titleTextKey) + viewModel.titleSuffix
                textFormat: Text.PlainText
                font: Design.fonts[viewModel.titleStyleKey]
                lineHeightMode: Text.FixedHeight
                lineHeight: Design.lineHeights[viewModel.titleStyleKey]
                color: Design.colors[viewModel.titleColorKey]
                // A large title style shrinks a little before the number is cut.
                minimumPixelSize: Math.round(font.pixelSize * 0.6)
                elide: Text.ElideRight
                maximumLineCount: 1
            }

            Row {
                objectName: "homeServiceButtons"
                visible: pane.showServiceButtons
                spacing: 16 * Ui.Scale.w

                WidgetAppIcon {
                    objectName: "orderDebugButton"
                    source: "assets/icons/bug_report.svg"
                    iconWidth: 32 * Ui.Scale.w
                    color: Design.colors.basic_1
                    onTapped: pane.openDebug()
                }

                WidgetAppIcon {
                    objectName: "orderSettingsButton"
                    source: "assets/icons/settings.32.svg"
                    iconWidth: 32 * Ui.Scale.w
                    color: Design.colors.basic_1
                    onTapped: pane.openSettings()
                }
            }
        }
    }

    ColumnLayout {
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: titleBar.bottom
        anchors.bottom: parent.bottom
        anchors.leftMargin: 20 * Ui.Scale.w
        anchors.rightMargin: 20 * Ui.Scale.w
        anchors.topMargin: 20 * Ui.Scale.h
        anchors.bottomMargin: 20 * Ui.Scale.h
        spacing: 0

        ListView {
            id: lineList
            objectName: "orderLines"
            Layout.fillWidth: true
            Layout.fillHeight: true
            clip: true
            boundsBehavior: Flickable.StopAtBounds
            model: viewModel.lines
            // A row scrolled out at the top is the row a new line needs at the bottom.
            reuseItems: true
            // Rows just outside the view are kept made, so a new line's row is measured before
            // it glides in; an order that appears shows first and has them made a moment
            // later, when no glide can have started yet.
            cacheBuffer: keepsRowsMade ? 320 : 0
            property bool keepsRowsMade: false

            // Where the list's end lies, measured by the list itself, then a short glide
            // there from where the guest looks now: once per context.
            // Contexts that follow each other faster than this (a replayed or scanned
            // order) jump: the guest could not follow the glides, and each costs frames.
            readonly property int glideGapMs: 250
            property real lastContextAt: 0
            // No row laid out yet: the lines of an order that appears.
            readonly property bool nothingLaidOut: contentHeight <= 0

            function glideToEnd() {
                // An order that appears shows its end at once, and only the rows there are
                // made: laid out from the top first, the list would make a page of rows the
                // guest never sees.
                if (nothingLaidOut) {
                    lastContextAt = Date.now()
                    glide.stop()
                    positionViewAtEnd()
                    return
                }
                forceLayout()
                const now = Date.now()
                const rapid = now - lastContextAt < glideGapMs
                lastContextAt = now
                const from = contentY
                glide.stop()
                positionViewAtEnd()
                const to = contentY
                if (rapid || Math.abs(to - from) < 0.5)
                    return
                // A long way is jumped up to the last page: gliding over thousands of rows
                // would build every row on the way and freeze a loaded machine for seconds.
                contentY = to + Math.max(-height, Math.min(height, from - to))
                glide.to = to
                glide.restart()
            }

            // Rows measured just after a jump settle it on the real end; a glide corrects
            // itself when it finishes. Later changes of height do not scroll.
            onContentHeightChanged: {
                if (!glide.running && Date.now() - lastContextAt < glideGapMs)
                    positionViewAtEnd()
            }

            // A new size shows the end at once.
            onHeightChanged: {
                glide.stop()
                positionViewAtEnd()
            }

            Timer {
                interval: lineList.glideGapMs
                running: !lineList.keepsRowsMade && !lineList.nothingLaidOut
                onTriggered: lineList.keepsRowsMade = true
            }

            NumberAnimation {
                id: glide
                objectName: "orderLinesGlide"
                target: lineList
                property: "contentY"
                duration: 100
                easing.type: Easing.InBounce
                // Rows measured on the way may move the end a little.
                onFinished: lineList.positionViewAtEnd()
            }

            // A removed line fades out and the lines after it close up, unless the brand
            // switched change marks off.
            remove: Transition {
                enabled: viewModel.highlightChanges
                NumberAnimation { property: "opacity"; to: 0; duration: 400 }
            }
            removeDisplaced: Transition {
                enabled: viewModel.highlightChanges
                NumberAnimation { property: "y"; duration: 300; easing.type: Easing.OutCubic }
            }

            delegate: WidgetOrderItem {
                width: ListView.view.width
                lines: ListView.view.model
            }
        }

        Item {
            Layout.preferredHeight: 20 * Ui.Scale.h
        }

        RowLayout {
            objectName: "orderPromoBlock"
            Layout.fillWidth: true
            // The boxes fill the block; the block itself keeps its height.
            Layout.fillHeight: false
            // 90 h, or more when a large figure style needs it.
            Layout.preferredHeight: Math.max(90 * Ui.Scale.h, promotions.contentHeight,
                                             bonuses.visible ? bonuses.contentHeight : 0)
            visible: viewModel.promoBlockVisible
            spacing: 10 * Ui.Scale.w

            PromoBox {
                id: promotions
                objectName: "orderPromotions"
                background: Design.colors[viewModel.promotionsBackgroundKey]
                textColor: Design.colors[viewModel.promotionsTextColorKey]
                title: pane.caps(viewModel.promotionsTitleKey)
                titleStyleKey: viewModel.boxTitleStyleKey

                Text {
                    text: viewModel.promotionsApplied
                    textFormat: Text.PlainText
                    font: Design.fonts[viewModel.boxFigureStyleKey]
                    lineHeightMode: Text.FixedHeight
                    lineHeight: Design.lineHeights[viewModel.boxFigureStyleKey]
                    color: promotions.textColor
                }
            }

            PromoBox {
                id: bonuses
                objectName: "orderBonuses"
                visible: viewModel.bonusesVisible
                background: Design.colors[viewModel.bonusesBackgroundKey]
                textColor: viewModel.bonusesTextColor
                title: pane.caps(viewModel.bonusesTitleKey)
                titleStyleKey: viewModel.boxTitleStyleKey

                WidgetAnimatedCounter {
                    styleKey: viewModel.boxFigureStyleKey
                    value: viewModel.pointsEarned
                    prefix: viewModel.bonusesPrefix
                    color: bonuses.textColor
                }
            }
        }

        Item {
            Layout.preferredHeight: 20 * Ui.Scale.h
        }

        // On the page itself; its texts read there (the model sees to that).
        WidgetOrderSummary {
            id: orderSummary
            Layout.fillWidth: true
            model: viewModel.summary
        }
    }

    // One box of the promotion block: a title at the top left, a figure at the bottom right.
    component PromoBox: Rectangle {
        id: box

        property color background
        property color textColor
        property string title
        property string titleStyleKey
        default property alias figure: figureSlot.data
        readonly property real padW: 12 * Ui.Scale.w
        readonly property real padH: 10 * Ui.Scale.h
        // Title and figure at least 10 h apart.
        readonly property real contentHeight: 2 * padH + boxTitle.implicitHeight + 10 * Ui.Scale.h
                                              + figureSlot.height

        Layout.fillWidth: true
        Layout.fillHeight: true
        Layout.preferredWidth: 1
        radius: 10
        color: background

        Text {
            id: boxTitle
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.top: parent.top
            anchors.leftMargin: box.padW
            anchors.rightMargin: box.padW
            anchors.topMargin: box.padH
            text: box.title
            textFormat: Text.PlainText
            font: Design.fonts[box.titleStyleKey]
            lineHeightMode: Text.FixedHeight
            lineHeight: Design.lineHeights[box.titleStyleKey]
            color: box.textColor
            wrapMode: Text.Wrap
            maximumLineCount: 2
            elide: Text.ElideRight
        }

        Item {
            id: figureSlot
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            anchors.rightMargin: box.padW
            anchors.bottomMargin: box.padH
            width: childrenRect.width
            height: childrenRect.height
        }
    }
}
