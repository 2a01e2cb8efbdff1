#pragma once

#include <QDateTime>
#include <QList>
#include <QPair>
#include <QString>
#include <QTimer>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>

// Counts what happens on the terminal link and writes one summary line per window to the
// program log, then counts afresh. Nothing reads its counts to decide; it passes the link's
// ups and downs on to the stale-link guard.
class ServiceConnectionHealth {
public:
    using Clock = std::function<QDateTime()>;
    static constexpr std::chrono::milliseconds defaultWindowPeriod = std::chrono::minutes(30);

    ServiceConnectionHealth();
    explicit ServiceConnectionHealth(Clock clock,
                                     std::chrono::milliseconds windowPeriod = defaultWindowPeriod);
    ServiceConnectionHealth(const ServiceConnectionHealth&) = delete;
    ServiceConnectionHealth& operator=(const ServiceConnectionHealth&) = delete;
    ~ServiceConnectionHealth();

    void markRabbitConnected();
    void markRabbitDisconnected();
    void markRabbitError(const QString& error);
    void markRabbitMessageReceived();
    void markRabbitIgnored(const QString& reason);
    void markRabbitDecodeError(const QString& error);
    void markContextUpdated(const std::optional<QDateTime>& createdAt = std::nullopt);
    void markSubscribeSuccess(const QString& source);
    void markSubscribeError(const QString& error, const QString& source);
    void markPingSuccess();
    void markPingError(const std::optional<QString>& error = std::nullopt);

    // Starts a fresh window and the periodic summary; a second call restarts both.
    void init();
    // Writes the summary of the current window and starts the next one.
    void logWindowSummary();
    // Stops the periodic summary and writes the last, partial window.
    void onDispose();

private:
    // Text keys kept in first-seen order, as the summary prints them.
    using Counts = QList<QPair<QString, int>>;

    static void _increment(Counts& counts, const QString& key);
    static QString _formatMap(const Counts& counts);
    void _resetWindow();

    Clock _clock;
    std::chrono::milliseconds _windowPeriod;

    std::unique_ptr<QTimer> _windowTimer;
    QDateTime _windowStartedAt;
    bool _rabbitConnectedNow = false;
    std::optional<QDateTime> _lastRabbitConnectedAt;
    std::optional<QDateTime> _lastRabbitDisconnectedAt;
    std::optional<QDateTime> _lastRabbitErrorAt;
    std::optional<QDateTime> _lastContextUpdatedAt;
    std::optional<QDateTime> _lastSubscribeSuccessAt;
    std::optional<QDateTime> _lastSubscribeErrorAt;

    int _rabbitConnects = 0;
    int _rabbitDisconnects = 0;
    int _rabbitErrors = 0;
    int _rabbitMessages = 0;
    int _contextUpdates = 0;
    int _rabbitDecodeErrors = 0;
    int _subscribeSuccesses = 0;
    int _subscribeErrors = 0;
    int _pingSuccesses = 0;
    int _pingErrors = 0;
    Counts _ignoredByReason;
    Counts _subscribeSuccessBySource;
    Counts _subscribeErrorsBySource;
    // The back end's clock counts its far answers since the start; a window shows its own.
    int _farClockSamplesBefore = 0;
};
