import GuestScreen.Controls
import GuestScreen.Debug
import QtQuick

// The support staff's service screen: logs, design preset and theme, the build configuration's
// source, the design overlay, slow requests, the log file and the reset of the pairing.
SlideRoute {
    id: screen
    objectName: "screenDebug"
    color: "#212121"

    DebugScreenModel {
        id: settings
        onCloseRequested: screen.back()
    }

    component Pill: Rectangle {
        id: pill

        property string group
        property string value
        property bool chosen: false

        signal tapped

        objectName: "pill_" + group + "_" + value
        width: pillText.implicitWidth + 28
        height: 34
        radius: height / 2
        color: chosen ? "#f44336" : "transparent"
        border.color: chosen ? "#f44336" : "#60ffffff"

        DebugText {
            id: pillText
            anchors.centerIn: parent
            text: pill.value
            wrapMode: Text.NoWrap
        }

        MouseArea {
            anchors.fill: parent
            onClicked: pill.tapped()
        }
    }

    Flickable {
        id: scroller
        anchors.fill: parent
        anchors.margins: 16
        contentHeight: blocks.implicitHeight + 40
        clip: true
        boundsBehavior: Flickable.StopAtBounds

        // Two columns side by side on a landscape screen, one under the other when narrow.
        Flow {
            id: blocks

            readonly property bool wide: scroller.width >= 900
            readonly property real columnWidth: wide ? (scroller.width - spacing) / 2 : scroller.width

            width: scroller.width
            spacing: 40

            Column {
                width: blocks.columnWidth
                spacing: 20

                Rectangle {
                    objectName: "debugBackButton"
                    width: 40
                    height: 40
                    radius: 20
                    color: back.pressed ? "#33ffffff" : "transparent"

                    TintedSvg {
                        anchors.centerIn: parent
                        width: 24
                        height: 24
                        source: "assets/icons/arrow_left.svg"
                        color: "white"
                    }

                    MouseArea {
                        id: back
                        anchors.fill: parent
                        onClicked: screen.back()
                    }
                }

                DebugButton {
                    objectName: "debugLogsButton"
                    text: "Логи"
                    textSize: 30
                    textColor: "white"
                    background: "#f44336"
                    onTapped: settings.openLogs()
                }

                DebugSection {
                    title: "Конфиг"

                    DebugText {
                        objectName: "debugCurrentPreset"
                        text: "Current preset: " + settings.currentPreset
                    }

                    Row {
                        spacing: 8

                        // Qt 6.4's linter does not see this file's ids from delegates with required properties.
                        // qmllint disable unqualified
                        Repeater {
                            model: ["Default", "basic", "classic", "modern"]

                            Pill {
                                required property string modelData
                                group: "preset"
                                value: modelData
                                chosen: settings.presetPill === modelData
                                onTapped: settings.choosePreset(modelData)
                            }
                        }
                    }

                    DebugText {
                        objectName: "debugCurrentTheme"
                        text: "Current theme: " + settings.currentTheme
                    }

                    Row {
                        spacing: 8

                        // Qt 6.4's linter does not see this file's ids from delegates with required properties.
                        // qmllint disable unqualified
                        Repeater {
                            model: ["Default", "light", "dark"]

                            Pill {
                                required property string modelData
                                group: "theme"
                                value: modelData
                                chosen: settings.themePill === modelData
                                onTapped: settings.chooseTheme(modelData)
                            }
                        }
                    }

                    DebugSwitch {
                        objectName: "debugDefaultConfigSwitch"
                        width: parent.width
                        text: "Использовать стандартный конфиг"
                        checked: settings.useDefaultConfig
                        onToggled: value => settings.setUseDefaultConfig(value)
                    }

                    Column {
                        objectName: "debugConfigSource"
                        visible: !settings.useDefaultConfig
                        width: parent.width
                        spacing: 10

                        DebugField {
                            id: configUrl
                            objectName: "debugConfigUrl"
                            width: parent.width
                            label: "Url"
                            maximumLines: 5
                            text: settings.configUrl
                        }

                        DebugField {
                            id: configSecret
                            objectName: "debugConfigSecret"
                            width: parent.width
                            label: "Secret"
                            secret: true
                            text: settings.configSecret
                        }

                        DebugButton {
                            objectName: "debugLoadConfigButton"
                            text: "Загрузить конфиг"
                            onTapped: settings.loadConfig(configUrl.text, configSecret.text)
                        }

                        DebugButton {
                            objectName: "debugBuiltInConfigButton"
                            visible: settings.canUseBuiltInConfig
                            text: "Использовать встроенный конфиг"
                            onTapped: settings.useBuiltInConfig()
                        }
                    }
                }

                DebugSection {
                    title: "Figma"

                    WidgetDebugFigma {
                        width: parent.width
                    }
                }
            }

            Column {
                width: blocks.columnWidth
                spacing: 20

                DebugSection {
                    title: "Замедление запросов"

                    DebugSwitch {
                        objectName: "debugSlowRequestsSwitch"
                        width: parent.width
                        text: "Замедлять запросы"
                        checked: settings.slowRequests
                        onToggled: value => settings.setSlowRequests(value)
                    }

                    DebugField {
                        objectName: "debugSlowRequestsUrl"
                        width: parent.width
                        label: "url или его часть"
                        text: settings.slowRequestsUrl
                        onEdited: text => settings.setSlowRequestsUrl(text)
                    }

                    DebugField {
                        objectName: "debugSlowRequestsMs"
                        width: parent.width
                        label: "Миллисекунды (1сек = 1000мс)"
                        numbersOnly: true
                        text: settings.slowRequestsMs
                        onEdited: text => settings.setSlowRequestsMs(text)
                    }
                }

                DebugSection {
                    title: "Разное"

                    DebugSwitch {
                        objectName: "debugLogFileSwitch"
                        width: parent.width
                        text: "Сохранять логи в файл"
                        checked: settings.logsInFile
                        onToggled: settings.switchLogsInFile()
                    }

                    DebugButton {
                        objectName: "debugResetButton"
                        text: "Сбросить"
                        onTapped: settings.reset()
                    }
                }
            }
        }
    }
}
