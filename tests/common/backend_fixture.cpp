#include "common/backend_fixture.h"

#include <QSettings>

#include "app.h"
#include "crash/crash_reporter.h"
#include "di/registry.h"
#include "logging/logger.h"
#include "storage/tools_storage.h"

void BackendFixture::SetUp() {
    stand = std::make_unique<StandProcess>();
    capture = resetRegistryWithCapturingLogger();
    di.registerSingleton<Config>(std::make_shared<Config>(stand->configJson()));
    syncWait(App::setupDI());
    syncWait(registerLogger(false, std::nullopt, {capture}));
    secrets = std::make_shared<MemorySecretStore>();
    const QString ini = folder.filePath("prefs.ini");
    di.registerLazySingleton<ToolsStorage>([this, ini] {
        return std::make_shared<ToolsStorage>(
            secrets, [ini] { return std::make_unique<QSettings>(ini, QSettings::IniFormat); });
    });
    syncWait(di.get<ToolsStorage>()->init());
    di.get<CrashReporter>()->init(di.get<Config>()->crashReportDsn());
}

void BackendFixture::TearDown() {
    di.reset();
    stand.reset();
}
