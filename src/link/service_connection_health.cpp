/*
 * Counts broker, context, subscribe and ping events over a window, logs the totals when a
 * repeating timer fires, and starts the next window from zero. The connected flag and the times of
 * the last events are not reset, so a summary can show a time from an earlier window. Several
 * marks are also passed on to StaleLinkGuard. Marks are counted from construction on; init()
 * starts the periodic summaries, and onDispose() stops them and logs what has gathered since the
 * last one.
 */
#include "link/service_connection_health.h"

#include <QStringList>

#include "backend/api/backend_clock.h"
#include "link/stale_link_guard.h"
#include "support/di/registry.h"
#include "support/logging/log.h"

namespace {

// Gives "null" for an event that has not happened since this object was made. The text carries no
// time zone.
QString formatTime(const std::optional<QDateTime>& time) {
    if (!time) return QStringLiteral("null");
    return time->toString(QStringLiteral("yyyy-MM-dd'T'HH:mm:ss.zzz"));
}

QString formatFlag(bool value) {
    return value ? QStringLiteral("true") : QStringLiteral("false");
}

// Takes the guard's method as a member pointer, so each mark names its own signal. Without a
// registered guard the signal is dropped, while the counting here goes on.
void tellGuard(void (StaleLinkGuard::*mark)()) {
    if (di.isRegistered<StaleLinkGuard>()) (di.get<StaleLinkGuard>().get()->*mark)();
}

}  // namespace

ServiceConnectionHealth::ServiceConnectionHealth()
    : ServiceConnectionHealth([] { return QDateTime::currentDateTime(); }) {}

// The window start is read through _clock in this list, so _clock must be declared before
// _windowStartedAt: members are initialised in the order of their declaration.
ServiceConnectionHealth::ServiceConnectionHealth(Clock clock,
                                                 std::chrono::milliseconds windowPeriod)
    : _clock(std::move(clock)), _windowPeriod(windowPeriod), _windowStartedAt(_clock()) {}

ServiceConnectionHealth::~ServiceConnectionHealth() = default;

// The flag holds the state at this moment, while the counter holds how often it was reached: three
// reconnects in one window add 3, yet the flag is simply true.
void ServiceConnectionHealth::markRabbitConnected() {
    _rabbitConnectedNow = true;
    ++_rabbitConnects;
    _lastRabbitConnectedAt = _clock();
    tellGuard(&StaleLinkGuard::markConsumerUp);
}

// Every call counts, even when the flag was already false.
void ServiceConnectionHealth::markRabbitDisconnected() {
    _rabbitConnectedNow = false;
    ++_rabbitDisconnects;
    _lastRabbitDisconnectedAt = _clock();
    tellGuard(&StaleLinkGuard::markConsumerDown);
}

// Leaves the connected flag alone and tells the guard nothing: an error by itself is not taken as
// a lost consumer.
void ServiceConnectionHealth::markRabbitError(const QString& error) {
    ++_rabbitErrors;
    _lastRabbitErrorAt = _clock();
    logE(QStringLiteral("Мониторинг подключения: ошибка Rabbit [") + error + QLatin1Char(']'));
}

void ServiceConnectionHealth::markRabbitMessageReceived() {
    ++_rabbitMessages;
}

// The reason text itself is the key, so a reason holding a changing value would open a new entry
// for each value and lengthen the summary.
void ServiceConnectionHealth::markRabbitIgnored(const QString& reason) {
    _increment(_ignoredByReason, reason);
}

void ServiceConnectionHealth::markRabbitDecodeError(const QString& error) {
    ++_rabbitDecodeErrors;
    logE(QStringLiteral("Мониторинг подключения: ошибка декодирования Rabbit [") + error +
         QLatin1Char(']'));
}

// createdAt serves only the log line; without it the update is still counted and the guard still
// told.
void ServiceConnectionHealth::markContextUpdated(const std::optional<QDateTime>& createdAt) {
    ++_contextUpdates;
    _lastContextUpdatedAt = _clock();
    tellGuard(&StaleLinkGuard::markContextAccepted);
    if (createdAt)
        logI(QStringLiteral("Мониторинг подключения: контекст обновлен createdAt[") +
             createdAt->toString(Qt::ISODateWithMs) + QLatin1Char(']'));
}

void ServiceConnectionHealth::markSubscribeSuccess(const QString& source) {
    ++_subscribeSuccesses;
    _lastSubscribeSuccessAt = _clock();
    _increment(_subscribeSuccessBySource, source);
}

// Each call adds one to the total and one to its source, so the counts by source add up to the
// total of the window.
void ServiceConnectionHealth::markSubscribeError(const QString& error, const QString& source) {
    ++_subscribeErrors;
    _lastSubscribeErrorAt = _clock();
    _increment(_subscribeErrorsBySource, source);
    logE(QStringLiteral("Мониторинг подключения: ошибка subscribe источник[") + source +
         QStringLiteral("] ошибка[") + error + QLatin1Char(']'));
}

void ServiceConnectionHealth::markPingSuccess() {
    ++_pingSuccesses;
    tellGuard(&StaleLinkGuard::markPingSucceeded);
}

// The text is optional: without it the failure is counted and passed to the guard, but no error
// line is written.
void ServiceConnectionHealth::markPingError(const std::optional<QString>& error) {
    ++_pingErrors;
    tellGuard(&StaleLinkGuard::markPingFailed);
    if (error)
        logE(QStringLiteral("Мониторинг подключения: ошибка ping [") + *error + QLatin1Char(']'));
}

