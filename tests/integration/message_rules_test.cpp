/*
 * Hands raw message bodies to ServiceRabbit::onMessage and judges them by their effects: the
 * context that ServiceAppContext then holds, the number of EventAppContextChanged events and the
 * log lines. SetUp() pairs the screen with pos-terminal-7, so a message built by context() with
 * its defaults and a current time is accepted. Messages within a test depend on each other,
 * because an accepted creation time becomes the base that the next one is compared with.
 */
#include <QJsonDocument>
#include <QRegularExpression>

#include "common/backend_fixture.h"
#include "link/amqp/service_rabbit.h"
#include "link/service_app_context.h"
#include "link/service_connection_health.h"
#include "link/service_payloads.h"
#include "link/service_terminals.h"
#include "support/di/registry.h"
#include "support/events/app_events.h"

namespace {

// The listener's judgement of each message, fed straight to onMessage.
class MessageRules : public BackendFixture {
protected:
    void SetUp() override {
        BackendFixture::SetUp();
        di.get<ServiceTerminals>()->init();
        di.get<ServicePayloads>()->setData(RootPayload::fromJson(JsonReader::parseObject(
            R"({"seconds_left":1,"payload":{"connection":{"terminal_id":"pos-terminal-7","component_name":"plugin"},
            "terminal_info":{"terminal":{"id":"1","name":"T"},"terminal_group":{"id":"g","name":"G"},
            "restaurant":{"name":"R","company_name":"C","address":"A"}}}})")));
        di.get<ToolsEventBus>()->subscribe<EventAppContextChanged>(
            [this](const auto&) { ++changes; });
    }

    // Two different ids are involved: terminal_id in the data addresses this screen, while
    // terminalId in the payload names the paired terminal. A null createdAt leaves the field out
    // altogether; an empty but non-null string would still be inserted.
    QByteArray context(const QString& createdAt, const QString& greeting = "hi",
                       const QString& terminal = "pos-terminal-7", const QString& to = {}) {
        QJsonObject data{
            {"id", "task"},
            {"terminal_id", to.isEmpty() ? di.get<ServiceTerminals>()->terminalId() : to},
            {"component_key", "guest-screen-app"},
            {"method", "gs_update_context"},
            {"payload", QJsonObject{{"terminalId", terminal}, {"greetingText", greeting}}}};
        if (!createdAt.isNull()) data.insert("created_at", createdAt);
        return QJsonDocument(QJsonObject{{"method", "create_task"}, {"data", data}})
            .toJson(QJsonDocument::Compact);
    }
    // Gives an empty string both when there is no context and when the context has no greeting.
    QString shown() {
        const auto& current = di.get<ServiceAppContext>()->context();
        return current ? current->greetingText.value_or("") : QString();
    }
    // Uses the real clock, since the limit on times in the future is measured against the present.
    QString utc(qint64 secondsFromNow) {
        return QDateTime::currentDateTimeUtc().addSecs(secondsFromNow).toString(Qt::ISODateWithMs);
    }

