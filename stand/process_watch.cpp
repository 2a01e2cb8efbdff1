/*
 * Carries signals out of the handler and into the event loop: onSignal() writes the signal number
 * as one byte to a socket pair, a notifier on the other end wakes readSignal(), and that emits
 * quitRequested. Standard input takes a shorter path, with a notifier straight on its descriptor.
 * The socket pair is shared by the whole process, so one object at a time may watch signals.
 */
#include "process_watch.h"

#include <sys/socket.h>
#include <unistd.h>
#include <QSocketNotifier>
#include <cerrno>
#include <csignal>

namespace {

// The write end is used from the signal handler, where only async-signal-safe calls fit.
int signalPipe[2] = {-1, -1};

void onSignal(int number) {
    // The handler may interrupt code that is about to read errno, and write() can change it.
    const int saved = errno;
    const char byte = static_cast<char>(number);
    [[maybe_unused]] const auto written = ::write(signalPipe[0], &byte, 1);
    errno = saved;
}

}  // namespace

ProcessWatch::ProcessWatch(QObject* parent) : QObject(parent) {}

ProcessWatch::~ProcessWatch() {
    if (_signals) {
        // The default actions return first, so no later signal can reach onSignal() once the
        // descriptors are closed.
        std::signal(SIGINT, SIG_DFL);
        std::signal(SIGTERM, SIG_DFL);
        ::close(signalPipe[0]);
        ::close(signalPipe[1]);
        signalPipe[0] = signalPipe[1] = -1;
    }
}

bool ProcessWatch::watchSignals() {
    if (_signals) return true;
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, signalPipe) != 0) return false;
    _signals = new QSocketNotifier(signalPipe[1], QSocketNotifier::Read, this);
    connect(_signals, &QSocketNotifier::activated, this, &ProcessWatch::readSignal);

    struct sigaction action {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    return ::sigaction(SIGINT, &action, nullptr) == 0 &&
           ::sigaction(SIGTERM, &action, nullptr) == 0;
}

void ProcessWatch::watchStdinEof() {
    if (_stdin) return;
    _stdin = new QSocketNotifier(STDIN_FILENO, QSocketNotifier::Read, this);
    connect(_stdin, &QSocketNotifier::activated, this, &ProcessWatch::readStdin);
}

void ProcessWatch::readSignal() {
    char byte = 0;
    if (::read(signalPipe[1], &byte, 1) != 1) return;
    emit quitRequested(byte == SIGINT ? QStringLiteral("SIGINT") : QStringLiteral("SIGTERM"));
}

void ProcessWatch::readStdin() {
    // Whatever arrives on standard input is ignored; only its end matters.
    char buffer[4096];
    const ssize_t count = ::read(STDIN_FILENO, buffer, sizeof buffer);
    // Errors other than these two count as the end of input.
    if (count > 0 || (count < 0 && (errno == EINTR || errno == EAGAIN))) return;
    // A descriptor at its end stays readable, so an enabled notifier would keep firing.
    _stdin->setEnabled(false);
    emit quitRequested(QStringLiteral("end of standard input"));
}
