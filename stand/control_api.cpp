#include "control_api.h"

#include <QJsonArray>
#include <QJsonObject>

#include "fault_rules.h"
#include "json_text.h"
#include "payloads_service.h"
#include "request_journal.h"
#include "sinks.h"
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

}  // namespace

HttpReply ControlApi::handle(const StandRequest& request) {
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
        for (const StandTask& task : _parts.terminals.tasks()) items.append(task.toJson());
        return HttpReply::json(200, JsonText::array(items));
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
    return refused(404, QStringLiteral("unknown control path"));
}

HttpReply ControlApi::post(const QString& name, const StandRequest& request) {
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
    if (name == u"context") {
        _parts.terminals.setContext(*body);
        return ok();
    }
    if (name == u"subscribe-delay") {
        const QJsonValue ms = body->value(QLatin1String("ms"));
        if (!ms.isDouble() || ms.toInt(-1) < 0)
            return badBody(QStringLiteral("ms must be a number of at least 0"));
        _parts.terminals.setSubscribeDelay(ms.toInt());
        return ok();
    }
    if (name == u"codes") {
        const QJsonValue code = body->value(QLatin1String("code"));
        const QJsonValue payload = body->value(QLatin1String("payload"));
        if (!code.isString() || code.toString().isEmpty() || !payload.isObject())
            return badBody(QStringLiteral("code must be text and payload an object"));
        _parts.payloads.addCode(code.toString(), payload.toObject());
        return ok();
    }
    return refused(404, QStringLiteral("unknown control path"));
}
