#pragma once

#include <qcoro/qcorotask.h>
#include <QDateTime>
#include <QTimer>
#include <memory>
#include <optional>

#include "async/async_primitives.h"
#include "models/task_models.h"

// The screen's link to the terminals service: its own terminal identity, the last
// connect answer, subscribe, task polling and the periodic ping validation.
class ServiceTerminals {
public:
    static inline const QString keyStorage = QStringLiteral("ServiceTerminals.keyStorage");
    static inline const QString keyTerminalId = QStringLiteral("ServiceTerminals.keyTerminalId");
    static inline const QString defaultSource = QStringLiteral("ручной");

    void init();
    const QString& terminalId() const { return _terminalId; }
    const std::optional<ConnectResponse>& connectData() const { return _connectData; }
    void setData(std::optional<ConnectResponse> response);
    void clear();

    QCoro::Task<ConnectResponse> sendConnect(bool withProgressDialog,
                                             bool isShowDefaultErrors = true);
    QCoro::Task<QList<Attribute>> _buildConnectAttributes();
    void updateConfig(const TerminalConfigData& data);
    QString getSettingsPin() const;
    bool isOperational() const;
    void onDispose();

    // Subscribe and tasks.
    QCoro::Task<std::optional<TaskResponse>> sendSubscribe(bool isShowDefaultErrors = true,
                                                           QString source = defaultSource,
                                                           bool withProgressDialog = false);
    QCoro::Task<void> completeGuestScreenPingTask(QString taskId);
    void updateSubscribedAt() { _subscribedAt = QDateTime::currentDateTime(); }
    const std::optional<QDateTime>& subscribedAt() const { return _subscribedAt; }
    static std::optional<QString> _extractTaskErrorMessage(const std::optional<QJsonValue>& result);

    // Ping validation.
    void startSubscriptionTimer();
    bool isSubscriptionTimerActive() const {
        return _subscriptionTimer && _subscriptionTimer->isActive();
    }
    QCoro::Task<void> sendPing();

private:
    QCoro::Task<void> _onSubscriptionTimerFire();
    QCoro::Task<void> _runPingValidation();
    QCoro::Task<TaskResponse> _postPingTask();
    QCoro::Task<void> _handleSubscribeTaskResponse(TaskResponse response, QString source);
    QCoro::Task<TaskResponse> _resolveFinalTaskResponse(TaskResponse response);
    QCoro::Task<TaskResponse> _pollTaskUntilFinal(QString taskId);
    QCoro::Task<TaskResponse> _fetchTask(QString taskId);

    QString _terminalId;
    std::optional<ConnectResponse> _connectData;
    std::unique_ptr<QTimer> _subscriptionTimer;
    std::optional<QDateTime> _subscribedAt;
    std::shared_ptr<AsyncEvent> _pingValidation;
};
