/*
 * Registers the support services, opens the storage and flushes it at exit within a time limit.
 * setupSupportDI() has to come before init(), which fetches the storage registered there.
 */
#include "support/app_support.h"

#include <QTimer>

#include "support/async/async_primitives.h"
#include "support/async/unhandled.h"
#include "support/di/registry.h"
#include "support/events/tools_event_bus.h"
#include "support/logging/log.h"
#include "support/logging/logger.h"
#include "support/storage/keychain_secret_store.h"
#include "support/storage/tools_storage.h"
#include "support/tools/tools_flushbar.h"
#include "support/tools/tools_navigator.h"
#include "support/tools/tools_progress_indicator.h"

void AppSupport::init() {
    di.get<ToolsStorage>()->open();
}

// Races a detached flush against a timer; whichever ends first sets the event. With a bound of
// 2000 ms, a flush done after 300 ms gives true at once, and one still running at 2000 ms gives
// false. A flush that throws leaves the event to the timer, so false comes after the whole bound.
QCoro::Task<bool> AppSupport::flushStorage(std::chrono::milliseconds bound) {
    // Without a storage there is nothing to write, which counts as success.
    if (!di.isRegistered<ToolsStorage>()) co_return true;
    // Shared, because the flush or the timer may still use them after this coroutine has returned.
    const auto settled = std::make_shared<AsyncEvent>();
    const auto flushed = std::make_shared<bool>(false);
    // State is passed as parameters, which live in the coroutine frame; captures would vanish with
    // the temporary lambda.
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
