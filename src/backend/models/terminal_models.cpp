/*
 * Reads and writes the records about a terminal: its identity and restaurant, the sign-in tokens,
 * the broker settings and its own configuration. Nested objects are handed to their own type's
 * fromJson through a child reader, and toJson goes down the same tree again. Names of terminals,
 * groups and restaurants pass through singleLineText while being read, so what is written later is
 * the cleaned text. Most fields are required; the terminal's configuration is the exception, and
 * what is unset there is left out of the output.
 */
#include "backend/models/terminal_models.h"

#include "backend/json/display_text.h"

namespace {

// Meant for string literals, as the view does not own its characters. The unnamed namespace keeps
// this helper private to the source file, so one of the same name elsewhere does not clash with
// it.
QLatin1String key(const char* text) {
    return QLatin1String(text);
}

}  // namespace

IikoTerminal IikoTerminal::fromJson(const JsonReader& json) {
    IikoTerminal terminal;
    terminal.id = json.requiredText(key("id"));
    // Only the display name is put through singleLineText; the id stays exactly as received, so it
    // can still be compared with ids from elsewhere.
    terminal.name = singleLineText(json.requiredText(key("name")));
    return terminal;
}

OrderedJson IikoTerminal::toJson() const {
    return OrderedJson::object({{"id", id}, {"name", name}});
}

IikoTerminalGroup IikoTerminalGroup::fromJson(const JsonReader& json) {
    IikoTerminalGroup group;
    group.id = json.requiredText(key("id"));
    group.name = singleLineText(json.requiredText(key("name")));
    return group;
}

OrderedJson IikoTerminalGroup::toJson() const {
    return OrderedJson::object({{"id", id}, {"name", name}});
}

// All three texts are cleaned, as there is no identifier among them that has to stay as received.
IikoRestaurant IikoRestaurant::fromJson(const JsonReader& json) {
    IikoRestaurant restaurant;
    restaurant.name = singleLineText(json.requiredText(key("name")));
    restaurant.company_name = singleLineText(json.requiredText(key("company_name")));
    restaurant.address = singleLineText(json.requiredText(key("address")));
    return restaurant;
}

OrderedJson IikoRestaurant::toJson() const {
    return OrderedJson::object(
        {{"name", name}, {"company_name", company_name}, {"address", address}});
}

// The three nested objects are all required, so a wrong field deep in one of them fails the whole
// read instead of leaving a half-filled record.
TerminalInfo TerminalInfo::fromJson(const JsonReader& json) {
    TerminalInfo info;
    info.terminal = json.required(
        key("terminal"), [](const JsonReader& child) { return IikoTerminal::fromJson(child); });
    info.terminal_group = json.required(key("terminal_group"), [](const JsonReader& child) {
        return IikoTerminalGroup::fromJson(child);
    });
    info.restaurant = json.required(
        key("restaurant"), [](const JsonReader& child) { return IikoRestaurant::fromJson(child); });
    return info;
}

OrderedJson TerminalInfo::toJson() const {
    return OrderedJson::object({{"terminal", terminal.toJson()},
                                {"terminal_group", terminal_group.toJson()},
                                {"restaurant", restaurant.toJson()}});
}

Connection Connection::fromJson(const JsonReader& json) {
    Connection connection;
    connection.terminal_id = json.requiredText(key("terminal_id"));
    // Kept as received, without the singleLineText step that the terminal and restaurant names go
    // through.
    connection.component_name = json.requiredText(key("component_name"));
    return connection;
}

OrderedJson Connection::toJson() const {
    return OrderedJson::object({{"terminal_id", terminal_id}, {"component_name", component_name}});
}

PayloadData PayloadData::fromJson(const JsonReader& json) {
    PayloadData data;
    data.connection = json.required(
        key("connection"), [](const JsonReader& child) { return Connection::fromJson(child); });
    data.terminal_info = json.required(key("terminal_info"), [](const JsonReader& child) {
        return TerminalInfo::fromJson(child);
    });
    return data;
}

OrderedJson PayloadData::toJson() const {
    return OrderedJson::object(
        {{"connection", connection.toJson()}, {"terminal_info", terminal_info.toJson()}});
}

// Reads the outermost layer: seconds_left stands beside the payload, everything else lies below
// it. The terminal's id, for example, is found at payload, terminal_info, terminal, id, with one
// fromJson for each object on the way.
RootPayload RootPayload::fromJson(const JsonReader& json) {
    RootPayload root;
    root.seconds_left = json.requiredInteger(key("seconds_left"));
    root.payload = json.required(
        key("payload"), [](const JsonReader& child) { return PayloadData::fromJson(child); });
    return root;
}

OrderedJson RootPayload::toJson() const {
    return OrderedJson::object({{"seconds_left", seconds_left}, {"payload", payload.toJson()}});
}

// Each of the eight fields is required, so an answer that lacks just one, say scope, is refused as
// a whole.
AuthData AuthData::fromJson(const JsonReader& json) {
    AuthData auth;
    auth.access_token = json.requiredText(key("access_token"));
    auth.expires_in = json.requiredInteger(key("expires_in"));
    auth.refresh_expires_in = json.requiredInteger(key("refresh_expires_in"));
    auth.refresh_token = json.requiredText(key("refresh_token"));
    auth.token_type = json.requiredText(key("token_type"));
    // The wire spells this key with hyphens, which a C++ name cannot contain. toJson must use the
    // same spelling, or the output could not be read back here.
    auth.not_before_policy = json.requiredInteger(key("not-before-policy"));
    auth.session_state = json.requiredText(key("session_state"));
    auth.scope = json.requiredText(key("scope"));
    return auth;
}

