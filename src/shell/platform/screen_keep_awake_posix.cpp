#include <QDBusConnection>
#include <QDBusError>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>

#include "shell/platform/screen_keep_awake.h"
#include "support/logging/log.h"

namespace {

// The freedesktop.org interface desktops offer on the session bus (GNOME, KDE, Xfce, …).
const QString service = QStringLiteral("org.freedesktop.ScreenSaver");
const QString path = QStringLiteral("/org/freedesktop/ScreenSaver");
// A hung service must not hold up the exit for long.
constexpr int callTimeoutMs = 2000;

}  // namespace

ScreenKeepAwake::ScreenKeepAwake(const QString& applicationName, const QString& reason) {
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        logI(QStringLiteral("No session bus, the display may blank: ") + bus.lastError().message());
        return;
    }
    QDBusMessage call =
        QDBusMessage::createMethodCall(service, path, service, QStringLiteral("Inhibit"));
    call << applicationName << reason;
    // Asked without waiting: the service answers while the first frames are drawn, and a
    // slow or hung one holds nothing up. Gone before the answer, this releases nothing: the
    // service drops the request with our connection as the program ends.
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call, callTimeoutMs));
    QObject::connect(
        watcher, &QDBusPendingCallWatcher::finished, watcher,
        [this, watcher, alive = _lifetime.watch()] {
            watcher->deleteLater();
            if (alive.expired()) return;
            const QDBusMessage reply = watcher->reply();
            if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) {
                logI(QStringLiteral(
                         "No screensaver service on the session bus, the display may blank: ") +
                     reply.errorMessage());
                return;
            }
            _cookie = reply.arguments().constFirst().toUInt();
            _holding = true;
            logI(QStringLiteral("Display kept awake through ") + service);
        });
}

ScreenKeepAwake::~ScreenKeepAwake() {
    if (!_holding) return;
    QDBusMessage call =
        QDBusMessage::createMethodCall(service, path, service, QStringLiteral("UnInhibit"));
    call << _cookie;
    // The service drops the request with our connection anyway; asking keeps it tidy.
    QDBusConnection::sessionBus().call(call, QDBus::Block, callTimeoutMs);
}
