/*
 * Maps control requests, by HTTP method and the second path segment, onto calls to the stand's
 * other services and wraps the results in JSON replies. handle() answers reads and deletes itself
 * and passes POSTs to post(), which offers those with a JSON object body to postBroker() before
 * trying its own names. Arguments are checked before a service is changed, so a 400 leaves things
 * as they were. Unknown paths give 404 and failed broker operations 502. The settings changed here
 * are held by the referenced parts or by StandClock, not by this class.
 */
#include "control_api.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonObject>
#include <QStringList>

#include "broker_delivery.h"
#include "fault_rules.h"
#include "json_text.h"
#include "payloads_service.h"
#include "request_journal.h"
#include "scenario_player.h"
#include "sinks.h"
#include "stand_clock.h"
#include "tcp_proxy.h"
#include "terminals_service.h"
#include "token_service.h"

namespace {

HttpReply ok() {
    return HttpReply::json(200, QJsonObject{{"ok", true}});
}

HttpReply refused(int status, const QString& error) {
    return HttpReply::json(status, QJsonObject{{"ok", false}, {"error", error}});
}

HttpReply badBody(const QString& error) {
    return refused(400, error);
}

// 502 sets a broker failure apart from a bad request: publishing to a queue that does not exist
// passes the body checks and then comes back as 502 with "no queue named ..." as the error.
HttpReply brokerReply(const BrokerOutcome& outcome) {
    return outcome.ok() ? ok() : refused(502, outcome.error);
}

// A text member that may be absent (then `fallback`); none when it is of another kind.
std::optional<QString> optionalText(const QJsonObject& body, QLatin1String key,
                                    const QString& fallback) {
    // Null is a value of its own and not an absent member: {"component": null} gives none and so a
    // 400 from the caller, while leaving the member out gives the fallback.
    const QJsonValue value = body.value(key);
    if (value.isUndefined()) return fallback;
    if (!value.isString()) return std::nullopt;
    return value.toString();
}

}  // namespace

HttpReply ControlApi::handle(const StandRequest& request) {
    // The exact count also makes the index on the next line valid, and it turns away longer paths
    // instead of ignoring their tail.
    if (request.segments.size() != 2) return refused(404, QStringLiteral("unknown control path"));
    const QString& name = request.segments[1];
    const bool get = request.is("GET");
    const bool remove = request.is("DELETE");

    if (name == u"health" && get) return ok();
    if (name == u"requests" && get) return HttpReply::json(200, _parts.journal.toJson());
    if (name == u"requests" && remove) {
        _parts.journal.clear();
        return ok();
    }
    if (name == u"faults" && get) return HttpReply::json(200, _parts.faults.toJson());
    if (name == u"faults" && remove) {
        _parts.faults.clear();
        return ok();
    }
    if (name == u"envelopes" && get) return HttpReply::json(200, _parts.crashes.toJson());
    if (name == u"envelopes" && remove) {
        _parts.crashes.clear();
        return ok();
    }
    if (name == u"logs" && get) return HttpReply::json(200, _parts.logs.toJson());
    if (name == u"logs" && remove) {
        _parts.logs.clear();
        return ok();
    }
    if (name == u"context" && get) return HttpReply::json(200, _parts.terminals.context());
    if (name == u"tasks" && get) {
        QList<QByteArray> items;
        // Each task supplies finished JSON bytes, which are joined as text. Going through
        // QJsonObject would sort the keys.
        for (const StandTask& task : _parts.terminals.tasks()) items.append(task.toJson());
        return HttpReply::json(200, JsonText::array(items));
    }
    if (name == u"queues" && get)
        return HttpReply::json(200, QJsonArray::fromStringList(_parts.broker.queues()));
    if (name == u"ping-delivery" && get)
        return HttpReply::json(200, QJsonObject{{"deliver", _parts.broker.pingDelivery()},
                                                {"delayMs", _parts.broker.pingDelayMs()}});
    if (name == u"broker" && get) return brokerLink();
    if (name == u"scenario" && get) return HttpReply::json(200, _parts.scenario.status());
    if (name == u"scenario" && remove) {
        _parts.scenario.stop();
        return ok();
    }
    if (name == u"connects" && get) {
        QJsonArray list;
        for (const ConnectRecord& record : _parts.terminals.connects())
            list.append(QJsonObject{{"terminal_id", record.terminalId},
                                    {"component", record.component},
                                    {"attributes", record.attributes}});
        return HttpReply::json(200, list);
    }
    if (request.is("POST")) return post(name, request);
    // Also reached by a known name with a method it does not support, such as DELETE on tasks, so
    // a 404 here does not prove that the name is wrong.
    return refused(404, QStringLiteral("unknown control path"));
}

