/*
 * Keeps the debug switches in ToolsStorage and reads them afresh on each query, so no cached copy
 * can go stale. The block flag and the listeners live in memory only. Changes to the debug switch
 * or the block notify the listeners, while the slow-request setters store their value and then
 * rebuild the shared SlowRequestsOption from all three stored settings.
 */
#include "brand/service_tavlen_debug.h"

#include "support/di/registry.h"
#include "support/http/compact_log_interceptor.h"
#include "support/logging/logger.h"
#include "support/storage/tools_storage.h"

namespace {

std::shared_ptr<ToolsStorage> storage() {
    return di.get<ToolsStorage>();
}

}  // namespace

bool ServiceTavlenDebug::isDebugEnabled() const {
    // A stored true stays hidden until unblock() is called.
    return !_blocked && storage()->getBool(keyDebugEnabled, false);
}

void ServiceTavlenDebug::setDebugEnabled(bool value) {
    storage()->putBool(keyDebugEnabled, value);
    // Runs even if the value is the same or the service is still blocked, so listeners should ask
    // isDebugEnabled() for the answer.
    notifyDebugEnabled();
}

void ServiceTavlenDebug::unblock() {
    _blocked = false;
    notifyDebugEnabled();
}

int ServiceTavlenDebug::addDebugEnabledListener(std::function<void()> listener) {
    _listeners.emplace(_nextListenerId, std::move(listener));
    // Returns the id just used as the key, then advances it; the first id is 0.
    return _nextListenerId++;
}

void ServiceTavlenDebug::removeDebugEnabledListener(int id) {
    _listeners.erase(id);
}

void ServiceTavlenDebug::notifyDebugEnabled() {
    // A listener may remove itself.
    const auto listeners = _listeners;
    // Iterates over the copy: a listener removed during the round is still called in it, and one
    // added waits for the next.
    for (const auto& [id, listener] : listeners) listener();
}

bool ServiceTavlenDebug::isUseDefaultConfig() const {
    // The design reads it in tests that register no storage.
    if (!di.isRegistered<ToolsStorage>()) return false;
    return storage()->getBool(keyUseDefaultConfig);
}

void ServiceTavlenDebug::setUseDefaultConfig(bool value) {
    storage()->putBool(keyUseDefaultConfig, value);
}

bool ServiceTavlenDebug::isSavedLogsInFile() const {
    return storage()->getBool(keyCachedLogsInFile, false);
}

QCoro::Task<void> ServiceTavlenDebug::switchSavedLogsInFile() {
    const bool inFile = !isSavedLogsInFile();
    storage()->putBool(keyCachedLogsInFile, inFile);
    co_await updateLogger(inFile);
}

bool ServiceTavlenDebug::isSlowRequests() const {
    return storage()->getBool(keySlowRequests);
}

void ServiceTavlenDebug::setSlowRequests(bool value) {
    storage()->putBool(keySlowRequests, value);
    updateSlowRequests();
}

QString ServiceTavlenDebug::getSlowRequestsUrl() const {
    return storage()->getString(keySlowRequestsUrl);
}

void ServiceTavlenDebug::setSlowRequestsUrl(const QString& text) {
    storage()->putString(keySlowRequestsUrl, text);
    updateSlowRequests();
}

QString ServiceTavlenDebug::getSlowRequestsMs() const {
    return storage()->getString(keySlowRequestsMs);
}

void ServiceTavlenDebug::setSlowRequestsMs(const QString& text) {
    storage()->putString(keySlowRequestsMs, text);
    updateSlowRequests();
}

void ServiceTavlenDebug::updateSlowRequests() {
    bool isNumber = false;
    // With the switch on and a filter set, "250" gives a delay of 250, while "", "abc" and "-5"
    // all clear the option.
    int delayMs = getSlowRequestsMs().toInt(&isNumber);
    if (!isNumber) delayMs = 0;
    const QString url = getSlowRequestsUrl();
    SlowRequestsOption& option = SlowRequestsOption::current();
    if (isSlowRequests() && !url.isEmpty() && delayMs > 0)
        option = {url, delayMs};
    else
        option = {};
}
