/*
 * Writes the task and message records as JSON and reads back those that arrive from outside.
 * RabbitMessage is the way in for received bytes: its method is read first and decides whether
 * data becomes a config update, a task or a plain object. Most readers here insist on their fields
 * through the required calls, while CreateTaskData uses none of them. The writers list their keys
 * in a fixed order and leave out optional members that hold no value.
 */
#include "backend/models/task_models.h"

namespace {

// QLatin1String keeps only the pointer and length, with no copy, so the text must outlive the
// view. String literals do.
QLatin1String key(const char* text) {
    return QLatin1String(text);
}

}  // namespace

OrderedJson TaskPayload::toJson() const {
    return OrderedJson::object({{"terminal_id", terminal_id},
                                {"device_name", device_name},
                                {"component_key", component_key}});
}

// Fills the method and the whole payload together, since a subscription has to name the terminal,
// the device and the component. Its relative expiration is 60, against 10 for the ping.
TaskData TaskData::guestScreenSubscribe(const QString& terminalId, const QString& deviceName,
                                        const QString& componentKey) {
    TaskData task;
    task.method = QStringLiteral("guest_screen_subscribe");
    task.relative_expiration = 60;
    task.payload.terminal_id = terminalId;
    task.payload.device_name = deviceName;
    task.payload.component_key = componentKey;
    return task;
}

// The payload is left as built by default, so toJson still writes a payload key, with none of its
// three fields filled in.
TaskData TaskData::guestScreenPing() {
    TaskData task;
    task.method = QStringLiteral("guest_screen_ping");
    task.relative_expiration = 10;
    return task;
}

OrderedJson TaskData::toJson() const {
    return OrderedJson::object({{"method", method},
                                {"relative_expiration", relative_expiration},
                                {"payload", payload.toJson()}});
}

TaskResponse TaskResponse::fromJson(const JsonReader& json) {
    TaskResponse task;
    task.id = json.requiredText(key("id"));
    task.terminal_id = json.requiredText(key("terminal_id"));
    task.component_key = json.requiredText(key("component_key"));
    task.relative_expiration = json.requiredInteger(key("relative_expiration"));
    task.method = json.requiredText(key("method"));
    if (!json.isAbsent(key("payload"))) {
        const QJsonValue payload = json.value(key("payload"));
        // Without this check a payload of another type, such as an array, would slip through,
        // because toObject turns it into an empty object. An absent payload is fine and leaves the
        // optional empty.
        if (!payload.isObject()) json.fail(key("payload"), "an object");
        task.payload = payload.toObject();
    }
    // Kept as the raw number. A value outside TaskStatus is not refused here; taskStatus() deals
    // with it later.
    task.status = json.requiredInteger(key("status"));
    // Taken over without a type check, so a text, a number or an object is stored just as it came.
    if (!json.isAbsent(key("result"))) task.result = json.value(key("result"));
    task.updated_at = json.requiredText(key("updated_at"));
    task.created_at = json.requiredText(key("created_at"));
    return task;
}

OrderedJson TaskResponse::toJson() const {
    OrderedJson object = OrderedJson::object({{"id", id},
                                              {"terminal_id", terminal_id},
                                              {"component_key", component_key},
                                              {"relative_expiration", relative_expiration},
                                              {"method", method}});
    // The optional keys are inserted in the middle of the sequence, not at the end, so payload
    // stands between method and status. An empty optional writes no key, which fromJson reads as
    // empty again.
    if (payload) object.insert(QStringLiteral("payload"), OrderedJson::fromJsonValue(*payload));
    object.insert(QStringLiteral("status"), status);
    if (result) object.insert(QStringLiteral("result"), OrderedJson::fromJsonValue(*result));
    object.insert(QStringLiteral("updated_at"), updated_at);
    object.insert(QStringLiteral("created_at"), created_at);
    return object;
}

UpdateConfigData UpdateConfigData::fromJson(const JsonReader& json) {
    UpdateConfigData update;
    // The leading :: is needed: this struct has a member called key, which hides the helper
    // function inside its own methods.
    update.terminal_id = json.requiredText(::key("terminal_id"));
    update.key = json.requiredText(::key("key"));
    update.data = json.required(
        ::key("data"), [](const JsonReader& child) { return TerminalConfigData::fromJson(child); });
    return update;
}

OrderedJson UpdateConfigData::toJson() const {
    return OrderedJson::object(
        {{"terminal_id", terminal_id}, {"key", key}, {"data", data.toJson()}});
}

// The result of object() is dereferenced unchecked because isNonEmptyObject has just accepted the
// same key, so the two calls must stay together. When the payload is skipped, the task still holds
// a usable default AppContext.
CreateTaskData CreateTaskData::fromJson(const JsonReader& json) {
    CreateTaskData task;
    task.id = json.text(key("id"));
    task.terminal_id = json.text(key("terminal_id"));
    task.component_key = json.text(key("component_key"));
    task.relative_expiration = json.integer(key("relative_expiration"));
    task.method = json.text(key("method"));
    // Only a non-empty object is a context; anything else gives the default one.
    if (json.isNonEmptyObject(key("payload")))
        task.payload = *json.object(
            key("payload"), [](const JsonReader& child) { return AppContext::fromJson(child); });
    task.created_at = json.optionalDateTime(key("created_at"));
    return task;
}

// The payload is written in every case, so a task that was read without one gains a default
// context when written again. created_at appears only when it is set.
OrderedJson CreateTaskData::toJson() const {
    OrderedJson object = OrderedJson::object({{"id", id},
                                              {"terminal_id", terminal_id},
                                              {"component_key", component_key},
                                              {"relative_expiration", relative_expiration},
                                              {"method", method},
                                              {"payload", payload.toJson()}});
    if (created_at) object.insert(QStringLiteral("created_at"), JsonWrite::dateTime(*created_at));
    return object;
}

// createTask() gives null when data holds another type, so the pointer is tested first and such a
// message answers false.
bool RabbitMessage::isGsUpdateContext() const {
    const CreateTaskData* task = createTask();
    return task && task->isGsUpdateContext();
}

// The method has to be read before data because it picks the type to parse. With "create_task",
// data becomes a CreateTaskData; with a method not listed here it must still be an object, but is
// kept as raw JSON, so an unknown method alone does not fail the read.
RabbitMessage RabbitMessage::fromJson(const JsonReader& json) {
    RabbitMessage message;
    message.method = json.requiredText(key("method"));
    if (message.method == QLatin1String("update_config"))
        message.data = json.required(
            key("data"), [](const JsonReader& child) { return UpdateConfigData::fromJson(child); });
    else if (message.method == QLatin1String("create_task"))
        message.data = json.required(
            key("data"), [](const JsonReader& child) { return CreateTaskData::fromJson(child); });
    else
        message.data = json.requiredObject(key("data"));
    return message;
}

RabbitMessage RabbitMessage::fromBytes(const QByteArray& bytes) {
    return fromJson(JsonReader::parse(bytes));
}

OrderedJson RabbitMessage::toJson() const {
    OrderedJson written = std::visit(
        [](const auto& value) -> OrderedJson {
            // The raw object goes through fromJsonValue, while the two models write themselves. if
            // constexpr compiles just the matching branch for each alternative; a plain if would
            // demand both calls of each type.
            if constexpr (std::is_same_v<std::decay_t<decltype(value)>, QJsonObject>)
                return OrderedJson::fromJsonValue(value);
            else
                return value.toJson();
        },
        data);
    return OrderedJson::object({{"method", method}, {"data", std::move(written)}});
}
