#pragma once

#include <qcoro/qcorotask.h>
#include <QDateTime>
#include <QTimer>
#include <memory>
#include <optional>

#include "backend/models/task_models.h"
#include "link/ping_validation.h"
#include "support/async/async_primitives.h"

// How a back-end call meets the person in front of the screen.
struct CallOptions {
    bool withProgressDialog = false;
    bool showDefaultErrors = true;
    // No progress, no error display: recoveries and timers.
    static CallOptions unattended() { return {false, false}; }
};

// "null" or the task result as text.
QString taskResultText(const std::optional<QJsonValue>& result);

// The screen's link to the terminals service: its own terminal identity, the last
// connect answer, subscribe and task polling; it drives the periodic ping validation.
class ServiceTerminals {
public:
    static inline const QString keyStorage = QStringLiteral("ServiceTerminals.keyStorage");
    static inline const QString keyTerminalId = QStringLiteral("ServiceTerminals.keyTerminalId");
    static inline const QString defaultSource = QStringLiteral("ручной");

    // Reads the identity and the stored connect answer (which holds the settings PIN).
    void init();
    // init() once the protected store has answered, unless done; completes at once after.
    QCoro::Task<void> restore();
    const QString& terminalId() const { return _terminalId; }
    const std::optional<ConnectResponse>& connectData() const { return _connectData; }
    void setData(std::optional<ConnectResponse> response);
    void clear();

    // Connects and starts the broker listener with the answer's credentials.
    QCoro::Task<ConnectResponse> sendConnect(CallOptions options);
    // Connect, then subscribe for a paired screen. The subscribe does not wait for the
    // listener's start, which pauses after the channel opens: the terminal's queue lives on
    // the broker and keeps what arrives meanwhile, so the current order shows at once. Fails
    // as the two calls in turn would; `failedStep` tells which.
    enum class LinkStep { connect, subscribe };
    QCoro::Task<void> connectAndSubscribe(CallOptions options, QString source,
                                          LinkStep* failedStep);
    QCoro::Task<QList<Attribute>> _buildConnectAttributes();
    void updateConfig(const TerminalConfigData& data);
    QString getSettingsPin() const;
    bool isOperational() const;
    void onDispose();

    // Subscribe and tasks.
    QCoro::Task<std::optional<TaskResponse>> sendSubscribe(CallOptions options = {},
                                                           QString source = defaultSource);
    QCoro::Task<void> completeGuestScreenPingTask(QString taskId);
    void updateSubscribedAt() { _subscribedAt = QDateTime::currentDateTime(); }
    const std::optional<QDateTime>& subscribedAt() const { return _subscribedAt; }
    static std::optional<QString> _extractTaskErrorMessage(const std::optional<QJsonValue>& result);

    QCoro::Task<TaskResponse> _fetchTask(QString taskId);

    // Ping validation.
    void startSubscriptionTimer();
    bool isSubscriptionTimerActive() const;
    QCoro::Task<void> sendPing();

private:
    void loadTerminalId();
    QCoro::Task<ConnectResponse> _sendConnectCall(CallOptions options);
    QCoro::Task<void> _handleSubscribeTaskResponse(TaskResponse response, QString source);
    QCoro::Task<TaskResponse> _resolveFinalTaskResponse(TaskResponse response);
    QCoro::Task<TaskResponse> _pollTaskUntilFinal(QString taskId);

    bool _restored = false;
    LifetimeWatch _lifetime;
    QString _terminalId;
    std::optional<ConnectResponse> _connectData;
    std::optional<QDateTime> _subscribedAt;
    PingValidation _pingValidation{*this};
};
