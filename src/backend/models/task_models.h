/*
 * Declares the records exchanged with the terminals service and those received over AMQP. TaskData
 * is what is sent and TaskResponse what comes back, with its status kept as a number and
 * interpreted on request. RabbitMessage carries a config update, a task with a whole AppContext as
 * payload, or a raw object, and hands out the first two through pointers that may be null.
 */
#pragma once

#include <QDateTime>
#include <QJsonObject>
#include <optional>
#include <variant>

#include "backend/models/app_context.h"
#include "backend/models/terminal_models.h"

// Task states of the terminals service.
enum class TaskStatus : qint64 { notFinished = 0, succeeded = 1, failed = 2 };

struct TaskPayload : JsonSerializableModel {
    GS_JSON_MODEL(TaskPayload)
    QString terminal_id, device_name, component_key;
    OrderedJson toJson() const override;
};

// Body of a new task.
struct TaskData : JsonSerializableModel {
    GS_JSON_MODEL(TaskData)
    QString method;
    qint64 relative_expiration = 0;
    TaskPayload payload;

    static TaskData guestScreenSubscribe(const QString& terminalId, const QString& deviceName,
                                         const QString& componentKey);
    static TaskData guestScreenPing();
    OrderedJson toJson() const override;
};

// Answer of creating, reading and completing a task.
struct TaskResponse : JsonSerializableModel {
    GS_JSON_MODEL(TaskResponse)
    QString id, terminal_id, component_key;
    qint64 relative_expiration = 0;
    QString method;
    // No value means the answer had no payload, which is not the same as an empty object.
    std::optional<QJsonObject> payload;
    qint64 status = 0;
    std::optional<QJsonValue> result;  // kept as received
    // None for a status the wire does not define.
    std::optional<TaskStatus> taskStatus() const {
        // The bounds must match the enumerators 0 to 2, so a new one needs the limit raised. A
        // status of 3 gives no value instead of an enumerator that does not exist.
        if (status < 0 || status > 2) return std::nullopt;
        return static_cast<TaskStatus>(status);
    }
    // An optional without a value equals no enumerator, so an undefined status makes this false
    // whatever is expected.
    bool is(TaskStatus expected) const { return taskStatus() == expected; }
    // An undefined status such as 7 counts as not final, just like 0.
    bool isFinal() const { return is(TaskStatus::succeeded) || is(TaskStatus::failed); }
    QString updated_at, created_at;  // kept as texts

    static TaskResponse fromJson(const JsonReader& json);
    static TaskResponse fromJson(const QJsonObject& object) { return fromJson(JsonReader(object)); }
    OrderedJson toJson() const override;
};

struct UpdateConfigData : JsonSerializableModel {
    GS_JSON_MODEL(UpdateConfigData)
    QString terminal_id, key;
    TerminalConfigData data;
    static UpdateConfigData fromJson(const JsonReader& json);
    OrderedJson toJson() const override;
};

struct CreateTaskData : JsonSerializableModel {
    GS_JSON_MODEL(CreateTaskData)
    QString id, terminal_id, component_key;
    qint64 relative_expiration = 0;
    QString method;
    // Held as a plain value, so it can be read without a check, but a default context does not
    // tell whether one was sent.
    AppContext payload;
    std::optional<QDateTime> created_at;

    bool isGsUpdateContext() const { return method == QLatin1String("gs_update_context"); }
    bool isGuestScreenPing() const { return method == QLatin1String("guest_screen_ping"); }
    static CreateTaskData fromJson(const JsonReader& json);
    OrderedJson toJson() const override;
};

// Body of an AMQP message; `data` is typed by `method`.
struct RabbitMessage : JsonSerializableModel {
    GS_JSON_MODEL(RabbitMessage)
    QString method;
    // A message built by default holds an empty QJsonObject, the first alternative. fromJson sets
    // method and data together; changing only one breaks the match between isConfigUpdate, which
    // looks at method, and updateConfig, which looks at data.
    std::variant<QJsonObject, UpdateConfigData, CreateTaskData> data;

    bool isConfigUpdate() const { return method == QLatin1String("update_config"); }
    bool isGsUpdateContext() const;
    // Points into this message, so it must not outlive it or be kept across a change of data. It
    // is null when data holds another type.
    const CreateTaskData* createTask() const { return std::get_if<CreateTaskData>(&data); }
    const UpdateConfigData* updateConfig() const { return std::get_if<UpdateConfigData>(&data); }

    // All or nothing: throws JsonReadError for malformed bytes or any wrong field.
    static RabbitMessage fromBytes(const QByteArray& bytes);
    static RabbitMessage fromJson(const JsonReader& json);
    OrderedJson toJson() const override;
};
