#pragma once

#include <qcoro/qcorotask.h>
#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QPair>
#include <QString>
#include <QTimer>
#include <chrono>
#include <deque>
#include <functional>
#include <memory>
#include <optional>

#include "support/http/http_client.h"
#include "support/logging/log_outputs.h"

// What a shipped line is filed under: the installation, and the terminal and order the
// screen showed when the line was logged. Labels with no value are left out.
struct LogStreamLabels {
    QString guestId;
    QString terminalId;
    QString orderNum;
    QString orderId;

    QList<QPair<QString, QString>> present() const;
    bool operator==(const LogStreamLabels&) const = default;
};

// Collects every log event in memory and pushes them to the log server (Loki push API)
// every five minutes: at most 1001 events, none older than 24 hours. A failed push keeps
// the events for the next one; a "too far behind" answer drops what the server refuses.
class ServiceLogSender {
public:
    using Clock = std::function<std::chrono::system_clock::time_point()>;
    using LabelsSource = std::function<LogStreamLabels()>;

    static constexpr std::size_t maxEvents = 1001;
    // Bytes of all waiting texts together: between two pushes a run of cut 16 K lines
    // (whole contexts at debug level) would otherwise hold tens of megabytes. Kept as the
    // UTF-8 they are pushed in: most of a context is ASCII, at half the size of UTF-16.
    static constexpr qsizetype maxPendingBytes = 1024 * 1024;
    static constexpr auto maxAge = std::chrono::hours(24);
    static constexpr auto period = std::chrono::minutes(5);
    static constexpr auto pushTimeout = std::chrono::seconds(30);

    struct Entry {
        std::uint64_t serial;  // in logging order
        std::chrono::system_clock::time_point time;
        QByteArray message;  // UTF-8
        LogStreamLabels labels;
    };

    // Defaults: the system clock and the labels of the screen's own services.
    explicit ServiceLogSender(Clock now = {}, LabelsSource labels = {},
                              std::chrono::milliseconds timeout = pushTimeout);

    void addLog(const LogEvent& event);
    // Starts the push cycle; until then events only accumulate.
    void init();
    void updateTimer();
    QCoro::Task<void> sendLogs();

    const std::deque<Entry>& pending() const { return _pending; }
    qsizetype pendingBytes() const { return _pendingBytes; }
    bool isTimerActive() const { return _timer.isActive(); }

    // One stream per label set, in the order the sets first appear.
    static QByteArray pushBody(const std::deque<Entry>& batch);
    // The events before the server's cut-off in a "too far behind" answer, when it names one.
    static std::optional<QDateTime> serverCutOff(const QString& failure, QString* parseError);

private:
    void onFailure(const QString& text);
    void dropOlderThan(std::chrono::system_clock::time_point limit, std::size_t* dropped);
    void dropOldest();
    // Returns how many were dropped.
    std::size_t dropWhere(const std::function<bool(const Entry&)>& drop);

    Clock _now;
    LabelsSource _labels;
    std::deque<Entry> _pending;
    std::uint64_t _nextSerial = 0;
    qsizetype _pendingBytes = 0;
    QTimer _timer;
    std::chrono::milliseconds _timeout;
    std::shared_ptr<HttpClient> _client;
    bool _sending = false;
};

// The log output that feeds the sender.
class LogSenderOutput : public LogOutput {
public:
    explicit LogSenderOutput(std::function<std::shared_ptr<ServiceLogSender>()> sender)
        : _sender(std::move(sender)) {}
    void output(const OutputEvent& event) override;

private:
    std::function<std::shared_ptr<ServiceLogSender>()> _sender;
};