HttpReply ControlApi::post(const QString& name, const StandRequest& request) {
    // This command and the next come before the body is parsed, so they work with an empty body;
    // the names further down require a JSON object even if it is empty.
    if (name == u"expire-tokens") {
        _parts.tokens.expireAccessTokens();
        return ok();
    }
    if (name == u"revoke-refresh") {
        _parts.tokens.revokeRefreshTokens();
        return ok();
    }

    const auto body = JsonText::parseObject(request.body);
    if (!body) return badBody(QStringLiteral("the body must be a JSON object"));

    // A reply, even an error reply, means the name was a broker route and the search ends here.
    // None lets the names below have their turn.
    if (auto reply = postBroker(name, request, *body)) return *reply;
    if (name == u"scenario") return postScenario(*body);
    if (name == u"broker") return postBrokerLink(*body);
    if (name == u"faults") {
        QString error;
        const auto rule = FaultRule::fromJson(*body, &error);
        if (!rule) return badBody(error);
        _parts.faults.add(*rule);
        return ok();
    }
    if (name == u"token-password") {
        const QJsonValue password = body->value(QLatin1String("password"));
        if (!password.isString()) return badBody(QStringLiteral("password must be text"));
        _parts.tokens.setPassword(password.toString());
        return ok();
    }
    if (name == u"token-prefixes") {
        const QJsonValue access = body->value(QLatin1String("access"));
        const QJsonValue refresh = body->value(QLatin1String("refresh"));
        // Both are required, so a test that wants to change one prefix has to send the other along
        // with it.
        if (!access.isString() || !refresh.isString())
            return badBody(QStringLiteral("access and refresh must be text"));
        _parts.tokens.setTokenPrefixes(access.toString(), refresh.toString());
        return ok();
    }
    if (name == u"settings-pin") {
        const QJsonValue pin = body->value(QLatin1String("pin"));
        if (!pin.isString()) return badBody(QStringLiteral("pin must be text"));
        _parts.terminals.setSettingsPin(pin.toString());
        return ok();
    }
    if (name == u"context") {
        _parts.terminals.setContext(*body);
        return ok();
    }
    if (name == u"clock") {
        const QJsonValue seconds = body->value(QLatin1String("shiftSeconds"));
        if (!seconds.isDouble()) return badBody(QStringLiteral("shiftSeconds must be a number"));
        // The cast cuts off the fraction: 90.7 becomes 90 and -90.7 becomes -90. Negative shifts
        // are accepted.
        StandClock::setShiftSeconds(qint64(seconds.toDouble()));
        return ok();
    }
    if (name == u"subscribe-delay") {
        const QJsonValue ms = body->value(QLatin1String("ms"));
        // toInt(-1) falls back to -1 for a number that is not whole or does not fit an int, so 1.5
        // is refused by the same test as -5.
        if (!ms.isDouble() || ms.toInt(-1) < 0)
            return badBody(QStringLiteral("ms must be a number of at least 0"));
        _parts.terminals.setSubscribeDelay(ms.toInt());
        return ok();
    }
    if (name == u"codes") {
        // Either names the code or gets a new one; the payload defaults to the built-in one.
        const QJsonValue code = body->value(QLatin1String("code"));
        const QJsonValue payload = body->value(QLatin1String("payload"));
        // Absent is fine for both, but null is not, nor is an empty code. After this check "not a
        // string" can only mean that the code was left out, which the call below relies on when it
        // passes an empty name.
        if ((!code.isUndefined() && (!code.isString() || code.toString().isEmpty())) ||
            (!payload.isUndefined() && !payload.isObject()))
            return badBody(QStringLiteral("code must be text and payload an object"));
        const QString added = _parts.payloads.addCode(
            code.isString() ? code.toString() : QString(),
            payload.isObject() ? payload.toObject() : PayloadsService::builtInPayload());
        // Returns the code that was stored, the only way for a test that named none to learn it.
        return HttpReply::json(200, QJsonObject{{"ok", true}, {"code", added}});
    }
    return refused(404, QStringLiteral("unknown control path"));
}

