#pragma once

#include <QQmlApplicationEngine>
#include <QQuickWindow>

// The reference of the start-up benchmarks: a bare full-screen Qt Quick window with one
// rectangle, loaded into `engine`; null when it did not load.
inline QQuickWindow* loadBareWindow(QQmlApplicationEngine& engine) {
    engine.loadData(R"(import QtQuick
        Window { width: Screen.width; height: Screen.height; color: "#101114"
                 Rectangle { anchors.fill: parent; color: "#101114" } })");
    return qobject_cast<QQuickWindow*>(engine.rootObjects().value(0));
}
