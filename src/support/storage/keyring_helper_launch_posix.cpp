/*
 * Starts the helper as a child with one end of a Unix socket pair as its standard input and
 * output, and later collects its exit status. The caller owns the returned socket and pid: it
 * talks over the socket, ends its sending side with endInput, and passes the pid to reap once, so
 * that no zombie remains.
 */
#include "support/storage/keyring_helper_launch.h"

#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>
#include <QDir>
#include <QFileInfo>
#include <chrono>
#include <thread>

extern char** environ;

namespace {

// A helper that closed its output is leaving; one still there after this is killed.
constexpr auto leaveBound = std::chrono::milliseconds(500);

}  // namespace

QString KeyringHelperLaunch::programFolder() {
    const QString program = QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath();
    return program.isEmpty() ? QString() : QFileInfo(program).absolutePath();
}

std::optional<KeyringHelperLaunch::Launched> KeyringHelperLaunch::launch(const QString& path) {
    int ends[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0) return std::nullopt;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Both ends are close-on-exec, but dup2 clears that flag on the copies, so the helper keeps
    // the pair only as descriptors 0 and 1.
    posix_spawn_file_actions_adddup2(&actions, ends[1], STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, ends[1], STDOUT_FILENO);
    const QByteArray program = QFile::encodeName(path);
    char* const arguments[] = {const_cast<char*>(program.constData()), nullptr};
    pid_t pid = 0;
    const int failed =
        ::posix_spawn(&pid, program.constData(), &actions, nullptr, arguments, environ);
    // The parent's copy of the helper's end goes too: while it stayed open, the helper's exit
    // would not show as a disconnect.
    posix_spawn_file_actions_destroy(&actions);
    ::close(ends[1]);
    if (failed != 0) {
        ::close(ends[0]);
        return std::nullopt;
    }
    return Launched{ends[0], pid};
}

void KeyringHelperLaunch::endInput(qintptr socket) {
    ::shutdown(int(socket), SHUT_WR);
}

std::optional<int> KeyringHelperLaunch::reap(qint64 pid, bool kill) {
    const auto deadline = std::chrono::steady_clock::now() + leaveBound;
    int status = 0;
    while (!kill) {
        // Gives 0 while the helper still runs, so the loop polls until the deadline.
        const pid_t done = ::waitpid(pid_t(pid), &status, WNOHANG);
        if (done == pid_t(pid))
            return WIFEXITED(status) ? std::optional(WEXITSTATUS(status)) : std::nullopt;
        if (done < 0) return std::nullopt;  // reaped elsewhere
        if (std::chrono::steady_clock::now() > deadline) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ::kill(pid_t(pid), SIGKILL);
    ::waitpid(pid_t(pid), &status, 0);
    return std::nullopt;
}
