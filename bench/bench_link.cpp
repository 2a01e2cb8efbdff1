/*
 * Common ground of the link benchmarks: it builds task messages, publishes them to a local AMQP
 * broker, runs the stand as a child process and brings up a screen paired with it. The stand picks
 * its own port, and that port then has to be passed on to the configuration and to the picture
 * addresses in the messages. Control calls and wait() run a nested event loop, so other work of
 * the program goes on inside them; waitFor() is the counterpart for coroutines.
 */
#include "bench_link.h"

#include <amqp_tcp_socket.h>
#include <QCoreApplication>
#include <QCoroTask>
#include <QCoroTimer>
#include <QDateTime>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QRegularExpression>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <stdexcept>

#include "backend/json/json_reader.h"
#include "link/service_auth.h"
#include "link/service_payloads.h"
#include "link/service_terminals.h"
#include "shell/app.h"
#include "support/async/unhandled.h"
#include "support/di/registry.h"

using namespace std::chrono_literals;

// The steady clock has an arbitrary start but never goes back, so only differences between two
// stamps mean anything, and a change of the system time does not disturb them.
qint64 nowNs() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

int brokerPort() {
    bool ok = false;
    const int port = qEnvironmentVariableIntValue("GS_BROKER_PORT", &ok);
    // Falls back to the standard AMQP port when the variable is unset or not a number.
    return ok ? port : 5672;
}

// Throws when nothing listens on the port. The returned connection has channel 1 open, the one
// publish() sends on, and belongs to the caller, who has to destroy it.
amqp_connection_state_t openBroker() {
    amqp_connection_state_t state = amqp_new_connection();
    amqp_socket_t* socket = amqp_tcp_socket_new(state);
    if (amqp_socket_open(socket, "127.0.0.1", brokerPort()) != AMQP_STATUS_OK)
        throw std::runtime_error("no broker");
    // The 0 after the frame size turns heartbeats off, so a benchmark may leave the connection
    // idle without the broker dropping it for silence.
    amqp_login(state, "/", 0, 131072, 0, AMQP_SASL_METHOD_PLAIN, "guest", "guest");
    amqp_channel_open(state, 1);
    amqp_get_rpc_reply(state);
    return state;
}

// The empty exchange name is AMQP's default exchange, which routes to the queue named by the
// routing key. The mandatory flag is 0, so the broker silently drops a message for a queue that
// does not exist. amqp_bytes_t only points at the data, so both arrays must live through the call;
// the const_cast is there for the C signature.
void publish(amqp_connection_state_t state, const QByteArray& queue, const QByteArray& body) {
    amqp_basic_publish(state, 1, amqp_empty_bytes,
                       amqp_bytes_t{size_t(queue.size()), const_cast<char*>(queue.data())}, 0, 0,
                       nullptr, amqp_bytes_t{size_t(body.size()), const_cast<char*>(body.data())});
}

namespace {

// An order of fixed size, 100 lines, that carries the stamp as its greeting text, where a receiver
// can read it back and compare it with its own clock reading.
QJsonObject context(qint64 stamp) {
    QJsonArray lines;
    for (int i = 0; i < 100; ++i)
        lines.append(QJsonObject{
            {"primary",
             QJsonObject{{"name", QStringLiteral("Блюдо %1").arg(i)},
                         {"quantity", 1},
                         {"price", "120.50"},
                         {"cost", "120.50"},
                         {"modifiers", QJsonArray{QJsonObject{{"name", "Соус"}, {"cost", 30}}}}}}});
    return QJsonObject{{"terminalId", "pos-terminal-7"},
                       {"greetingText", QString::number(stamp)},
                       {"orderOpened", true},
                       {"order", QJsonObject{{"id", "o"}, {"number", "1"}, {"orderItems", lines}}}};
}

}  // namespace

// created_at is taken when the message is built, not when it is sent, so build it right before
// publishing. The task id is the same in each message.
QByteArray message(const QString& terminal, const QJsonObject& context) {
    return QJsonDocument(QJsonObject{{"method", "create_task"},
                                     {"data", QJsonObject{{"id", "b"},
                                                          {"terminal_id", terminal},
                                                          {"component_key", "guest-screen-app"},
                                                          {"method", "gs_update_context"},
                                                          {"created_at",
                                                           QDateTime::currentDateTimeUtc().toString(
                                                               Qt::ISODateWithMs)},
                                                          {"payload", context}}}})
        .toJson(QJsonDocument::Compact);
}

QByteArray message(const QString& terminal, qint64 stamp) {
    return message(terminal, context(stamp));
}

