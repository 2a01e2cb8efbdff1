/*
 * Prepares the environment first, sets names, style and renderer during construction, then guards
 * each event delivery against exceptions.
 */
#include "shell/guest_screen_application.h"

#include <QQuickStyle>

#include "shell/platform/freed_memory.h"
#include "shell/renderer_choice.h"
#include "support/async/unhandled.h"

GuestScreenApplication::GuestScreenApplication(int& argc, char** argv)
    : QGuiApplication(argc, argv) {
    setOrganizationName(QStringLiteral("GuestScreen"));
    setApplicationName(QStringLiteral("guest-screen"));
    QQuickStyle::setStyle(QStringLiteral("Basic"));
    RendererChoice::apply();
}

bool GuestScreenApplication::notify(QObject* receiver, QEvent* event) {
    try {
        return QGuiApplication::notify(receiver, event);
    } catch (...) {
        // Caught here because Qt does not support exceptions travelling through its event loop;
        // false reports the event as unhandled.
        reportUnhandledError(std::current_exception());
        return false;
    }
}

// A frame delay already set in the environment wins, even an empty one.
void GuestScreenApplication::prepareEnvironment() {
    FreedMemory::keepLargeBlocksApart();
    // Qt waits 5 ms before starting a requested frame; a live order should not.
    if (!qEnvironmentVariableIsSet("QT_QPA_UPDATE_IDLE_TIME"))
        qputenv("QT_QPA_UPDATE_IDLE_TIME", "0");
}
