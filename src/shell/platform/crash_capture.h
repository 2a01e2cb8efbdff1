#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

// A crash of the process itself (a fault signal, an abort, an exception nothing caught):
// its stack is written to a file from inside the crash, with only what is safe there, and
// the next start reads it back to report it. One implementation per platform.
namespace CrashCapture {

// Installs the handlers; crashes from then on write to `dumpPath`. A second call only
// changes the path.
void install(const QString& dumpPath);

// What the crash that follows is about (an uncaught exception's text), kept for its dump.
void noteFatalError(const QByteArray& text);

struct Dump {
    QString reason;      // "SIGSEGV", "SIGABRT", …, with what an uncaught exception said
    QString stackTrace;  // one frame per line, innermost first
};
// The dump an earlier run left, resolved against this executable, and removed; none when
// there is none (an unreadable one is removed too).
std::optional<Dump> takeDump(const QString& dumpPath);

}  // namespace CrashCapture