QJsonObject orderLine(int i) {
    // Prices run from 100.50 at i = 0 to 499.50 at i = 399 and then start again, so long orders
    // repeat them.
    const QString price = QStringLiteral("%1.50").arg(100 + i % 400);
    return QJsonObject{
        {"itemType", 1},
        {"primary",
         // Every tenth name carries emoji, drawn from the colour emoji font.
         QJsonObject{{"name", QStringLiteral("Блюдо номер %1 с длинным названием").arg(i + 1) +
                                  (i % 10 == 0 ? QStringLiteral(" \U0001F355") : QString())},
                     {"quantity", "1"},
                     {"price", price},
                     {"cost", price},
                     {"modifiers", QJsonArray{QJsonObject{{"name", QStringLiteral("Соус")},
                                                          {"quantity", "1"},
                                                          {"price", "30.00"},
                                                          {"cost", "30.00"}}}}}},
        {"modifiers", QJsonArray()}};
}

QJsonObject loyalty(const QString& standPort) {
    const QString images = QStringLiteral("http://127.0.0.1:%1/images/").arg(standPort);
    QJsonArray dishes;
    // mid(5) cuts off "dish-", so "dish-tiramisu" is shown as "tiramisu" while the full name still
    // picks the image file on the stand.
    for (const char* name : {"dish-tiramisu", "dish-mors", "dish-salad", "dish-cheesecake"})
        dishes.append(QJsonObject{{"name", QString::fromLatin1(name).mid(5)},
                                  {"imageUrl", images + QLatin1String(name) + ".png"},
                                  {"price", "290.00"},
                                  {"weight", "150"},
                                  {"weightType", "г"}});
    const QJsonArray promotions{
        QJsonObject{{"name", "!code!ЛЕТО25!code! Скидка 10%/nна весь заказ"},
                    {"imageUrl", images + "promo-summer.png"}},
        QJsonObject{{"name", "Второй лимонад @GENERAL@за полцены@GENERAL@"},
                    {"imageUrl", images + "promo-lemonade.png"}}};
    return QJsonObject{{"recommendations", dishes}, {"promotions", promotions}};
}

// `screenTerminal` addresses the task, while the terminalId inside the context is the one
// launchPayload pairs with. With 0 lines the order is sent with an empty item list.
QByteArray contextMessage(const QString& screenTerminal, const QString& standPort, int lines) {
    QJsonArray items;
    for (int i = 0; i < lines; ++i) items.append(orderLine(i));
    const QJsonObject context{{"terminalId", "pos-terminal-7"},
                              {"roundingRule", "Down"},
                              {"greetingPromoImages", QJsonArray()},
                              {"currentIikoScreen", "OrderEditScreen"},
                              {"orderOpened", true},
                              {"order", QJsonObject{{"orderItems", items},
                                                    {"id", "bench-order"},
                                                    {"number", "7"},
                                                    {"discountAmount", "0"},
                                                    {"loyalty", loyalty(standPort)},
                                                    {"status", "New"}}}};
    return message(screenTerminal, context);
}

// A pid of 0 or less means the calling process. Gives 0 when the file cannot be read, as on
// systems without /proc, or when the field is missing. The colon right after the field name keeps
// "Pss" from matching "Pss_Anon"; a line "Pss: 204800 kB" gives 200.
double smapsMiB(qint64 pid, const QString& field) {
    QFile file(pid > 0 ? QStringLiteral("/proc/%1/smaps_rollup").arg(pid)
                       : QStringLiteral("/proc/self/smaps_rollup"));
    if (!file.open(QIODevice::ReadOnly)) return 0;
    const QRegularExpression line(QStringLiteral("^%1:\\s+(\\d+) kB").arg(field),
                                  QRegularExpression::MultilineOption);
    const auto match = line.match(QString::fromLatin1(file.readAll()));
    return match.hasMatch() ? match.captured(1).toDouble() / 1024.0 : 0;
}

// Pss splits each shared page among the processes that map it, so libraries used by several are
// not charged in full to one.
double pssMiB(qint64 pid) {
    return smapsMiB(pid, QStringLiteral("Pss"));
}

// Polls about once a millisecond, which is also the finest step it can resolve, and suspends in
// between instead of nesting an event loop. `done` is taken by value so that it lives in the
// coroutine frame after the caller's temporary is gone.
QCoro::Task<bool> waitFor(std::function<bool()> done, std::chrono::milliseconds limit) {
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.elapsed() > limit.count()) co_return false;
        co_await QCoro::sleepFor(1ms);
    }
    co_return true;
}

// Needs at least one value. The copy is sorted, so the caller's order is kept. For 10 values, p =
// 0.5 picks index 5, the sixth smallest; p = 1 would give index 10 and is held at 9.
double percentile(std::vector<double> values, double p) {
    std::sort(values.begin(), values.end());
    return values[std::min(values.size() - 1, size_t(p * double(values.size())))];
}

