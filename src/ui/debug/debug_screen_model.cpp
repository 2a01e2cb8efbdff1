/*
 * Backs the debug screen: reads and changes the design overrides, the build config and the debug
 * switches. Most state lives in services found through di, and the getters ask them on each call,
 * so after a change the model only has to emit changed. The four text fields are the exception:
 * they are copies that fillFields loads and announces with fieldsChanged. Work that has to wait
 * runs in detached coroutines, which may outlive the model.
 */
#include "ui/debug/debug_screen_model.h"

#include <QPointer>

#include "brand/service_tavlen_build_config.h"
#include "brand/service_tavlen_debug.h"
#include "brand/service_tavlen_design.h"
#include "link/service_auth.h"
#include "support/async/unhandled.h"
#include "support/di/registry.h"
#include "support/events/app_events.h"
#include "support/events/tools_event_bus.h"
#include "support/logging/log.h"
#include "support/storage/tools_storage.h"
#include "support/tools/tools_flushbar.h"
#include "support/tools/tools_progress_indicator.h"
#include "ui/debug/debug_routes.h"
#include "ui/dialogs/status_dialog.h"

namespace {

// The default pill stands for no override at all; presetPill and themePill map the missing value
// back to the same pill.
std::optional<QString> overrideOf(const QString& pill) {
    if (pill == DebugScreenModel::defaultPill) return std::nullopt;
    return pill;
}

void postDesignUpdate() {
    di.get<ToolsEventBus>()->post(EventDesignUpdate{});
}

}  // namespace

DebugScreenModel::DebugScreenModel(QObject* parent) : QObject(parent) {
    // The listener captures this, so the destructor must remove it by the stored handle, or the
    // service would call into a destroyed model.
    _designListener = di.get<ServiceTavlenDesign>()->addDesignListener([this] { emit changed(); });
    fillFields();
}

DebugScreenModel::~DebugScreenModel() {
    di.get<ServiceTavlenDesign>()->removeDesignListener(_designListener);
}

void DebugScreenModel::fillFields() {
    const auto storage = di.get<ToolsStorage>();
    const auto debug = di.get<ServiceTavlenDebug>();
    _configUrl = storage->getString(keyDebugUrl);
    _configSecret = storage->getString(keyDebugSecret);
    _slowRequestsUrl = debug->getSlowRequestsUrl();
    _slowRequestsMs = debug->getSlowRequestsMs();
    emit fieldsChanged();
}

QString DebugScreenModel::currentPreset() const {
    // Reads the current design config, whereas presetPill reads the override held by the design
    // service; the two can differ.
    return currentDesignConfig().preset.value_or(QStringLiteral("null"));
}

QString DebugScreenModel::currentTheme() const {
    const auto& theme = currentDesignConfig().colorTheme;
    return theme ? colorThemeName(*theme) : QStringLiteral("null");
}

QString DebugScreenModel::presetPill() const {
    return di.get<ServiceTavlenDesign>()->preset.value_or(defaultPill);
}

QString DebugScreenModel::themePill() const {
    return di.get<ServiceTavlenDesign>()->colorTheme.value_or(defaultPill);
}

bool DebugScreenModel::useDefaultConfig() const {
    return di.get<ServiceTavlenDebug>()->isUseDefaultConfig();
}

bool DebugScreenModel::canUseBuiltInConfig() const {
    const auto config = di.get<ServiceTavlenBuildConfig>();
    // Needs both: a debug config to leave and a packaged one to return to.
    return config->debugConfigLoaded && config->hasPackagedConfig();
}

bool DebugScreenModel::slowRequests() const {
    return di.get<ServiceTavlenDebug>()->isSlowRequests();
}

bool DebugScreenModel::logsInFile() const {
    return di.get<ServiceTavlenDebug>()->isSavedLogsInFile();
}

void DebugScreenModel::choosePreset(const QString& pill) {
    di.get<ServiceTavlenDesign>()->setDesignConfigType(overrideOf(pill));
    emit changed();
}

void DebugScreenModel::chooseTheme(const QString& pill) {
    di.get<ServiceTavlenDesign>()->setDesignConfigColor(overrideOf(pill));
    emit changed();
}

void DebugScreenModel::setUseDefaultConfig(bool value) {
    // The flag is set first, so that both the design service and the listeners of the posted event
    // run with the new value in place.
    di.get<ServiceTavlenDebug>()->setUseDefaultConfig(value);
    di.get<ServiceTavlenDesign>()->onBuildConfigUpdate();
    postDesignUpdate();
    emit changed();
}

