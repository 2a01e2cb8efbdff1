/*
 * Two halves joined by a small text file. On the crashing side, install prepares static buffers
 * and signal handlers, and onCrash writes the signal, an optional error text, the executable's
 * load address and one line per stack frame. In a later run takeDump parses those lines and turns
 * addresses into names. The base line must precede the frames, since each frame is resolved as it
 * is read.
 */
#include <dlfcn.h>
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>
#include <QFile>
#include <QStringList>
#include <algorithm>
#include <atomic>
#include <boost/stacktrace/frame.hpp>
#include <boost/stacktrace/safe_dump_to.hpp>
#include <cstdint>
#include <cstring>

#include "shell/platform/crash_capture.h"

namespace {

constexpr int maxFrames = 64;
constexpr int caughtSignals[] = {SIGSEGV, SIGABRT, SIGBUS, SIGFPE, SIGILL};
// takeDump drops a file whose first line differs, so changing this text also discards dumps
// written by earlier builds.
constexpr char header[] = "guest-screen crash dump 1\n";

// All the handler touches is ready before any crash: nothing is allocated inside it.
char dumpPath[4096];
// Starts zeroed; an empty string means that no error text was noted.
char fatalText[512];
// The extra slot is for the terminating null frame that Boost stores after the real ones.
void* frames[maxFrames + 1];
std::atomic_flag handling = ATOMIC_FLAG_INIT;
std::uintptr_t executableBase = 0;
char alternateStack[64 * 1024];

// The result of write is ignored: inside a crash there is nothing useful to do about a failure.
void writeText(int fd, const char* text) {
    [[maybe_unused]] const auto written = ::write(fd, text, std::strlen(text));
}

void writeHexLine(int fd, const char* label, std::uintptr_t value) {
    char digits[2 * sizeof value + 1];
    // The digits are filled from the end. On a 64-bit system the buffer has 17 bytes: for 0x1a3
    // the newline goes to 16, then 3, a and 1 to 15, 14 and 13, and 4 bytes are written from 13.
    // The do-while makes zero come out as "0".
    int at = sizeof digits;
    digits[--at] = '\n';
    do {
        digits[--at] = "0123456789abcdef"[value & 15];
        value >>= 4;
    } while (value != 0);
    writeText(fd, label);
    [[maybe_unused]] const auto written = ::write(fd, digits + at, sizeof digits - at);
}

const char* signalName(int signal) {
    switch (signal) {
        case SIGSEGV:
            return "SIGSEGV";
        case SIGABRT:
            return "SIGABRT";
        case SIGBUS:
            return "SIGBUS";
        case SIGFPE:
            return "SIGFPE";
        case SIGILL:
            return "SIGILL";
        default:
            return "signal";
    }
}

void onCrash(int signal) {
    // A second fault while the first is written keeps its default action.
    if (!handling.test_and_set()) {
        // O_TRUNC replaces a dump that was never collected, and mode 0600 lets only the owner read
        // a newly created file.
        const int fd = ::open(dumpPath, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        if (fd >= 0) {
            writeText(fd, header);
            writeText(fd, "signal ");
            writeText(fd, signalName(signal));
            writeText(fd, "\n");
            if (fatalText[0] != '\0') {
                writeText(fd, "error ");
                writeText(fd, fatalText);
                writeText(fd, "\n");
            }
            writeHexLine(fd, "base ", executableBase);
            // Leaves out the topmost frame. The size is given in bytes, not in entries.
            const std::size_t count = boost::stacktrace::safe_dump_to(1, frames, sizeof frames);
            for (std::size_t i = 0; i < count; ++i)
                writeHexLine(fd, "frame ", reinterpret_cast<std::uintptr_t>(frames[i]));
            ::close(fd);
        }
    }
    // The handler was reset on entry: the default action follows (core, exit status).
    ::raise(signal);
}

std::uintptr_t baseOfThisExecutable() {
    Dl_info info{};
    // Looking up the address of this very function finds the module that contains it. The result 0
    // makes frameText fall back to raw addresses.
    if (::dladdr(reinterpret_cast<void*>(&baseOfThisExecutable), &info) == 0) return 0;
    return reinterpret_cast<std::uintptr_t>(info.dli_fbase);
}

// A frame of the crashed run as text: our own code by name and line, rebased into this
// run (the same executable, loaded elsewhere); other libraries by address only.
QString frameText(std::uintptr_t address, std::uintptr_t crashedBase, std::uintptr_t base) {
    const QString raw = QStringLiteral("0x") + QString::number(quint64(address), 16);
    if (crashedBase == 0 || base == 0 || address < crashedBase) return raw;
    // The offset within the executable stays the same between runs: address 0x1234 with the old
    // base 0x1000 is offset 0x234, which is 0x5234 with the new base 0x5000.
    void* const here = reinterpret_cast<void*>(base + (address - crashedBase));
    Dl_info info{};
    // Libraries may be loaded above the executable, so a rebased address counts only if it really
    // falls inside this one.
    if (::dladdr(here, &info) == 0 || reinterpret_cast<std::uintptr_t>(info.dli_fbase) != base)
        return raw;
    const boost::stacktrace::frame frame(here);
    const std::string name = frame.name();
    if (name.empty()) return raw;
    QString text = QString::fromStdString(name);
    const std::string file = frame.source_file();
    if (!file.empty())
        text += QStringLiteral(" at ") + QString::fromStdString(file) + QLatin1Char(':') +
                QString::number(frame.source_line());
    return text;
}

}  // namespace

void CrashCapture::install(const QString& path) {
    const QByteArray encoded = QFile::encodeName(path);
    // A longer path is cut to 4095 bytes, leaving room for the terminator.
    const std::size_t length = std::min(std::size_t(encoded.size()), sizeof dumpPath - 1);
    std::memcpy(dumpPath, encoded.constData(), length);
    dumpPath[length] = '\0';
    static bool installed = false;
    if (installed) return;
    installed = true;
    // Looked up now because the handler should not call dladdr.
    executableBase = baseOfThisExecutable();
    // A stack overflow leaves no stack for the handler: it runs on its own.
    stack_t stack{};
    stack.ss_sp = alternateStack;
    stack.ss_size = sizeof alternateStack;
    ::sigaltstack(&stack, nullptr);
    struct sigaction action {};
    action.sa_handler = onCrash;
    // SA_ONSTACK selects the stack set above. SA_RESETHAND restores the default action on entry,
    // so the raise at the end of onCrash ends the process instead of calling the handler again.
    action.sa_flags = SA_ONSTACK | SA_RESETHAND;
    // Other caught signals are not blocked during the handler; the handling flag keeps them from
    // writing a second dump over the first.
    sigemptyset(&action.sa_mask);
    for (const int signal : caughtSignals) ::sigaction(signal, &action, nullptr);
}

void CrashCapture::noteFatalError(const QByteArray& text) {
    // Cut to 511 bytes. The terminate handler calls this before it aborts, so the SIGABRT dump
    // carries the text.
    const std::size_t length = std::min(std::size_t(text.size()), sizeof fatalText - 1);
    std::memcpy(fatalText, text.constData(), length);
    fatalText[length] = '\0';
}

std::optional<CrashCapture::Dump> CrashCapture::takeDump(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
    const QList<QByteArray> lines = file.read(1024 * 1024).split('\n');
    file.close();
    // Removed before it is parsed, so a damaged dump is not met again at the next start.
    file.remove();
    // split took the newline away, so it is put back for the comparison with the header.
    if (lines.isEmpty() || lines.first() + '\n' != header) return std::nullopt;
    Dump dump;
    std::uintptr_t crashedBase = 0;
    QStringList stack;
    const std::uintptr_t base = baseOfThisExecutable();
    for (const QByteArray& line : lines) {
        const qsizetype space = line.indexOf(' ');
        // Skips the empty piece after the last newline.
        if (space < 0) continue;
        const QByteArray key = line.left(space);
        const QByteArray value = line.mid(space + 1);
        bool ok = false;
        if (key == "signal") {
            dump.reason = QString::fromLatin1(value);
        } else if (key == "error") {
            // Relies on the signal line coming first: "signal SIGABRT" and "error bad value" give
            // "SIGABRT: bad value".
            dump.reason += QStringLiteral(": ") + QString::fromUtf8(value);
        } else if (key == "base") {
            // A value that is not hexadecimal gives 0, and the frames then stay raw addresses.
            crashedBase = std::uintptr_t(value.toULongLong(&ok, 16));
        } else if (key == "frame") {
            const auto address = std::uintptr_t(value.toULongLong(&ok, 16));
            if (ok) stack << frameText(address, crashedBase, base);
        }
    }
    // A dump cut off before its signal line has nothing to report.
    if (dump.reason.isEmpty()) return std::nullopt;
    dump.stackTrace = stack.join(QLatin1Char('\n'));
    return dump;
}
