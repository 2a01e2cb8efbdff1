/*
 * Keeps terminals, connect records and tasks in memory and answers the HTTP calls on them, with
 * signals announcing what happened. handle picks the operation from the shape of the path and the
 * verb. A task starts with status 0 and gets its outcome from the client through completeTask or,
 * for the subscribe method, from a timer that runs finishSubscribe with the context current at
 * that time. Entries are updated in place and not removed, so ids stay valid for the life of the
 * service.
 */
#include "terminals_service.h"

#include <QJsonDocument>
#include <QTimer>
#include <QUuid>
#include <utility>

#include "json_text.h"
#include "multipart_form.h"
#include "stand_clock.h"

namespace {

// The context subscribe tasks finish with until setContext replaces it.
QJsonObject idleContext() {
    return {
        {"terminalId", "pos-terminal-7"},
        {"roundingRule", "Down"},
        {"greetingText", QStringLiteral("Добро пожаловать!")},
        {"orderOpened", false},
        {"greetingPromoImages", QJsonArray()},
    };
}

QString newId() {
    return QUuid::createUuid().toString(QUuid::WithoutBraces);
}

HttpReply invalidBody() {
    return HttpReply::detail(422, QStringLiteral("Invalid body"));
}

HttpReply taskNotFound() {
    return HttpReply::detail(404, QStringLiteral("Task not found"));
}

}  // namespace

TerminalsService::TerminalsService(BrokerSettings broker, QObject* parent)
    : QObject(parent), _broker(std::move(broker)), _context(idleContext()) {}

HttpReply TerminalsService::handle(const StandRequest& request) {
    const QStringList& s = request.segments;
    // The size check guards the indexes; five segments is the shortest known path, as in
    // terminals/api/v1/tasks/42, where s[4] is the task id. Below, a known path with the wrong
    // verb gets methodNotAllowed, while an unknown path gets notFound.
    if (s.size() < 5 || s[1] != u"api" || s[2] != u"v1") return HttpReply::notFound();

    // terminals/api/v1/terminals/{terminalId}/components/{component}/{connect|tasks}
    if (s.size() == 8 && s[3] == u"terminals" && s[5] == u"components") {
        if (s[7] == u"connect") {
            if (!request.is("PUT")) return HttpReply::methodNotAllowed();
            return connect(request, s[4], s[6]);
        }
        if (s[7] == u"tasks") {
            if (!request.is("POST")) return HttpReply::methodNotAllowed();
            return createTask(request, s[4], s[6]);
        }
    }
    // terminals/api/v1/tasks/{taskId}
    if (s.size() == 5 && s[3] == u"tasks") {
        if (request.is("GET")) return getTask(s[4]);
        if (request.is("PUT")) return completeTask(request, s[4]);
        return HttpReply::methodNotAllowed();
    }
    return HttpReply::notFound();
}

void TerminalsService::setContext(const QJsonObject& context) {
    // A subscribe task still waiting for its timer will finish with this new context; finished
    // tasks keep the one they were given.
    _context = context;
    emit contextChanged(_context);
}

QList<StandTask> TerminalsService::tasks() const {
    QList<StandTask> list;
    // QHash has no useful order, so _taskOrder supplies the order of creation.
    for (const QString& id : _taskOrder) list.append(_tasks.value(id));
    return list;
}

std::optional<StandTask> TerminalsService::task(const QString& id) const {
    const auto found = _tasks.constFind(id);
    if (found == _tasks.constEnd()) return std::nullopt;
    return *found;
}

std::optional<ConnectRecord> TerminalsService::lastConnect(const QString& terminalId) const {
    // Searched from the back, so the newest connect of the terminal wins.
    for (auto it = _connects.crbegin(); it != _connects.crend(); ++it)
        if (it->terminalId == terminalId) return *it;
    return std::nullopt;
}

