#include <QStandardPaths>
#include <QTemporaryDir>
#include <cstdio>

#include "preview_options.h"
#include "preview_run.h"
#include "shell/guest_screen_application.h"

namespace {

void setDefault(const char* name, const QByteArray& value) {
    if (!qEnvironmentVariableIsSet(name)) qputenv(name, value);
}

}  // namespace

int main(int argc, char* argv[]) {
    QStringList arguments;
    for (int i = 1; i < argc; ++i) arguments << QString::fromLocal8Bit(argv[i]);
    // Answered before any window system is needed.
    const PreviewOptions options = PreviewOptions::parse(arguments);
    if (options.action == PreviewOptions::Action::help) {
        std::fputs(qPrintable(options.text), stdout);
        return 0;
    }
    if (options.action == PreviewOptions::Action::error) {
        std::fprintf(stderr, "guest-screen-preview: %s\nTry 'guest-screen-preview --help'.\n",
                     qPrintable(options.text));
        return PreviewOptions::errorExitCode;
    }
    // No display, no GPU: the pictures are the same on a build server.
    setDefault("QT_QPA_PLATFORM", "offscreen");
    setDefault("QT_QUICK_BACKEND", "software");
    // Preferences and caches of a run stay out of the user's folders.
    QTemporaryDir home;
    for (const char* name : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME"})
        qputenv(name, home.filePath(QString::fromLatin1(name)).toUtf8());
    // The folder is the user's own alone (0700), as Qt wants a runtime folder.
    setDefault("XDG_RUNTIME_DIR", home.path().toUtf8());
    GuestScreenApplication::prepareEnvironment();
    GuestScreenApplication application(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("guest-screen-preview"));
    return runPreview(options);
}
