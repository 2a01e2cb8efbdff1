#include "app_support.h"

#include "di/registry.h"
#include "events/tools_event_bus.h"
#include "logging/logger.h"
#include "storage/keychain_secret_store.h"
#include "storage/tools_storage.h"
#include "tools/tools_flushbar.h"
#include "tools/tools_navigator.h"
#include "tools/tools_progress_indicator.h"

QCoro::Task<void> AppSupport::init() {
    co_await di.get<ToolsStorage>()->init();
}

QCoro::Task<void> setupSupportDI(std::vector<std::shared_ptr<LogOutput>> additionalListLogOutput) {
    di.registerLazySingleton<ToolsStorage>([] {
        return std::make_shared<ToolsStorage>(
            std::make_shared<KeychainSecretStore>(QStringLiteral("guest-screen")));
    });
    di.registerLazySingleton<ToolsFlushbar>([] { return std::make_shared<ToolsFlushbar>(); });
    di.registerLazySingleton<ToolsNavigator>([] { return std::make_shared<ToolsNavigator>(); });
    di.registerLazySingleton<ToolsEventBus>([] { return std::make_shared<ToolsEventBus>(); });
    di.registerLazySingleton<ToolsProgressIndicator>(
        [] { return std::make_shared<ToolsProgressIndicator>(); });
    co_await registerLogger(false, std::nullopt, std::move(additionalListLogOutput));
}
