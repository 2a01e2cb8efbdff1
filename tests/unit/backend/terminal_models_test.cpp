/*
 * Checks how the terminal, pairing and RabbitMQ message models are read from JSON and written
 * back. Text is parsed into an object, fromJson() or fromBytes() builds the typed model or throws
 * JsonReadError, and jsonText() gives the text the tests compare, so key order and dropped fields
 * count too. Messages choose the type of their data by method name, with a raw object kept for an
 * unknown name.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTimeZone>
#include "common/test_support.h"

#include "backend/models/task_models.h"

namespace {

QJsonObject object(const char* json) {
    return JsonReader::parseObject(QByteArray(json));
}

// The fraction in seconds_left is cut, not rounded: 42.9 is read as 42 and written back as 42.
const char* payloadJson =
    R"({"seconds_left":42.9,"payload":{"connection":{"terminal_id":"t-1","component_name":"pos-plugin"},
    "terminal_info":{"terminal":{"id":"1","name":"Касса 1"},"terminal_group":{"id":"g","name":"Зал"},
    "restaurant":{"name":"Ресторан","company_name":"ООО","address":"ул. Ленина, 1"}}}})";

TEST(TerminalModels, PairingPayloadRequiresEveryField) {
    const RootPayload root = RootPayload::fromJson(object(payloadJson));
    EXPECT_EQ(root.seconds_left, 42);
    EXPECT_EQ(root.payload.connection.component_name, "pos-plugin");
    EXPECT_EQ(root.payload.terminal_info.restaurant.address, "ул. Ленина, 1");
    EXPECT_EQ(RootPayload::fromJson(object(root.jsonText().toUtf8())), root);
    EXPECT_TRUE(root.jsonText().startsWith(
        R"({"seconds_left":42,"payload":{"connection":{"terminal_id":"t-1",)"));

    // The inputs lack seconds_left, lack payload, and give the number as a string, which is not
    // converted.
    for (const char* broken :
         {R"({"payload":{}})", R"({"seconds_left":1})", R"({"seconds_left":"1","payload":{}})"})
        EXPECT_THROW(RootPayload::fromJson(object(broken)), JsonReadError) << broken;
    // toObject() returns a copy, so a change deep inside has to be written back level by level,
    // innermost first; without these assignments the original address would remain and nothing
    // would throw.
    QJsonObject missingAddress = object(payloadJson);
    QJsonObject payload = missingAddress["payload"].toObject();
    QJsonObject info = payload["terminal_info"].toObject();
    QJsonObject restaurant = info["restaurant"].toObject();
    restaurant["address"] = QJsonValue::Null;
    info["restaurant"] = restaurant;
    payload["terminal_info"] = info;
    missingAddress["payload"] = payload;
    try {
        RootPayload::fromJson(missingAddress);
        ADD_FAILURE();
    } catch (const JsonReadError& error) {
        EXPECT_TRUE(error.text().contains("payload.terminal_info.restaurant.address"))
            << error.what();
    }
}

TEST(TerminalModels, TokenAnswerKeepsEveryFieldAndTruncates) {
    // Numbers are truncated to integers, 1800.7 to 1800, and the unknown key extra is absent from
    // the text written back.
    const AuthData auth = AuthData::fromJson(object(
        R"({"access_token":"a","expires_in":300.0,"refresh_expires_in":1800.7,"refresh_token":"r","token_type":"Bearer",
            "not-before-policy":0,"session_state":"s","scope":"profile","extra":1})"));
    EXPECT_EQ(auth.expires_in, 300);
    EXPECT_EQ(auth.refresh_expires_in, 1800);
    EXPECT_EQ(
        auth.jsonText(),
        R"({"access_token":"a","expires_in":300,"refresh_expires_in":1800,"refresh_token":"r",)"
        R"("token_type":"Bearer","not-before-policy":0,"session_state":"s","scope":"profile"})");
    EXPECT_THROW(AuthData::fromJson(object(R"({"access_token":"a"})")), JsonReadError);
}

TEST(TerminalModels, ConnectAnswerKeepsListsAndCopiesWithOneFieldReplaced) {
    // The port stays text, so a non-numeric one is accepted here, and attributes keep entries of
    // mixed kinds: the bare 3 comes through next to the key and value object. An empty config
    // object means no data, not an error.
    const ConnectResponse response = ConnectResponse::fromJson(object(
        R"({"id":"reg-1","number":7,"rabbit_mq_config":{"user":"u","password":"p","vhost":"/","host":"127.0.0.1","port":"abc"},
            "config":{},"attributes":[{"key":"k","value":"v"},3],"tasks":[]})"));
    EXPECT_EQ(response.rabbit_mq_config.port, "abc");
    EXPECT_FALSE(response.config.data.has_value());
    EXPECT_EQ(response.attributes.size(), 2);
    EXPECT_TRUE(response.jsonText().contains(
        R"("config":{},"attributes":[{"key":"k","value":"v"},3],"tasks":[])"));

    TerminalConfigData data;
    data.settings_pin = "4321";
    // Both copy methods return a new object, so the config is rebuilt first and then placed in a
    // new response.
    const ConnectResponse updated = response.copyWithConfig(response.config.copyWithData(data));
    EXPECT_EQ(updated.config.data->settings_pin, QStringLiteral("4321"));
    EXPECT_EQ(updated.id, response.id);
    EXPECT_FALSE(response.config.data.has_value());  // the original is untouched
    EXPECT_TRUE(updated.jsonText().contains(R"("config":{"data":{"settings_pin":"4321"}})"));

    EXPECT_THROW(
        ConnectResponse::fromJson(object(
            R"({"id":"x","number":1,"rabbit_mq_config":{},"config":{},"attributes":[],"tasks":[]})")),
        JsonReadError);
    EXPECT_THROW(
        ConnectResponse::fromJson(object(
            R"({"id":"x","number":1,"rabbit_mq_config":{"user":"u","password":"p","vhost":"/","host":"h","port":"1"},"config":{},"attributes":{},"tasks":[]})")),
        JsonReadError);

    ConnectData connect;
    connect.attributes = {{"device_name", "Экран"}, {"terminal_id", "t"}};
    EXPECT_EQ(
        connect.jsonText(),
        R"({"attributes":[{"key":"device_name","value":"Экран"},{"key":"terminal_id","value":"t"}]})");
}

TEST(TerminalModels, TasksKeepTheirResultAsReceived) {
    // %1 takes the status and %2 the further fields, each extra text bringing its own leading
    // comma. The two-argument arg() fills both in one pass, so a percent sign in the status would
    // not be taken for a marker.
    const char* base =
        R"({"id":"t","terminal_id":"x","component_key":"c","relative_expiration":60,"method":"m",
        "status":%1,"updated_at":"u","created_at":"c"%2})";
    const auto task = [&](const char* status, const char* extra) {
        return TaskResponse::fromJson(
            object(QString::fromLatin1(base).arg(status, extra).toUtf8()));
    };
    // The result keeps its JSON kind, text or object, and an explicit null reads the same as an
    // absent field.
    EXPECT_EQ(task("1", R"(,"result":"failed: timeout")").result->toString(), "failed: timeout");
    EXPECT_EQ(task("1", R"(,"result":{"terminalId":"p"})").result->toObject().value("terminalId"),
              "p");
    EXPECT_FALSE(task("0", R"(,"result":null,"payload":null)").result.has_value());
    EXPECT_EQ(task("2.0", "").status, 2);
    EXPECT_TRUE(task("0", R"(,"payload":{"a":1})")
                    .jsonText()
                    .contains(R"("method":"m","payload":{"a":1},"status":0,)"));
    EXPECT_THROW(task("\"1\"", ""), JsonReadError);
    EXPECT_THROW(task("1", R"(,"payload":[1])"), JsonReadError);

    // Both factories fix the method name and the expiration, 10 for the ping and 60 for the
    // subscription; the ping sends its payload keys with empty text rather than leaving them out.
    EXPECT_EQ(
        TaskData::guestScreenPing().jsonText(),
        R"({"method":"guest_screen_ping","relative_expiration":10,"payload":{"terminal_id":"","device_name":"","component_key":""}})");
    EXPECT_EQ(
        TaskData::guestScreenSubscribe("uuid", "Экран", "guest-screen-app").jsonText(),
        R"({"method":"guest_screen_subscribe","relative_expiration":60,"payload":{"terminal_id":"uuid","device_name":"Экран","component_key":"guest-screen-app"}})");
}

TEST(RabbitMessageWire, DataIsTypedByMethod) {
    const RabbitMessage update = RabbitMessage::fromBytes(fixture("messages/update_context.json"));
    ASSERT_NE(update.createTask(), nullptr);
    EXPECT_TRUE(update.isGsUpdateContext());
    EXPECT_FALSE(update.isConfigUpdate());
    EXPECT_EQ(update.createTask()->payload.terminalId, QStringLiteral("pos-terminal-7"));
    EXPECT_EQ(update.createTask()->payload.roundingRule, RoundingRule::up);
    EXPECT_EQ(RabbitMessage::fromBytes(update.jsonText().toUtf8()), update);

    const RabbitMessage config = RabbitMessage::fromBytes(fixture("messages/update_config.json"));
    ASSERT_NE(config.updateConfig(), nullptr);
    EXPECT_TRUE(config.isConfigUpdate());
    EXPECT_EQ(config.updateConfig()->data.session_timeout_minutes, 15);

    const RabbitMessage ping = RabbitMessage::fromBytes(fixture("messages/ping.json"));
    EXPECT_TRUE(ping.createTask()->isGuestScreenPing());
    EXPECT_FALSE(ping.isGsUpdateContext());
    EXPECT_EQ(ping.createTask()->payload.jsonText(),
              R"({"roundingRule":"Down","greetingPromoImages":[]})");

    const RabbitMessage other =
        RabbitMessage::fromBytes(R"({"method":"something_else","data":{"x":[1,2]}})");
    EXPECT_FALSE(other.isConfigUpdate());
    EXPECT_FALSE(other.isGsUpdateContext());
    EXPECT_EQ(std::get<QJsonObject>(other.data).value("x").toArray().size(), 2);
    EXPECT_EQ(other.jsonText(), R"({"method":"something_else","data":{"x":[1,2]}})");

    // In turn: no data, a method that is not text, no method, incomplete config data, an order of
    // the wrong kind, an unreadable date.
    for (
        const char* broken :
        {R"({"method":"create_task"})", R"({"method":1,"data":{}})", R"({"data":{}})",
         R"({"method":"update_config","data":{"terminal_id":"x","key":"k"}})",
         R"({"method":"create_task","data":{"method":"gs_update_context","payload":{"order":[]}}})",
         R"({"method":"create_task","data":{"created_at":"yesterday"}})"})
        EXPECT_THROW(RabbitMessage::fromBytes(broken), JsonReadError) << broken;
}

TEST(RabbitMessageWire, PayloadOnlyANonEmptyObjectIsAContext) {
    // None of these payloads throws; each gives a default context. A non-empty object is read
    // strictly, as the order case in the test above shows.
    for (const char* payload : {"{}", "null", "[]", "\"x\"", "5"}) {
        const QByteArray json =
            QByteArray(
                R"({"method":"create_task","data":{"method":"gs_update_context","payload":)") +
            payload + "}}";
        EXPECT_EQ(RabbitMessage::fromBytes(json).createTask()->payload, AppContext()) << payload;
    }
}

TEST(RabbitMessageWire, CreatedAtIsAnInstant) {
    const auto instant = [](const char* text) {
        return JsonReader::parseDateTime(QString::fromLatin1(text));
    };
    // The offset is subtracted to reach UTC: 10:00 at +03:00 and 02:30 at -04:30 are both 07:00.
    const QDateTime utc(QDate(2026, 12, 15), QTime(7, 0), QTimeZone::utc());
    EXPECT_EQ(*instant("2026-12-15T07:00:00Z"), utc);
    EXPECT_EQ(*instant("2026-12-15T10:00:00+03:00"), utc);
    EXPECT_EQ(*instant("2026-12-15T10:00:00+0300"), utc);
    EXPECT_EQ(*instant("2026-12-15T02:30:00-04:30"), utc);
    // Fractions are read to the millisecond and the rest is cut: nine digits give 123 ms, and a
    // single 5 means 500 ms, not 5.
    EXPECT_EQ(instant("2026-12-15T07:00:00.123456789Z")->toMSecsSinceEpoch(),
              utc.toMSecsSinceEpoch() + 123);
    EXPECT_EQ(instant("2026-12-15T07:00:00.5Z")->toMSecsSinceEpoch(),
              utc.toMSecsSinceEpoch() + 500);
    // Without a zone the time is taken as local to the machine running the test.
    EXPECT_EQ(*instant("2026-12-15T07:00:00"),
              QDateTime(QDate(2026, 12, 15), QTime(7, 0), Qt::LocalTime));
    // Unreadable text gives nullopt here, whereas a message with a bad created_at throws
    // JsonReadError.
    for (const char* bad : {"", "2026-13-01T00:00:00Z", "2026-12-15T25:00:00Z", "15.12.2026 07:00",
                            "2026-12-15T07:00:00+25:00", "2026-12-15T07:00:00ZZ"})
        EXPECT_EQ(instant(bad), std::nullopt) << bad;
}

}  // namespace
