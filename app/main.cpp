#include <cstdio>
#include <memory>

#include <QCoroTask>

#include "shell/app.h"
#include "shell/config_product.h"
#include "shell/guest_screen_application.h"
#include "shell/native_crash.h"
#include "shell/platform/termination.h"
#include "support/app_support.h"
#include "support/async/unhandled.h"
#include "support/logging/log.h"

int main(int argc, char* argv[]) {
    GuestScreenApplication::prepareEnvironment();
    GuestScreenApplication application(argc, argv);
    NativeCrash::capture();
    std::shared_ptr<Config> config;
    try {
        config = std::make_shared<ConfigProduct>();
    } catch (const std::exception& error) {
        std::fprintf(stderr, "guest-screen: %s\n", error.what());
        return 1;
    }
    QStringList args = application.arguments();
    args.removeFirst();  // the program's own path is not part of the pairing payload
    Termination::onRequest([] {
        logI(QStringLiteral("Termination requested"));
        QCoreApplication::quit();
    });
    runDetached(App::start(config, args));
    const int exitCode = application.exec();
    // Settings and keyring writes still pending are not lost at a normal exit.
    QCoro::waitFor(AppSupport::flushStorage(std::chrono::seconds(3)));
    return exitCode;
}
