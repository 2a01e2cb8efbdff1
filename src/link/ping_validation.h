#pragma once

#include <chrono>

#include <qcoro/qcorotask.h>
#include <QTimer>
#include <memory>

#include "backend/models/task_models.h"
#include "support/async/shared_outcome.h"

class ServiceTerminals;

// Proves at intervals that the whole live loop works: a ping task posted to this
// screen's own terminal must come back over the broker and be completed within 10 s;
// otherwise the link recovers. Driven by the subscription timer of ServiceTerminals.
class PingValidation {
public:
    // How long a posted ping may stay in process before the validation fails.
    static constexpr std::chrono::milliseconds taskTimeout{10000};

    explicit PingValidation(ServiceTerminals& terminals);

    void startSubscriptionTimer();
    void stopSubscriptionTimer();
    bool isSubscriptionTimerActive() const {
        return _subscriptionTimer && _subscriptionTimer->isActive();
    }
    // A second caller shares the validation in flight and gets its outcome.
    QCoro::Task<void> sendPing();

private:
    QCoro::Task<void> _onSubscriptionTimerFire();
    // Never fails: every failure is logged and reported.
    QCoro::Task<void> _runPingValidation();
    QCoro::Task<TaskResponse> _postPingTask();

    ServiceTerminals& _terminals;
    std::unique_ptr<QTimer> _subscriptionTimer;
    std::shared_ptr<SharedOutcome> _pingValidation;
};