HttpReply TerminalsService::connect(const StandRequest& request, const QString& terminalId,
                                    const QString& component) {
    const auto body = JsonText::parseObject(request.body);
    // A missing attributes member reads as undefined and fails isArray too. Nothing has been
    // stored yet at this point.
    if (!body || !body->value(QLatin1String("attributes")).isArray()) return invalidBody();
    const QJsonArray attributes = body->value(QLatin1String("attributes")).toArray();

    // The first connect gives a terminal its id and the next number, and later ones reuse both:
    // with two terminals known, a new one gets number 3.
    auto terminal = _terminals.find(terminalId);
    if (terminal == _terminals.end())
        terminal =
            _terminals.insert(terminalId, {newId(), static_cast<int>(_terminals.size()) + 1});
    _connects.append({terminalId, component, attributes, StandClock::now()});

    // The port is sent as text, "5672" rather than 5672.
    const QJsonObject rabbit{
        {"user", _broker.user}, {"password", _broker.password},          {"vhost", _broker.vhost},
        {"host", _broker.host}, {"port", QString::number(_broker.port)},
    };
    const QJsonObject config{
        {"data", QJsonObject{{"session_timeout_minutes", 30}, {"settings_pin", _settingsPin}}}};
    OrderedJson answer;
    answer.add(u"id", terminal->id)
        .add(u"number", terminal->number)
        .add(u"rabbit_mq_config", rabbit)
        .add(u"config", config)
        .add(u"attributes", attributes)
        .add(u"tasks", QJsonArray());
    // The record is already stored, so a directly connected slot can find it with lastConnect;
    // such slots run before the client gets its answer.
    emit connected(terminalId, component);
    return HttpReply::json(200, answer.bytes());
}

HttpReply TerminalsService::createTask(const StandRequest& request, const QString& terminalId,
                                       const QString& component) {
    const auto body = JsonText::parseObject(request.body);
    if (!body) return invalidBody();
    const QJsonValue method = body->value(QLatin1String("method"));
    const QJsonValue expiration = body->value(QLatin1String("relative_expiration"));
    const QJsonValue payload = body->value(QLatin1String("payload"));
    if (!method.isString() || !(expiration.isUndefined() || expiration.isDouble()))
        return invalidBody();

    StandTask task;
    task.id = newId();
    task.terminalId = terminalId;
    task.componentKey = component;
    task.relativeExpiration = static_cast<qint64>(expiration.toDouble());
    task.method = method.toString();
    // A null payload counts as absent, so the task's JSON leaves the member out.
    if (!payload.isUndefined() && !payload.isNull()) task.payload = payload;
    task.createdAt = task.updatedAt = StandClock::now();
    // Stored before the signal goes out, so slots can look the task up by id.
    _tasks.insert(task.id, task);
    _taskOrder.append(task.id);

    // The timer keeps the id instead of an iterator, which later inserts could invalidate. It
    // fires from the event loop, so the answer below still shows status 0.
    if (task.method == QLatin1String(subscribeMethod))
        QTimer::singleShot(_subscribeDelayMs, this, [this, id = task.id] { finishSubscribe(id); });
    emit taskCreated(task);
    return HttpReply::json(200, task.toJson());
}

HttpReply TerminalsService::getTask(const QString& id) const {
    const auto found = _tasks.constFind(id);
    if (found == _tasks.constEnd()) return taskNotFound();
    return HttpReply::json(200, found->toJson());
}

HttpReply TerminalsService::completeTask(const StandRequest& request, const QString& id) {
    const auto found = _tasks.find(id);
    if (found == _tasks.end()) return taskNotFound();

    // All checks come before the first change, so a refused body leaves the task as it was. A
    // status of " 2 " is read as 2, while "done" is refused.
    const auto fields =
        MultipartForm::parse(request.body, MultipartForm::boundary(request.header("content-type")));
    if (!fields || !fields->contains(QStringLiteral("status"))) return invalidBody();
    bool isNumber = false;
    const int status = fields->value(QStringLiteral("status")).trimmed().toInt(&isNumber);
    if (!isNumber) return invalidBody();

    found->status = status;
    if (fields->contains(QStringLiteral("result"))) {
        const QByteArray text = fields->value(QStringLiteral("result"));
        // Text that parseValue does not accept is kept as a plain string. Without a result field,
        // an earlier result stays.
        found->result = JsonText::parseValue(text).value_or(QJsonValue(QString::fromUtf8(text)));
    }
    found->updatedAt = StandClock::now();
    // Slots get a copy, because one that adds a task could rehash _tasks and leave found dangling.
    const StandTask task = *found;
    emit taskUpdated(task);
    return HttpReply::json(200, task.toJson());
}

// Does for the stand what completeTask does for the client, once per subscribe task, with status 1
// and the current context as the result.
void TerminalsService::finishSubscribe(const QString& id) {
    const auto found = _tasks.find(id);
    // The client may have closed it first.
    if (found == _tasks.end() || found->status != 0) return;
    found->status = 1;
    found->result = _context;
    found->updatedAt = StandClock::now();
    const StandTask task = *found;
    emit taskUpdated(task);
}