HttpReply ControlApi::postScenario(const QJsonObject& body) {
    ScenarioPlayer::Settings settings;
    const QJsonValue queue = body.value(QLatin1String("queue"));
    const QJsonValue loop = body.value(QLatin1String("loop"));
    const QJsonValue stepMs = body.value(QLatin1String("stepMs"));
    // An absent queue keeps the default of Settings; an empty name is refused, so that it cannot
    // replace that default.
    if (!(queue.isUndefined() || (queue.isString() && !queue.toString().isEmpty())))
        return badBody(QStringLiteral("queue must be a queue name"));
    if (!(loop.isUndefined() || loop.isBool()))
        return badBody(QStringLiteral("loop must be true or false"));
    // A fractional or oversized step turns into -1 here and is refused. The later toInt()
    // therefore uses its default only when the member is absent and never hides a bad value.
    if (!(stepMs.isUndefined() ||
          (stepMs.isDouble() && stepMs.toInt(-1) >= ScenarioPlayer::minStepMs)))
        return badBody(QStringLiteral("stepMs must be a number of at least %1")
                           .arg(ScenarioPlayer::minStepMs));
    if (queue.isString()) settings.queue = queue.toString();
    // An absent `loop` counts as true, so a scenario repeats unless the test sends false.
    settings.loop = loop.toBool(true);
    settings.stepMs = stepMs.toInt(ScenarioPlayer::defaultStepMs);
    QString error;
    // The request itself was well formed by now, so a failed start is reported as 500 and not as
    // 400.
    if (!_parts.scenario.start(settings, &error)) return refused(500, error);
    return HttpReply::json(200, _parts.scenario.status());
}

HttpReply ControlApi::brokerLink() const {
    // Without a relay both flags are false: the link cannot be cut, so `cut` says nothing about
    // whether the broker is reachable. With a relay, `cut` is the reverse of its open state.
    const TcpProxy* relay = _parts.brokerRelay;
    return HttpReply::json(200, QJsonObject{{"relay", relay != nullptr},
                                            {"cut", relay != nullptr && !relay->isOpen()}});
}

HttpReply ControlApi::postBrokerLink(const QJsonObject& body) {
    const QJsonValue cut = body.value(QLatin1String("cut"));
    if (!cut.isBool()) return badBody(QStringLiteral("cut must be true or false"));
    // Checked after the body, so a malformed request gets 400 in either mode. 409 means that the
    // request is fine but this run of the stand has no relay to act on.
    if (!_parts.brokerRelay)
        return refused(409, QStringLiteral("the broker link is direct; start with --broker-relay"));
    // `cut` and open are opposites, hence the negation. The reply then reads the state back from
    // the relay instead of echoing the request.
    _parts.brokerRelay->setOpen(!cut.toBool());
    return brokerLink();
}

