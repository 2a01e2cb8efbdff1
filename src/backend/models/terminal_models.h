/*
 * Holds the value types for pairing, sign-in and connect messages. Larger messages nest smaller
 * ones: RootPayload holds PayloadData, which holds Connection and TerminalInfo, and
 * ConnectResponse holds the broker settings and the terminal's config. A fromJson that takes a
 * QJsonObject only wraps it in a JsonReader and forwards, so both entry points share one parser.
 * Attribute and ConnectData declare toJson alone, so they are built in code and written out.
 */
#pragma once

#include <QJsonArray>
#include <QList>
#include <optional>

#include "backend/json/json_reader.h"
#include "backend/json/json_serializable_model.h"

// Pairing payload: which POS terminal this screen shows.

struct IikoTerminal : JsonSerializableModel {
    GS_JSON_MODEL(IikoTerminal)
    QString id, name;
    static IikoTerminal fromJson(const JsonReader& json);
    OrderedJson toJson() const override;
};

struct IikoTerminalGroup : JsonSerializableModel {
    GS_JSON_MODEL(IikoTerminalGroup)
    QString id, name;
    static IikoTerminalGroup fromJson(const JsonReader& json);
    OrderedJson toJson() const override;
};

struct IikoRestaurant : JsonSerializableModel {
    GS_JSON_MODEL(IikoRestaurant)
    QString name, company_name, address;
    static IikoRestaurant fromJson(const JsonReader& json);
    OrderedJson toJson() const override;
};

struct TerminalInfo : JsonSerializableModel {
    GS_JSON_MODEL(TerminalInfo)
    IikoTerminal terminal;
    IikoTerminalGroup terminal_group;
    IikoRestaurant restaurant;
    static TerminalInfo fromJson(const JsonReader& json);
    OrderedJson toJson() const override;
};

struct Connection : JsonSerializableModel {
    GS_JSON_MODEL(Connection)
    QString terminal_id, component_name;
    static Connection fromJson(const JsonReader& json);
    OrderedJson toJson() const override;
};

struct PayloadData : JsonSerializableModel {
    GS_JSON_MODEL(PayloadData)
    Connection connection;
    TerminalInfo terminal_info;
    static PayloadData fromJson(const JsonReader& json);
    static PayloadData fromJson(const QJsonObject& object) { return fromJson(JsonReader(object)); }
    OrderedJson toJson() const override;
};

struct RootPayload : JsonSerializableModel {
    GS_JSON_MODEL(RootPayload)
    qint64 seconds_left = 0;
    PayloadData payload;
    static RootPayload fromJson(const JsonReader& json);
    static RootPayload fromJson(const QJsonObject& object) { return fromJson(JsonReader(object)); }
    OrderedJson toJson() const override;
};

// Token answer of the OpenID Connect token service.
struct AuthData : JsonSerializableModel {
    GS_JSON_MODEL(AuthData)
    QString access_token;
    // Both are lifetimes counted from the moment the answer was issued, as OpenID Connect defines
    // expires_in. The struct holds no arrival time, so a caller that needs a deadline must note
    // the time itself.
    qint64 expires_in = 0, refresh_expires_in = 0;
    QString refresh_token, token_type;
    qint64 not_before_policy = 0;  // wire key "not-before-policy"
    QString session_state, scope;
    static AuthData fromJson(const JsonReader& json);
    static AuthData fromJson(const QJsonObject& object) { return fromJson(JsonReader(object)); }
    OrderedJson toJson() const override;
};

// Connect call and its answer.

struct Attribute : JsonSerializableModel {
    GS_JSON_MODEL(Attribute)
    Attribute() = default;
    // Inside the parentheses key and value mean the parameters, which are moved into the members
    // of the same name. Code added to the body would see the emptied parameters, not the members.
    Attribute(QString key, QString value) : key(std::move(key)), value(std::move(value)) {}
    QString key, value;
    OrderedJson toJson() const override;
};

struct ConnectData : JsonSerializableModel {
    GS_JSON_MODEL(ConnectData)
    QList<Attribute> attributes;
    OrderedJson toJson() const override;
};

struct RabbitMQConfig : JsonSerializableModel {
    // The port is text like the other fields, so code that needs a number must convert it and
    // handle a failed conversion.
    GS_JSON_MODEL(RabbitMQConfig)
    QString user, password, vhost, host, port;
    static RabbitMQConfig fromJson(const JsonReader& json);
    OrderedJson toJson() const override;
};

struct TerminalConfigData : JsonSerializableModel {
    GS_JSON_MODEL(TerminalConfigData)
    std::optional<qint64> session_timeout_minutes;
    // Optional, so an absent PIN stays distinct from an empty one.
    std::optional<QString> settings_pin;
    static TerminalConfigData fromJson(const JsonReader& json);
    OrderedJson toJson() const override;
};

struct TerminalConfig : JsonSerializableModel {
    GS_JSON_MODEL(TerminalConfig)
    std::optional<TerminalConfigData> data;
    // Const: the changed config is a new value and this one keeps its data.
    TerminalConfig copyWithData(std::optional<TerminalConfigData> newData) const;
    static TerminalConfig fromJson(const JsonReader& json);
    OrderedJson toJson() const override;
};

struct ConnectResponse : JsonSerializableModel {
    GS_JSON_MODEL(ConnectResponse)
    QString id;
    qint64 number = 0;
    RabbitMQConfig rabbit_mq_config;
    TerminalConfig config;
    QJsonArray attributes;  // kept as received
    QJsonArray tasks;       // kept as received
    // Works like copyWithData, one level up: the receiver is untouched, so the caller must keep
    // the result.
    ConnectResponse copyWithConfig(TerminalConfig newConfig) const;
    static ConnectResponse fromJson(const JsonReader& json);
    static ConnectResponse fromJson(const QJsonObject& object) {
        return fromJson(JsonReader(object));
    }
    OrderedJson toJson() const override;
};