// A second call replaces the timer and moves the window's start to now. The counters are not
// cleared, so marks made before the call appear in the next summary.
void ServiceConnectionHealth::init() {
    _windowTimer.reset();
    _windowStartedAt = _clock();
    _windowTimer = std::make_unique<QTimer>();
    // The timer is the connection's context: the callback dies with it.
    QObject::connect(_windowTimer.get(), &QTimer::timeout, _windowTimer.get(),
                     [this] { logWindowSummary(); });
    // Not single shot, so it keeps firing every period until it is destroyed.
    _windowTimer->start(_windowPeriod);
    const auto minutes = std::chrono::duration_cast<std::chrono::minutes>(_windowPeriod).count();
    logI(QStringLiteral("Мониторинг подключения запущен периодМинут[%1]").arg(minutes));
}

void ServiceConnectionHealth::logWindowSummary() {
    // Integer division cuts to whole minutes: a window of 299999 ms is logged as 4.
    const qint64 windowMinutes = _windowStartedAt.msecsTo(_clock()) / 60000;
    // The clock is optional; without it the offset and the far samples are both logged from 0.
    const auto clock =
        di.isRegistered<BackendClock>() ? di.get<BackendClock>() : std::shared_ptr<BackendClock>();
    const int farClockSamples = clock ? clock->farSamples() : 0;
    logI(QStringLiteral("Сводка состояния подключения окноМинут[") +
         QString::number(windowMinutes) + QStringLiteral("] rabbitПодключенСейчас[") +
         formatFlag(_rabbitConnectedNow) + QStringLiteral("] rabbitПодключения[") +
         QString::number(_rabbitConnects) + QStringLiteral("] rabbitОтключения[") +
         QString::number(_rabbitDisconnects) + QStringLiteral("] rabbitОшибки[") +
         QString::number(_rabbitErrors) + QStringLiteral("] rabbitСообщения[") +
         QString::number(_rabbitMessages) + QStringLiteral("] обновленияКонтекста[") +
         QString::number(_contextUpdates) + QStringLiteral("] ошибкиДекодированияRabbit[") +
         QString::number(_rabbitDecodeErrors) + QStringLiteral("] subscribeУспех[") +
         QString::number(_subscribeSuccesses) + QStringLiteral("] subscribeОшибки[") +
         QString::number(_subscribeErrors) + QStringLiteral("] pingУспех[") +
         QString::number(_pingSuccesses) + QStringLiteral("] pingОшибки[") +
         QString::number(_pingErrors) + QStringLiteral("] игнорыПоПричинам[") +
         _formatMap(_ignoredByReason) + QStringLiteral("] subscribeУспехПоИсточнику[") +
         _formatMap(_subscribeSuccessBySource) + QStringLiteral("] subscribeОшибкиПоИсточнику[") +
         _formatMap(_subscribeErrorsBySource) + QStringLiteral("] последнееПодключениеRabbit[") +
         formatTime(_lastRabbitConnectedAt) + QStringLiteral("] последнееОтключениеRabbit[") +
         formatTime(_lastRabbitDisconnectedAt) + QStringLiteral("] последняяОшибкаRabbit[") +
         formatTime(_lastRabbitErrorAt) + QStringLiteral("] последнееОбновлениеКонтекста[") +
         formatTime(_lastContextUpdatedAt) + QStringLiteral("] последнийУспехSubscribe[") +
         formatTime(_lastSubscribeSuccessAt) + QStringLiteral("] последняяОшибкаSubscribe[") +
         formatTime(_lastSubscribeErrorAt) + QStringLiteral("] смещениеЧасовСервераМс[") +
         QString::number(clock ? clock->offsetMs() : 0) +
         QStringLiteral("] большиеСмещенияЧасов[") +
         QString::number(farClockSamples - _farClockSamplesBefore) + QLatin1Char(']'));
    // farSamples() is treated as a running total, so each summary logs the difference from the one
    // before: 5 last time and 7 now gives 2. The new total may be kept only after the line above
    // has used the old one.
    _farClockSamplesBefore = farClockSamples;
    // Must follow the logging, since it wipes the very counts the summary prints.
    _resetWindow();
}

// The timer goes first so that no periodic summary can follow the final one. The last window is
// usually cut short, and its counts would otherwise go unlogged.
void ServiceConnectionHealth::onDispose() {
    _windowTimer.reset();
    logWindowSummary();
}

// A linear search over a list keeps the keys in the order they first appeared, and the summary
// prints them in that order. A new key starts at 1, so a listed count is never zero.
void ServiceConnectionHealth::_increment(Counts& counts, const QString& key) {
    for (auto& entry : counts) {
        if (entry.first == key) {
            ++entry.second;
            return;
        }
    }
    counts.append({key, 1});
}

// Entries (a, 2) and (b, 1) give "a:2,b:1"; an empty list gives "-", so the field in the summary
// is never blank.
QString ServiceConnectionHealth::_formatMap(const Counts& counts) {
    if (counts.isEmpty()) return QStringLiteral("-");
    QStringList entries;
    entries.reserve(counts.size());
    for (const auto& [key, value] : counts)
        entries << key + QLatin1Char(':') + QString::number(value);
    return entries.join(QLatin1Char(','));
}

// A counter added to the class must be cleared here too, or its figure would run on across
// windows. _farClockSamplesBefore is left out on purpose of the difference it serves: zeroing it
// would count old samples again.
void ServiceConnectionHealth::_resetWindow() {
    _windowStartedAt = _clock();
    _rabbitConnects = 0;
    _rabbitDisconnects = 0;
    _rabbitErrors = 0;
    _rabbitMessages = 0;
    _contextUpdates = 0;
    _rabbitDecodeErrors = 0;
    _subscribeSuccesses = 0;
    _subscribeErrors = 0;
    _pingSuccesses = 0;
    _pingErrors = 0;
    _ignoredByReason.clear();
    _subscribeSuccessBySource.clear();
    _subscribeErrorsBySource.clear();
}
