/*
 * Puts a blank override cursor over the application when a single-shot timer runs out, and takes
 * it off on mouse movement, a press or the pointer entering the window. Each of these restarts the
 * countdown.
 */
#include "shell/pointer_auto_hide.h"

#include <QCursor>
#include <QEvent>
#include <QGuiApplication>
#include <QWindow>

PointerAutoHide::PointerAutoHide(QWindow* window, std::chrono::milliseconds rest)
    : QObject(window) {
    _rest.setSingleShot(true);
    _rest.setInterval(rest);
    connect(&_rest, &QTimer::timeout, this, &PointerAutoHide::hide);
    window->installEventFilter(this);
    // A screen nobody touches shows no pointer from the start.
    _rest.start();
}

PointerAutoHide::~PointerAutoHide() {
    // The override belongs to the application and would outlive this object.
    show();
}

bool PointerAutoHide::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
        case QEvent::MouseMove:
        case QEvent::MouseButtonPress:
        case QEvent::Enter:
            show();
            _rest.start();
            break;
        default:
            break;
    }
    return QObject::eventFilter(watched, event);
}

void PointerAutoHide::hide() {
    // Override cursors stack, so the flag keeps one push matched by one pop; a second push would
    // leave the pointer blank after show().
    if (_hidden) return;
    _hidden = true;
    QGuiApplication::setOverrideCursor(QCursor(Qt::BlankCursor));
}

void PointerAutoHide::show() {
    if (!_hidden) return;
    _hidden = false;
    QGuiApplication::restoreOverrideCursor();
}