void DebugScreenModel::loadConfig(const QString& url, const QString& secret) {
    runDetached(load(url, secret));
}

// The strings are taken by value because the coroutine goes on after loadConfig has returned;
// references could dangle after the first co_await.
QCoro::Task<void> DebugScreenModel::load(QString url, QString secret) {
    // The screen may be closed during the fetch. The config is then still stored and applied; only
    // the steps that touch the model are skipped.
    const QPointer<DebugScreenModel> self(this);
    const auto progress = di.get<ToolsProgressIndicator>();
    const QString overlay = progress->show(false);
    std::optional<BuildConfig> loaded;
    // C++ allows no co_await inside a catch block, so the error is kept as text and the overlay is
    // hidden in one place for both outcomes.
    std::optional<QString> failure;
    try {
        loaded = co_await di.get<ServiceTavlenBuildConfig>()->fetchFromBackEnd(secret, url);
    } catch (const std::exception& error) {
        failure = errorText(error);
    }
    co_await progress->hide(overlay);
    // Returns before anything is stored, so a failed fetch leaves the saved address and secret as
    // they were.
    if (failure) {
        logE(QStringLiteral("Failed update build config"), *failure);
        di.get<ToolsFlushbar>()->showError(
            QStringLiteral("Не удалось обновить build config. Ошибка в логах"));
        co_return;
    }
    const auto config = di.get<ServiceTavlenBuildConfig>();
    config->debugUrl = url;
    config->debugSecret = secret;
    config->debugConfigLoaded = true;
    const auto storage = di.get<ToolsStorage>();
    // Saved before fillFields runs below, because that reads both values back from storage.
    storage->putString(keyDebugUrl, url);
    storage->putString(keyDebugSecret, secret);
    config->setBuildConfig(*loaded);
    // Posted after setBuildConfig, so listeners are told once the loaded config has been handed
    // over.
    postDesignUpdate();
    if (self) {
        self->fillFields();
        emit self->changed();
    }
    di.get<ToolsFlushbar>()->showMessage(QStringLiteral("Конфиг обновлен"));
}

void DebugScreenModel::useBuiltInConfig() {
    const auto config = di.get<ServiceTavlenBuildConfig>();
    config->resetDebugSettings();
    const auto storage = di.get<ToolsStorage>();
    // The keys go before fillFields, which would otherwise show the old values again, and before
    // init starts.
    storage->remove(keyDebugUrl);
    storage->remove(keyDebugSecret);
    config->debugConfigLoaded = false;
    fillFields();
    // Captures nothing and uses only di, since closeRequested below may end the model while init
    // is still waiting. The design update is posted once init has finished.
    runDetached([]() -> QCoro::Task<void> {
        co_await di.get<ServiceTavlenBuildConfig>()->init();
        postDesignUpdate();
    }());
    emit changed();
    emit closeRequested();
}

void DebugScreenModel::setSlowRequests(bool value) {
    di.get<ServiceTavlenDebug>()->setSlowRequests(value);
    emit changed();
}

// Updates the copy and the service but emits nothing: fieldsChanged comes only from fillFields, so
// typing does not make the fields reload. setSlowRequestsMs works the same way.
void DebugScreenModel::setSlowRequestsUrl(const QString& text) {
    _slowRequestsUrl = text;
    di.get<ServiceTavlenDebug>()->setSlowRequestsUrl(text);
}

void DebugScreenModel::setSlowRequestsMs(const QString& text) {
    _slowRequestsMs = text;
    di.get<ServiceTavlenDebug>()->setSlowRequestsMs(text);
}

void DebugScreenModel::switchLogsInFile() {
    const QPointer<DebugScreenModel> self(this);
    // changed waits until the switch is complete, so that logsInFile is read again with the new
    // state. The guarded pointer travels as a parameter and is empty if the model has gone by
    // then.
    runDetached([](QPointer<DebugScreenModel> self) -> QCoro::Task<void> {
        co_await di.get<ServiceTavlenDebug>()->switchSavedLogsInFile();
        if (self) emit self->changed();
    }(self));
}

void DebugScreenModel::reset() {
    // Runs to its end before the reconnect coroutine is created, so the reconnect starts with the
    // app state already cleared.
    di.get<ServiceAuth>()->clearApp();
    runDetached(StatusDialog::forgetPairingAndReconnect());
}

void DebugScreenModel::openLogs() {
    DebugRoutes::openLogs({QStringLiteral("Request"), QStringLiteral("ToolsStorage"), QString()});
}
