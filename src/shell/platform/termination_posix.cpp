/*
 * Carries SIGTERM, SIGINT and SIGHUP to the event loop: the signal handler writes a byte into a
 * socket pair, and a notifier on the other end reads it and runs the stored handler. The
 * application object must exist before the first call, as it becomes the notifier's parent.
 */
#include <sys/socket.h>
#include <unistd.h>
#include <QCoreApplication>
#include <QSocketNotifier>
#include <csignal>

#include "shell/platform/termination.h"

namespace {

int signalSockets[2] = {-1, -1};
std::function<void()> requestHandler;

// Only what is safe inside a signal handler: one byte to the event loop.
void onSignal(int) {
    const char byte = 1;
    [[maybe_unused]] const auto written = ::write(signalSockets[1], &byte, 1);
}

}  // namespace

void Termination::onRequest(std::function<void()> onRequest) {
    requestHandler = std::move(onRequest);
    // A later call only swaps the handler; the sockets and signal actions stay in place.
    if (signalSockets[0] != -1) return;
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, signalSockets) != 0) return;
    auto* notifier =
        new QSocketNotifier(signalSockets[0], QSocketNotifier::Read, QCoreApplication::instance());
    QObject::connect(notifier, &QSocketNotifier::activated, notifier, [] {
        char byte = 0;
        [[maybe_unused]] const auto read = ::read(signalSockets[0], &byte, 1);
        if (requestHandler) requestHandler();
    });
    // Installed last, so that a signal finds the sockets and the notifier ready.
    struct sigaction action {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (const int signal : {SIGTERM, SIGINT, SIGHUP}) sigaction(signal, &action, nullptr);
}
