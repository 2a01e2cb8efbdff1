#include <cstdio>
#include <memory>

#include <QCoroTask>

#include "shell/app.h"
#include "shell/command_line.h"
#include "shell/config_product.h"
#include "shell/guest_screen_application.h"
#include "shell/native_crash.h"
#include "shell/platform/termination.h"
#include "support/app_support.h"
#include "support/async/unhandled.h"
#include "support/logging/log.h"
#include "support/storage/keychain_secret_store.h"

int main(int argc, char* argv[]) {
    QStringList arguments;
    for (int i = 1; i < argc; ++i) arguments << QString::fromLocal8Bit(argv[i]);
    // Answered before any window system is needed: --help works on a bare console.
    const CommandLine commandLine = CommandLine::parse(arguments);
    switch (commandLine.action) {
        case CommandLine::Action::help:
        case CommandLine::Action::version:
            std::fputs(qPrintable(commandLine.text), stdout);
            return 0;
        case CommandLine::Action::error:
            std::fprintf(stderr, "guest-screen: %s\nTry 'guest-screen --help'.\n",
                         qPrintable(commandLine.text));
            return CommandLine::errorExitCode;
        case CommandLine::Action::run:
            break;
    }
    GuestScreenApplication::prepareEnvironment();
    // Its start overlaps the application object's: the stored pairing is there sooner.
    KeychainSecretStore::startAhead();
    GuestScreenApplication application(argc, argv);
    NativeCrash::capture();
    std::shared_ptr<Config> config;
    try {
        config = std::make_shared<ConfigProduct>();
    } catch (const std::exception& error) {
        std::fprintf(stderr, "guest-screen: %s\n", error.what());
        return 1;
    }
    Termination::onRequest([] {
        logI(QStringLiteral("Termination requested"));
        QCoreApplication::quit();
    });
    runDetached(App::start(config, commandLine.payload, commandLine.screen));
    const int exitCode = application.exec();
    // Settings and keyring writes still pending are not lost at a normal exit.
    QCoro::waitFor(AppSupport::flushStorage(std::chrono::seconds(3)));
    return exitCode;
}
