/*
 * Starts the stand, points the program's registry at it and takes both down again. The stand comes
 * first because the configuration needs its port, and the registry is emptied before the
 * configuration goes in. Storage and the crash reporter are then initialised through the registry,
 * so a test finds them ready.
 */
#include "common/backend_fixture.h"

#include <QSettings>
#include <QTcpSocket>

#include "backend/crash/crash_reporter.h"
#include "backend/json/json_reader.h"
#include "link/service_payloads.h"
#include "link/service_terminals.h"
#include "shell/app.h"
#include "support/di/registry.h"
#include "support/logging/logger.h"
#include "support/storage/tools_storage.h"

void BackendFixture::SetUp() {
    stand = std::make_unique<StandProcess>();
    capture = resetRegistryWithCapturingLogger();
    di.registerSingleton<Config>(std::make_shared<Config>(stand->configJson()));
    syncWait(App::setupDI());
    syncWait(registerLogger(false, std::nullopt, {capture}));
    secrets = std::make_shared<MemorySecretStore>();
    const QString ini = folder.filePath("prefs.ini");
    // The factory holds `this` and reads `secrets` when it runs, so `secrets` must be set before
    // the first lookup and the fixture must outlive the registration.
    di.registerLazySingleton<ToolsStorage>([this, ini] {
        return std::make_shared<ToolsStorage>(
            secrets, [ini] { return std::make_unique<QSettings>(ini, QSettings::IniFormat); });
    });
    syncWait(di.get<ToolsStorage>()->init());
    di.get<CrashReporter>()->init(di.get<Config>()->crashReportDsn());
}

void BackendFixture::TearDown() {
    // Services go first, while the stand they talk to is still running.
    di.reset();
    stand.reset();
}

bool BackendFixture::brokerAvailable() {
    QTcpSocket probe;
    probe.connectToHost(QStringLiteral("127.0.0.1"), 5672);
    return probe.waitForConnected(2000);
}

void BackendFixture::pairWithStandTerminal() {
    di.get<ServiceTerminals>()->init();
    di.get<ServicePayloads>()->setData(RootPayload::fromJson(JsonReader::parseObject(
        R"({"seconds_left":1,"payload":{"connection":{"terminal_id":"pos-terminal-7","component_name":"iiko-front-plugin"},
        "terminal_info":{"terminal":{"id":"term-7","name":"Касса 7"},"terminal_group":{"id":"g","name":"Зал"},
        "restaurant":{"name":"R","company_name":"C","address":""}}}})")));
}
