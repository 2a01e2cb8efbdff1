#include "shell/error_hooks.h"

#include <QRegularExpression>
#include <QString>
#include <QtGlobal>
#include <cstdio>
#include <cstdlib>
#include <exception>

#include "shell/platform/crash_capture.h"
#include "support/async/stack_trace.h"
#include "support/async/unhandled.h"
#include "support/logging/log.h"

namespace {

QtMessageHandler previousHandler = nullptr;

bool isQmlMessage(const QMessageLogContext& context, const QString& message) {
    const QLatin1String category(context.category ? context.category : "");
    return category.startsWith(QLatin1String("qml")) || category.startsWith(QLatin1String("js")) ||
           message.contains(QLatin1String(".qml:"));
}

// A remote picture that did not load: its view records the address as failed and shows
// its placeholder; it is no program error.
bool isPictureLoadFailure(const QString& message) {
    static const QRegularExpression pattern(
        QStringLiteral(R"(QML (Animated|Border)?Image: (Cannot open|Error transferring|Error )"
                       R"(decoding|Failed to get image|Invalid image data))"));
    return pattern.match(message).hasMatch();
}

void messageHandler(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    // The toolkit's own presentation first, then our log.
    if (previousHandler) previousHandler(type, context, message);
    static bool inside = false;  // logging must not re-enter through Qt's messages
    if (inside) return;
    inside = true;
    if (type == QtWarningMsg && isPictureLoadFailure(message))
        logW(message);
    else if (type == QtCriticalMsg || type == QtFatalMsg ||
             (type == QtWarningMsg && isQmlMessage(context, message)))
        reportUnhandledError(message);
    else if (type == QtWarningMsg)
        logW(message);
    inside = false;
}

void terminateHandler() {
    if (const std::exception_ptr current = std::current_exception()) {
        CrashCapture::noteFatalError(errorText(current).toUtf8());
        reportUnhandledError(current);
    } else
        reportUnhandledError(QStringLiteral("std::terminate"), StackTrace::capture().text());
    std::fflush(nullptr);
    std::abort();
}

}  // namespace

void installErrorHooks() {
    // A second install (another start in the same process) must not chain to itself.
    const QtMessageHandler previous = qInstallMessageHandler(messageHandler);
    if (previous != messageHandler) previousHandler = previous;
    std::set_terminate(terminateHandler);
}
