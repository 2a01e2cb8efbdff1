/*
 * Lends the shared ServiceDisplayScale to QML. The getters forward to the service on each call and
 * keep no copy, and a signal-to-signal connection passes its changed on, so bindings to the four
 * properties re-evaluate together.
 */
#include "ui/controls/scale_bridge.h"

#include <QWindow>

#include "brand/service_display_scale.h"
#include "support/di/registry.h"

ScaleBridge::ScaleBridge(QObject* parent) : QObject(parent) {
    _scale = di.get<ServiceDisplayScale>();
    connect(_scale.get(), &ServiceDisplayScale::changed, this, &ScaleBridge::changed);
}

ScaleBridge* ScaleBridge::create(QQmlEngine*, QJSEngine*) {
    return new ScaleBridge;
}

qreal ScaleBridge::w() const {
    return _scale->w();
}
qreal ScaleBridge::h() const {
    return _scale->h();
}
qreal ScaleBridge::f() const {
    return _scale->f();
}
bool ScaleBridge::isWideScreen() const {
    return _scale->isWideScreen();
}

void ScaleBridge::init(QWindow* window) {
    _scale->init(window);
}
