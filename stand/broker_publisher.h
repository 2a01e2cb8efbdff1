#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include "stand_options.h"

struct amqp_connection_state_t_;

// What one operation on the broker came to; an empty error means it was done.
struct BrokerOutcome {
    QString error;
    bool ok() const { return error.isEmpty(); }
};

// The stand's one AMQP connection, on rabbitmq-c. Calls block, each step for at most a
// couple of seconds. Any failure drops the connection and the next call opens a new one,
// so a broker restart costs the stand nothing.
class BrokerPublisher {
public:
    explicit BrokerPublisher(BrokerSettings settings);
    ~BrokerPublisher();
    BrokerPublisher(const BrokerPublisher&) = delete;
    BrokerPublisher& operator=(const BrokerPublisher&) = delete;

    // Durable, not exclusive, not auto-deleted: the screen declares it passively later.
    BrokerOutcome declareQueue(const QString& queue);
    BrokerOutcome deleteQueue(const QString& queue);
    // A persistent message through the default exchange, confirmed by the broker; a
    // message no queue takes is a failure.
    BrokerOutcome publish(const QString& queue, const QByteArray& body,
                          const QByteArray& contentType = "application/json");

    // The queues declared here and not deleted since, in declaration order; a new
    // connection declares them again.
    const QStringList& declaredQueues() const { return _declared; }

private:
    BrokerOutcome open();
    BrokerOutcome declare(const QString& queue);
    bool stale() const;
    BrokerOutcome awaitConfirm(const QString& action, const QString& queue);
    // Logs one line; drops the connection unless it is still good.
    BrokerOutcome failed(const QString& action, const QString& reason, bool dropConnection = true);
    void drop();

    BrokerSettings _settings;
    amqp_connection_state_t_* _connection = nullptr;
    QStringList _declared;
};
