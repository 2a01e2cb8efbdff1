/*
 * Accepts crash reports and log pushes, judging them by path and method alone, and keeps their
 * headers and bodies for tests to read. Requests turned down for their path or method are not
 * kept.
 */
#include "sinks.h"

#include <QJsonObject>
#include <QUuid>

#include "json_text.h"

namespace {

// The event id from the envelope header (its first line), when there is one.
QString envelopeEventId(const QByteArray& body) {
    const qsizetype newline = body.indexOf('\n');
    // A body without a newline is taken as all header.
    const auto header = JsonText::parseObject(newline < 0 ? body : body.left(newline));
    if (!header) return {};
    return header->value(QLatin1String("event_id")).toString();
}

}  // namespace

QJsonArray RecordingSink::toJson() const {
    QJsonArray list;
    for (const SinkEntry& entry : _entries)
        list.append(QJsonObject{{"headers", Http::headersToJson(entry.headers)},
                                {"body", QString::fromUtf8(entry.body)}});
    return list;
}

HttpReply CrashSink::handle(const StandRequest& request) {
    const QStringList& s = request.segments;
    if (s.size() != 3 || s[2] != u"envelope") return HttpReply::notFound();
    if (!request.is("POST")) return HttpReply::methodNotAllowed();
    // Recorded before the body is parsed, so a malformed envelope is kept too.
    record(request);
    QString id = envelopeEventId(request.body);
    // A missing, empty or non-string event_id ends up here and gets a random id of 32 hex digits.
    if (id.isEmpty()) id = QString::fromLatin1(QUuid::createUuid().toByteArray(QUuid::Id128));
    return HttpReply::json(200, QJsonObject{{"id", id}});
}

HttpReply LogSink::handle(const StandRequest& request) {
    const QStringList& s = request.segments;
    // The size is tested first, so s[4] is read only when there are five segments.
    const bool push = (s.size() == 4 || (s.size() == 5 && s[4] == u"mobile")) && s[1] == u"api" &&
                      s[2] == u"v1" && s[3] == u"push";
    if (!push) return HttpReply::notFound();
    if (!request.is("POST")) return HttpReply::methodNotAllowed();
    record(request);
    return HttpReply::noContent();
}