    int changes = 0;
};

TEST_F(MessageRules, AddressAndTerminalChecks) {
    auto rabbit = di.get<ServiceRabbit>();
    // Each of the three messages breaks one rule only: the address, the paired terminal, then the
    // method. The first two leave different log lines, which tell the checks apart.
    rabbit->onMessage(context(utc(0), "other screen", "pos-terminal-7", "another-uuid"));
    rabbit->onMessage(context(utc(0), "other pos", "pos-terminal-8"));
    rabbit->onMessage(R"({"method":"something_else","data":{"x":1}})");
    EXPECT_EQ(changes, 0);
    EXPECT_TRUE(
        logText().contains("[T] [ServiceRabbit.isAddressedToUs] Игнор сообщения: не совпали "
                           "terminalId или componentKey "
                           "messageTerminalId[another-uuid]"));
    EXPECT_TRUE(logText().contains("Игнор сообщения от другого терминала. messageTerminalId["));
    EXPECT_TRUE(
        logText().contains("contextTerminalId[pos-terminal-8] payloadTerminalId[pos-terminal-7]"));

    di.get<ServicePayloads>()->clear();  // no pairing: every context is another terminal's
    rabbit->onMessage(context(utc(0), "unpaired"));
    EXPECT_EQ(changes, 0);
    EXPECT_TRUE(logText().contains("payloadTerminalId[null]"));
}

// An accepted message moves the base even backwards. One that is more than 10 s older than the
// base is refused, and so is one too far ahead of the clock, the limit lying between 299 and 301
// s. A message without a time is accepted and clears the base.
TEST_F(MessageRules, CreationTimeOrdering) {
    auto rabbit = di.get<ServiceRabbit>();
    const QDateTime base = QDateTime::currentDateTimeUtc().addSecs(-60);
    const auto at = [&](int seconds) { return base.addSecs(seconds).toString(Qt::ISODateWithMs); };
    rabbit->onMessage(context(at(0), "10:00:00"));
    EXPECT_EQ(shown(), "10:00:00");
    rabbit->onMessage(
        context(at(-5), "09:59:55"));  // slightly unsorted: accepted, becomes the base
    EXPECT_EQ(shown(), "09:59:55");
    EXPECT_TRUE(logText().contains("Принимаем слегка несортированное сообщение prevCreatedAt["));
    rabbit->onMessage(context(at(-20), "09:59:40"));  // 15 s before the base
    EXPECT_EQ(shown(), "09:59:55");
    EXPECT_TRUE(logText().contains("deltaMs[15000]"));
    // The refused message left the base at -5, so this one is exactly 10000 ms older: the limit
    // itself still passes.
    rabbit->onMessage(context(at(-15), "exactly 10 s"));
    EXPECT_EQ(shown(), "exactly 10 s");

    rabbit->onMessage(context(utc(301), "301 s ahead"));
    EXPECT_EQ(shown(), "exactly 10 s");
    rabbit->onMessage(context(utc(299), "299 s ahead"));
    EXPECT_EQ(shown(), "299 s ahead");
    // The base is now about 299 s ahead, which makes a message with the present time far too old.
    rabbit->onMessage(context(utc(0), "now, but old against the base"));
    EXPECT_EQ(shown(), "299 s ahead");
    rabbit->onMessage(context(QString(), "without time"));  // clears the base
    EXPECT_EQ(shown(), "without time");
    EXPECT_TRUE(logText().contains("Применяем контекст без createdAt prevCreatedAt["));
    rabbit->onMessage(context(at(-3000), "long ago"));
    EXPECT_EQ(shown(), "long ago");
    // Accepted so far: 0, -5, -15, +299, the one without time and -3000. The three refused ones
    // (-20, +301 and the present) published no event.
    EXPECT_EQ(changes, 6);
    // Zoned texts compare as instants.
    rabbit->onMessage(context(QDateTime::currentDateTimeUtc()
                                  .addSecs(-3000 - 60 - 3)
                                  .toOffsetFromUtc(3 * 3600)
                                  .toString(Qt::ISODateWithMs),
                              "same instant, +03:00"));
    // The base is 3060 s before the start, and this message lies about 3 s before it, within the
    // 10 s allowed. Were the offset ignored, 3 hours - 3063 s would put it 7737 s in the future
    // and it would be refused.
    EXPECT_EQ(shown(), "same instant, +03:00");
}

TEST_F(MessageRules, ConfigUpdatesPingsAndBadBodies) {
    auto rabbit = di.get<ServiceRabbit>();
    auto terminals = di.get<ServiceTerminals>();
    const ConnectResponse connected = ConnectResponse::fromJson(JsonReader::parseObject(
        R"({"id":"r","number":1,"rabbit_mq_config":{"user":"u","password":"broker-secret","vhost":"/","host":"h","port":"1"},
        "config":{"data":{"settings_pin":"1111"}},"attributes":[],"tasks":[]})"));
    // Sets the pin to 1111 first, so the 4321 read later can only come from the update_config
    // message.
    terminals->setData(connected);
    const QString id = terminals->terminalId();
    rabbit->onMessage(
        QStringLiteral(
            R"({"method":"update_config","data":{"terminal_id":"%1","key":"guest-screen-app","data":{"settings_pin":"4321"}}})")
            .arg(id)
            .toUtf8());
    EXPECT_EQ(terminals->getSettingsPin(), "4321");
    rabbit->onMessage(
        QStringLiteral(
            R"({"method":"create_task","data":{"id":"","terminal_id":"%1","component_key":"guest-screen-app","method":"guest_screen_ping"}})")
            .arg(id)
            .toUtf8());
    ASSERT_TRUE(waitUntil([&] { return logText().contains("PingTaskHandler: пустой taskId"); }));

    // Broken at different depths: no JSON, an array at the top, an array as data, an unreadable
    // time and an empty body. The one with the bad time has no address either, yet counts as a
    // decoding failure, so the time is parsed before the address is checked.
    for (const QByteArray& bad :
         {QByteArray("not json"), QByteArray("[]"),
          QByteArray(R"({"method":"create_task","data":[]})"),
          QByteArray(R"({"method":"create_task","data":{"created_at":"yesterday"}})"),
          QByteArray()})
        rabbit->onMessage(bad);
    EXPECT_EQ(capture->lines.filter("Failed decode payload [").size(), 5);
    EXPECT_EQ(capture->lines.filter("Мониторинг подключения: ошибка декодирования Rabbit [").size(),
              5);
    EXPECT_EQ(changes, 0);
    // Without the lines' time stamps, whose microseconds may hold any four digits.
    QString messages = logText();
    // With (?m) the ^ matches at the start of each line, so the first two words of every line go
    // and the message text stays to be searched.
    messages.remove(QRegularExpression(QStringLiteral("(?m)^\\S+ \\S+ ")));
    EXPECT_FALSE(messages.contains("4321"));
    EXPECT_FALSE(messages.contains("broker-secret"));
}

}  // namespace