std::optional<HttpReply> ControlApi::postBroker(const QString& name, const StandRequest& request,
                                                const QJsonObject& body) {
    BrokerDelivery& broker = _parts.broker;
    if (name == u"ping-delivery") {
        const QJsonValue deliver = body.value(QLatin1String("deliver"));
        const QJsonValue delay = body.value(QLatin1String("delayMs"));
        // Both members are checked before either is applied, so {"deliver": false, "delayMs": -1}
        // changes nothing. An empty object is refused too, since it would be answered with ok and
        // have no effect.
        if (!(deliver.isUndefined() || deliver.isBool()) ||
            !(delay.isUndefined() || (delay.isDouble() && delay.toInt(-1) >= 0)) ||
            (deliver.isUndefined() && delay.isUndefined()))
            return badBody(QStringLiteral("give deliver (true or false) and/or delayMs (>= 0)"));
        if (deliver.isBool()) broker.setPingDelivery(deliver.toBool());
        if (delay.isDouble()) broker.setPingDelayMs(delay.toInt());
        return ok();
    }

    static const QStringList routes{"publish-context", "publish-config", "publish-raw",
                                    "delete-queue"};
    // Has to come before the queue check; otherwise a POST to clock or faults would be turned down
    // for lacking a queue.
    if (!routes.contains(name)) return std::nullopt;
    const QJsonValue queueValue = body.value(QLatin1String("queue"));
    if (!queueValue.isString() || queueValue.toString().isEmpty())
        return badBody(QStringLiteral("queue must be a queue name"));
    const QString queue = queueValue.toString();

    if (name == u"delete-queue") return brokerReply(broker.deleteQueue(queue));
    if (name == u"publish-raw") {
        // Any text will do, JSON or not, so a test can put a malformed message on the queue. It is
        // still published with the publisher's default content type.
        const QJsonValue text = body.value(QLatin1String("body"));
        if (!text.isString()) return badBody(QStringLiteral("body must be text"));
        return brokerReply(broker.publishRaw(queue, text.toString().toUtf8()));
    }

    // Settled before the terminal id, whose fallback cuts the component off the queue name. With
    // only the queue "T1-guest-screen-app" given, the component is "guest-screen-app" and the
    // terminal id "T1".
    const auto component = optionalText(body, QLatin1String("component"),
                                        QLatin1String(BrokerDelivery::screenComponent));
    if (!component) return badBody(QStringLiteral("component must be text"));
    const auto terminalId = optionalText(body, QLatin1String("terminalId"),
                                         BrokerDelivery::terminalOf(queue, *component));
    if (!terminalId) return badBody(QStringLiteral("terminalId must be text"));

    if (name == u"publish-config") {
        // Any JSON value, published as written, so that tests can send odd shapes too.
        const auto data = JsonText::rawMember(request.body, u"data");
        if (!data) return badBody(QStringLiteral("data is missing"));
        return brokerReply(broker.publishConfig(queue, *terminalId, *component, *data));
    }

    // The unconditional *context in the publish call below relies on this check having found the
    // member.
    if (!body.value(QLatin1String("context")).isObject())
        return badBody(QStringLiteral("context must be an object"));
    // Three cases: absent takes the present time from the stand's clock, text is sent as given
    // without a check of its format, and null leaves `createdAtText` empty so that the message has
    // no created_at at all.
    const QJsonValue createdAt = body.value(QLatin1String("createdAt"));
    std::optional<QString> createdAtText;
    if (createdAt.isUndefined())
        createdAtText = JsonText::timestamp(StandClock::now());
    else if (createdAt.isString())
        createdAtText = createdAt.toString();
    else if (!createdAt.isNull())
        return badBody(QStringLiteral("createdAt must be text or null"));
    // As written: key order and the digits of decimal numbers stay as the test sent them.
    const auto context = JsonText::rawMember(request.body, u"context");
    return brokerReply(
        broker.publishContext(queue, *terminalId, *component, *context, createdAtText));
}
