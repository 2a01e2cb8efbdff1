#include "app_support.h"

#include <QTimer>

#include "async/async_primitives.h"
#include "async/unhandled.h"
#include "di/registry.h"
#include "events/tools_event_bus.h"
#include "logging/log.h"
#include "logging/logger.h"
#include "storage/keychain_secret_store.h"
#include "storage/tools_storage.h"
#include "tools/tools_flushbar.h"
#include "tools/tools_navigator.h"
#include "tools/tools_progress_indicator.h"

QCoro::Task<void> AppSupport::init() {
    co_await di.get<ToolsStorage>()->init();
}

QCoro::Task<bool> AppSupport::flushStorage(std::chrono::milliseconds bound) {
    if (!di.isRegistered<ToolsStorage>()) co_return true;
    const auto settled = std::make_shared<AsyncEvent>();
    const auto flushed = std::make_shared<bool>(false);
    runDetached([](std::shared_ptr<ToolsStorage> storage, std::shared_ptr<AsyncEvent> settled,
                   std::shared_ptr<bool> flushed) -> QCoro::Task<void> {
        co_await storage->flush();
        *flushed = true;
        if (!settled->isSet()) settled->set();
    }(di.get<ToolsStorage>(), settled, flushed));
    QTimer::singleShot(bound, [settled] {
        if (!settled->isSet()) settled->set();
    });
    co_await settled->wait();
    if (!*flushed) logW(QStringLiteral("Storage flush at exit did not finish in time"));
    co_return *flushed;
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
