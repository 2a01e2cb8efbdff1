#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QObject>
#include <QString>
#include <QStringList>
#include <optional>

#include "broker_publisher.h"

class TerminalsService;
struct StandTask;

// The stand's side of the broker: declares a screen's queue when it connects, delivers
// its ping tasks, and publishes what tests ask for through the control API.
class BrokerDelivery : public QObject {
    Q_OBJECT

public:
    static constexpr auto pingMethod = "guest_screen_ping";
    static constexpr auto contextMethod = "gs_update_context";
    static constexpr auto screenComponent = "guest-screen-app";
    static constexpr int contextExpirationSeconds = 60;

    BrokerDelivery(BrokerPublisher& publisher, TerminalsService& terminals,
                   QObject* parent = nullptr);

    // Off simulates a broken delivery loop: ping tasks are then dropped.
    void setPingDelivery(bool deliver) { _deliverPings = deliver; }
    void setPingDelayMs(int ms) { _pingDelayMs = ms; }
    bool pingDelivery() const { return _deliverPings; }
    int pingDelayMs() const { return _pingDelayMs; }

    // `context` is the context's JSON text, published as written; `createdAt` none
    // leaves created_at out. It becomes the context subscribe tasks return too.
    BrokerOutcome publishContext(const QString& queue, const QString& terminalId,
                                 const QString& component, const QByteArray& context,
                                 const std::optional<QString>& createdAt);
    // `data` is JSON text, published as written.
    BrokerOutcome publishConfig(const QString& queue, const QString& terminalId,
                                const QString& component, const QByteArray& data);
    BrokerOutcome publishRaw(const QString& queue, const QByteArray& body);
    BrokerOutcome deleteQueue(const QString& queue);
    QStringList queues() const { return _publisher.declaredQueues(); }

    // The screen's queue: terminal id and component joined by "-".
    static QString queueName(const QString& terminalId, const QString& component);
    // The terminal id a queue name starts with, given the component it ends with.
    static QString terminalOf(const QString& queue, const QString& component);

private:
    void onConnected(const QString& terminalId, const QString& component);
    void onTaskCreated(const StandTask& task);
    void deliverPing(const StandTask& task);

    BrokerPublisher& _publisher;
    TerminalsService& _terminals;
    bool _deliverPings = true;
    int _pingDelayMs = 0;
};