// Timers, sockets and slots keep running meanwhile, so state the caller has looked at may have
// changed when this returns.
void wait(int ms) {
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// The broker's own publish → deliver time for a consumer that only receives.

BenchStand::BenchStand(const QStringList& extraArguments) {
    _process.setStandardErrorFile(QProcess::nullDevice());
    // Port 0 lets the system choose a free one, so several stands can run side by side. The stdin
    // option ties the child to this process: it ends once its input is closed, which is how stop()
    // ends it.
    _process.start(QStringLiteral(GS_STAND_EXECUTABLE),
                   QStringList{"--port", "0", "--exit-on-stdin-eof", "--broker-port",
                               QString::number(brokerPort())} +
                       extraArguments);
    _process.waitForReadyRead(10000);
    // The chosen port is read from the stand's first output: an address ending in ":40123" gives
    // "40123". If nothing arrives within 10 s, the port is left empty.
    _port = QRegularExpression("127\\.0\\.0\\.1:(\\d+)")
                .match(QString::fromUtf8(_process.readAll()))
                .captured(1);
}

// A failed call, a timeout and an answer that is not a JSON object or array all give a null value,
// so a chain such as toObject().value("ok").toBool() simply reads false.
QJsonValue BenchStand::control(const QByteArray& method, const QString& name,
                               const QJsonObject& body, int limitMs) {
    QNetworkAccessManager network;
    QNetworkRequest request(QUrl(QStringLiteral("http://127.0.0.1:%1/_stand/%2").arg(_port, name)));
    request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
    request.setTransferTimeout(limitMs);
    QNetworkReply* reply = network.sendCustomRequest(
        request, method, method == "GET" ? QByteArray() : QJsonDocument(body).toJson());
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    // Ends on a failure too: when no data moves for `limitMs`, the request is aborted, and that
    // also emits finished.
    loop.exec();
    const QJsonDocument answer = QJsonDocument::fromJson(reply->readAll());
    reply->deleteLater();
    if (answer.isArray()) return answer.array();
    if (answer.isObject()) return answer.object();
    return {};
}

void BenchStand::stop() {
    _process.closeWriteChannel();
    _process.waitForFinished(3000);
}

// The adjacent literals join into one JSON object, which startPairedScreen() inserts as text and
// parses.
const char* const launchPayload =
    R"({"connection":{"terminal_id":"pos-terminal-7","component_name":"iiko-front-plugin"},)"
    R"("terminal_info":{"terminal":{"id":"term-7","name":"Касса 7"},)"
    R"("terminal_group":{"id":"group-1","name":"Зал"},)"
    R"("restaurant":{"name":"Демо","company_name":"ООО Демо","address":"ул. Примерная, 1"}}})";

QJsonObject standConfig(const QString& standPort) {
    QFile file(QStringLiteral(GS_SOURCE_DIR "/config/local-stand.json"));
    file.open(QIODevice::ReadOnly);
    // The port is replaced in the text before parsing, so each address is caught however deeply it
    // is nested.
    return QJsonDocument::fromJson(QString::fromUtf8(file.readAll())
                                       .replace("127.0.0.1:18080", "127.0.0.1:" + standPort)
                                       .toUtf8())
        .object();
}

bool startPairedScreen(const QString& standPort, const char* benchName) {
    const QJsonObject settings = standConfig(standPort);
    // Shared and not a local, because after a timeout this function returns while the coroutine
    // may still be running and set it later.
    const auto ready = std::make_shared<bool>(false);
    // Each step needs the ones before it: configuration, services, pairing, token, then connect.
    // If one throws, `ready` is never set and the caller gets false once the 60 s are over.
    // Settings and flag are passed as parameters so that they live in the coroutine frame.
    runDetached([](QJsonObject settings, std::shared_ptr<bool> ready) -> QCoro::Task<void> {
        di.registerSingleton<Config>(std::make_shared<Config>(settings));
        co_await App::init(di.get<Config>());
        di.get<ServicePayloads>()->setData(RootPayload::fromJson(
            JsonReader::parseObject(QStringLiteral(R"({"seconds_left":1,"payload":%1})")
                                        .arg(QString::fromUtf8(launchPayload))
                                        .toUtf8())));
        co_await di.get<ServiceAuth>()->getNewToken(false);
        co_await di.get<ServiceTerminals>()->sendConnect(CallOptions::unattended());
        *ready = true;
    }(settings, ready));
    QElapsedTimer setup;
    setup.start();
    while (!*ready && setup.elapsed() < 60000) wait(20);
    if (!*ready) std::printf("%s: the screen did not connect\n", benchName);
    return *ready;
}
