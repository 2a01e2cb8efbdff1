/*
 * Turns signals from the terminals service and requests from the control API into JSON messages,
 * which leave through one borrowed BrokerPublisher. A connect signal declares the terminal's
 * queue, and a ping task is later published to the queue named from the same two parts. The
 * publish methods wrap the caller's JSON in a task or config envelope or send it untouched. Broker
 * calls block the calling thread, so a slow broker also holds up the connect signal's sender.
 */
#include "broker_delivery.h"

#include <QDateTime>
#include <QTimer>
#include <QUuid>
#include <cstdio>

#include "json_text.h"
#include "stand_task.h"
#include "terminals_service.h"

namespace {

// `data` goes in as JSON text, so callers pass finished object bytes; added as a string it would
// arrive quoted.
QByteArray createTask(const QByteArray& data) {
    OrderedJson message;
    message.add(u"method", QStringLiteral("create_task")).addRaw(u"data", data);
    return message.bytes();
}

}  // namespace

BrokerDelivery::BrokerDelivery(BrokerPublisher& publisher, TerminalsService& terminals,
                               QObject* parent)
    : QObject(parent), _publisher(publisher), _terminals(terminals) {
    // Direct: the queue must exist before the connect answer is written, and the
    // service emits `connected` just before it returns that answer.
    connect(&terminals, &TerminalsService::connected, this, &BrokerDelivery::onConnected,
            Qt::DirectConnection);
    connect(&terminals, &TerminalsService::taskCreated, this, &BrokerDelivery::onTaskCreated,
            Qt::DirectConnection);
}

QString BrokerDelivery::queueName(const QString& terminalId, const QString& component) {
    return terminalId + u'-' + component;
}

// Tries the given component first, then the default screen component. "T1-guest-screen-app" with
// component "kiosk" fails on "-kiosk", matches "-guest-screen-app" and gives "T1". A name with
// neither suffix, or one that is nothing but a suffix, comes back whole, so a non-empty queue name
// never yields an empty id.
QString BrokerDelivery::terminalOf(const QString& queue, const QString& component) {
    const QString dash = QStringLiteral("-");
    for (const QString& suffix : {dash + component, dash + QLatin1String(screenComponent)}) {
        if (queue.endsWith(suffix) && queue.size() > suffix.size())
            return queue.chopped(suffix.size());
    }
    return queue;
}

BrokerOutcome BrokerDelivery::publishContext(const QString& queue, const QString& terminalId,
                                             const QString& component, const QByteArray& context,
                                             const std::optional<QString>& createdAt) {
    // The POS's context changes whether or not the screen hears of it.
    if (const auto parsed = JsonText::parseObject(context)) _terminals.setContext(*parsed);

    OrderedJson data;
    data.add(u"id", QUuid::createUuid().toString(QUuid::WithoutBraces))
        .add(u"terminal_id", terminalId)
        .add(u"component_key", component)
        .add(u"relative_expiration", contextExpirationSeconds)
        .add(u"method", QLatin1String(contextMethod))
        .addRaw(u"payload", context);
    if (createdAt) data.add(u"created_at", *createdAt);
    return _publisher.publish(queue, createTask(data.bytes()));
}

BrokerOutcome BrokerDelivery::publishConfig(const QString& queue, const QString& terminalId,
                                            const QString& component, const QByteArray& data) {
    // Built from the inside out, because the outer message embeds the finished bytes of the inner
    // one. The caller's JSON therefore sits two levels down, at data.data.
    OrderedJson inner;
    inner.add(u"terminal_id", terminalId).add(u"key", component).addRaw(u"data", data);
    OrderedJson message;
    message.add(u"method", QStringLiteral("update_config")).addRaw(u"data", inner.bytes());
    return _publisher.publish(queue, message.bytes());
}

BrokerOutcome BrokerDelivery::publishRaw(const QString& queue, const QByteArray& body) {
    return _publisher.publish(queue, body);
}

BrokerOutcome BrokerDelivery::deleteQueue(const QString& queue) {
    return _publisher.deleteQueue(queue);
}

void BrokerDelivery::onConnected(const QString& terminalId, const QString& component) {
    // A failure is logged by the publisher; the connect answer goes out regardless, as
    // it would from a back end whose broker is down.
    _publisher.declareQueue(queueName(terminalId, component));
}

// The delivery switch is read here, not when the timer fires, so turning it off does not recall
// pings already scheduled. The lambda copies the task because the reference may be gone by then,
// and even a delay of 0 waits for the event loop. With `this` as the timer's context, destroying
// the object cancels the call.
void BrokerDelivery::onTaskCreated(const StandTask& task) {
    if (task.method != QLatin1String(pingMethod)) return;
    if (!_deliverPings) {
        std::fprintf(stderr, "gs-stand: ping task %s not delivered (delivery is off)\n",
                     qPrintable(task.id));
        return;
    }
    // After the task answer is handed to the socket, as a back end that answers first.
    QTimer::singleShot(_pingDelayMs, this, [this, task] { deliverPing(task); });
}

// Reuses the id and creation time of the task, so the message can be matched to the task it came
// from. Nobody waits for the outcome, which is dropped; a failure shows only in the publisher's
// log line.
void BrokerDelivery::deliverPing(const StandTask& task) {
    OrderedJson data;
    data.add(u"id", task.id)
        .add(u"terminal_id", task.terminalId)
        .add(u"component_key", task.componentKey)
        .add(u"relative_expiration", task.relativeExpiration)
        .add(u"method", task.method)
        .add(u"payload", QJsonObject())
        .add(u"created_at", JsonText::timestamp(task.createdAt));
    _publisher.publish(queueName(task.terminalId, task.componentKey), createTask(data.bytes()));
}
