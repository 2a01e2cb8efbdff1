#include "shell/platform/crash_capture.h"

// Not built yet: SetUnhandledExceptionFilter with Boost.Stacktrace's safe_dump_to and a
// MiniDumpWriteDump would go here. Until then a Windows build captures nothing natively.
void CrashCapture::install(const QString& dumpPath) {
    Q_UNUSED(dumpPath);
}

void CrashCapture::noteFatalError(const QByteArray& text) {
    Q_UNUSED(text);
}

std::optional<CrashCapture::Dump> CrashCapture::takeDump(const QString& dumpPath) {
    Q_UNUSED(dumpPath);
    return std::nullopt;
}