// Both tokens are written out in full, so the result needs the same care as the tokens themselves.
OrderedJson AuthData::toJson() const {
    return OrderedJson::object({{"access_token", access_token},
                                {"expires_in", expires_in},
                                {"refresh_expires_in", refresh_expires_in},
                                {"refresh_token", refresh_token},
                                {"token_type", token_type},
                                {"not-before-policy", not_before_policy},
                                {"session_state", session_state},
                                {"scope", scope}});
}

// Here the second key is the member, which hides the file's helper function of that name.
OrderedJson Attribute::toJson() const {
    return OrderedJson::object({{"key", key}, {"value", value}});
}

// Wraps the list in an object under a single attributes key; each entry is written by Attribute's
// toJson as a key and a value.
OrderedJson ConnectData::toJson() const {
    return OrderedJson::object({{"attributes", JsonWrite::list(attributes)}});
}

RabbitMQConfig RabbitMQConfig::fromJson(const JsonReader& json) {
    RabbitMQConfig config;
    config.user = json.requiredText(key("user"));
    config.password = json.requiredText(key("password"));
    config.vhost = json.requiredText(key("vhost"));
    config.host = json.requiredText(key("host"));
    // Held as text like the other four settings, so code that needs a number has to convert it and
    // handle a failed conversion.
    config.port = json.requiredText(key("port"));
    return config;
}

OrderedJson RabbitMQConfig::toJson() const {
    return OrderedJson::object(
        {{"user", user}, {"password", password}, {"vhost", vhost}, {"host", host}, {"port", port}});
}

// Both fields stay optional so that a setting that is not given can be told from 0 minutes or an
// empty pin.
TerminalConfigData TerminalConfigData::fromJson(const JsonReader& json) {
    TerminalConfigData data;
    data.session_timeout_minutes = json.optionalInteger(key("session_timeout_minutes"));
    data.settings_pin = json.optionalText(key("settings_pin"));
    return data;
}

// With neither field set the result is an empty object; with only a timeout of 15 it has that one
// key.
OrderedJson TerminalConfigData::toJson() const {
    OrderedJson object = OrderedJson::object();
    if (session_timeout_minutes)
        object.insert(QStringLiteral("session_timeout_minutes"), *session_timeout_minutes);
    if (settings_pin) object.insert(QStringLiteral("settings_pin"), *settings_pin);
    return object;
}

// Leaves this object as it is and returns a changed copy. The new data replaces the old entirely,
// with no merging of single fields: passing no value clears it, and data with only a timeout drops
// the earlier pin.
TerminalConfig TerminalConfig::copyWithData(std::optional<TerminalConfigData> newData) const {
    TerminalConfig copy = *this;
    copy.data = std::move(newData);
    return copy;
}

TerminalConfig TerminalConfig::fromJson(const JsonReader& json) {
    TerminalConfig config;
    config.data = json.object(
        key("data"), [](const JsonReader& child) { return TerminalConfigData::fromJson(child); });
    return config;
}

// Missing data and data without settings are written differently: the first gives an empty object,
// the second an object whose data key holds an empty object.
OrderedJson TerminalConfig::toJson() const {
    OrderedJson object = OrderedJson::object();
    if (data) object.insert(QStringLiteral("data"), data->toJson());
    return object;
}

// Replaces the whole config and keeps the id, number, broker settings, attributes and tasks. To
// change only the settings, pass in the result of the present config's copyWithData.
ConnectResponse ConnectResponse::copyWithConfig(TerminalConfig newConfig) const {
    ConnectResponse copy = *this;
    copy.config = std::move(newConfig);
    return copy;
}

ConnectResponse ConnectResponse::fromJson(const JsonReader& json) {
    ConnectResponse response;
    response.id = json.requiredText(key("id"));
    response.number = json.requiredInteger(key("number"));
    response.rabbit_mq_config = json.required(key("rabbit_mq_config"), [](const JsonReader& child) {
        return RabbitMQConfig::fromJson(child);
    });
    // The config object itself is required, even though TerminalConfig accepts one whose data
    // holds no settings.
    response.config = json.required(
        key("config"), [](const JsonReader& child) { return TerminalConfig::fromJson(child); });
    // Attributes and tasks must be present, but they are kept as raw JSON arrays. No models are
    // built from their elements, and toJson passes them on through fromJsonValue.
    response.attributes = json.requiredArray(key("attributes"));
    response.tasks = json.requiredArray(key("tasks"));
    return response;
}

OrderedJson ConnectResponse::toJson() const {
    return OrderedJson::object({{"id", id},
                                {"number", number},
                                {"rabbit_mq_config", rabbit_mq_config.toJson()},
                                {"config", config.toJson()},
                                {"attributes", OrderedJson::fromJsonValue(attributes)},
                                {"tasks", OrderedJson::fromJsonValue(tasks)}});
}
