// Publish → ServiceAppContext latency of a 100-line order over the real broker, as
// a ratio of p99 to the broker's own publish → deliver time for a bare consumer,
// measured in one run; also the sustained rate the listener applies.
#include <amqp.h>
#include <amqp_tcp_socket.h>
#include <QCoreApplication>
#include <QCoroTask>
#include <QDateTime>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QThread>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <thread>

#include "amqp/service_rabbit.h"
#include "app.h"
#include "async/unhandled.h"
#include "di/registry.h"
#include "events/app_events.h"
#include "service_app_context.h"
#include "service_auth.h"
#include "service_payloads.h"
#include "service_terminals.h"

namespace {

qint64 nowNs() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

amqp_connection_state_t openBroker() {
    amqp_connection_state_t state = amqp_new_connection();
    amqp_socket_t* socket = amqp_tcp_socket_new(state);
    if (amqp_socket_open(socket, "127.0.0.1", 5672) != AMQP_STATUS_OK)
        throw std::runtime_error("no broker");
    amqp_login(state, "/", 0, 131072, 0, AMQP_SASL_METHOD_PLAIN, "guest", "guest");
    amqp_channel_open(state, 1);
    amqp_get_rpc_reply(state);
    return state;
}

void publish(amqp_connection_state_t state, const QByteArray& queue, const QByteArray& body) {
    amqp_basic_publish(state, 1, amqp_empty_bytes,
                       amqp_bytes_t{size_t(queue.size()), const_cast<char*>(queue.data())}, 0, 0,
                       nullptr, amqp_bytes_t{size_t(body.size()), const_cast<char*>(body.data())});
}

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

QByteArray message(const QString& terminal, qint64 stamp) {
    return QJsonDocument(QJsonObject{{"method", "create_task"},
                                     {"data", QJsonObject{{"id", "b"},
                                                          {"terminal_id", terminal},
                                                          {"component_key", "guest-screen-app"},
                                                          {"method", "gs_update_context"},
                                                          {"created_at",
                                                           QDateTime::currentDateTimeUtc().toString(
                                                               Qt::ISODateWithMs)},
                                                          {"payload", context(stamp)}}}})
        .toJson(QJsonDocument::Compact);
}

double percentile(std::vector<double> values, double p) {
    std::sort(values.begin(), values.end());
    return values[std::min(values.size() - 1, size_t(p * double(values.size())))];
}

void wait(int ms) {
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// The broker's own publish → deliver time for a consumer that only receives.
std::vector<double> baselineMs(int count) {
    amqp_connection_state_t consumer = openBroker(), publisher = openBroker();
    const QByteArray queue = "bench-baseline";
    amqp_queue_declare(consumer, 1, amqp_cstring_bytes(queue.constData()), 0, 0, 0, 1,
                       amqp_empty_table);
    amqp_get_rpc_reply(consumer);
    amqp_basic_consume(consumer, 1, amqp_cstring_bytes(queue.constData()), amqp_empty_bytes, 0, 1,
                       0, amqp_empty_table);
    amqp_get_rpc_reply(consumer);
    std::vector<double> latencies;
    std::thread receiver([&] {
        for (int i = 0; i < count; ++i) {
            amqp_envelope_t envelope;
            amqp_maybe_release_buffers(consumer);
            if (amqp_consume_message(consumer, &envelope, nullptr, 0).reply_type !=
                AMQP_RESPONSE_NORMAL)
                break;
            const qint64 received = nowNs();
            const QByteArray body(static_cast<const char*>(envelope.message.body.bytes),
                                  qsizetype(envelope.message.body.len));
            const qint64 stamp = QJsonDocument::fromJson(body)
                                     .object()["data"]
                                     .toObject()["payload"]
                                     .toObject()["greetingText"]
                                     .toString()
                                     .toLongLong();
            latencies.push_back(double(received - stamp) / 1e6);
            amqp_destroy_envelope(&envelope);
        }
    });
    for (int i = 0; i < count; ++i) {
        publish(publisher, queue, message("x", nowNs()));
        QThread::msleep(5);
    }
    receiver.join();
    amqp_destroy_connection(consumer);
    amqp_destroy_connection(publisher);
    return latencies;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    QProcess stand;
    stand.start(QStringLiteral(GS_STAND_EXECUTABLE), {"--port", "0", "--exit-on-stdin-eof"});
    stand.waitForReadyRead(10000);
    const auto port = QRegularExpression("127\\.0\\.0\\.1:(\\d+)")
                          .match(QString::fromUtf8(stand.readAll()))
                          .captured(1);
    QFile file(QStringLiteral(GS_SOURCE_DIR "/config/local-stand.json"));
    file.open(QIODevice::ReadOnly);
    const QJsonObject settings =
        QJsonDocument::fromJson(QString::fromUtf8(file.readAll())
                                    .replace("127.0.0.1:18080", "127.0.0.1:" + port)
                                    .toUtf8())
            .object();

    const int count = 200;
    runDetached([](QJsonObject settings) -> QCoro::Task<void> {
        di.registerSingleton<Config>(std::make_shared<Config>(settings));
        co_await App::init(di.get<Config>());
        di.get<ServicePayloads>()->setData(RootPayload::fromJson(JsonReader::parseObject(
            R"({"seconds_left":1,"payload":{"connection":{"terminal_id":"pos-terminal-7","component_name":"p"},
            "terminal_info":{"terminal":{"id":"1","name":"T"},"terminal_group":{"id":"g","name":"G"},
            "restaurant":{"name":"R","company_name":"C","address":"A"}}}})")));
        co_await di.get<ServiceAuth>()->getNewToken(false);
        co_await di.get<ServiceTerminals>()->sendConnect(CallOptions::unattended());
        QCoreApplication::instance()->setProperty("ready", true);
    }(settings));
    QElapsedTimer setup;
    setup.start();
    while (!application.property("ready").toBool() && setup.elapsed() < 60000) wait(20);
    if (!application.property("ready").toBool()) {
        std::printf("live_update: the screen did not connect\n");
        return 1;
    }

    std::vector<double> screen;
    int applied = 0;
    di.get<ToolsEventBus>()->subscribe<EventAppContextChanged>([&](const auto&) {
        const qint64 stamp =
            di.get<ServiceAppContext>()->context()->greetingText.value_or("0").toLongLong();
        screen.push_back(double(nowNs() - stamp) / 1e6);
        ++applied;
    });
    amqp_connection_state_t publisher = openBroker();
    const QByteArray queue =
        (di.get<ServiceTerminals>()->terminalId() + "-guest-screen-app").toUtf8();
    const QString terminal = di.get<ServiceTerminals>()->terminalId();
    for (int i = 0; i < count; ++i) {
        publish(publisher, queue, message(terminal, nowNs()));
        wait(5);
    }
    wait(500);
    const std::vector<double> latency = screen;

    // Sustained rate: a burst as fast as the broker takes it.
    const int burst = 500;
    applied = 0;
    QElapsedTimer rate;
    rate.start();
    for (int i = 0; i < burst; ++i) publish(publisher, queue, message(terminal, nowNs()));
    while (applied < burst && rate.elapsed() < 60000) wait(5);
    const double perSecond = applied * 1000.0 / double(rate.elapsed());
    amqp_destroy_connection(publisher);

    const std::vector<double> broker = baselineMs(count);
    const double p50 = percentile(latency, 0.5), p99 = percentile(latency, 0.99);
    const double b50 = percentile(broker, 0.5), b99 = percentile(broker, 0.99);
    std::printf(
        "live_update: %zu of %d contexts applied; screen p50 %.2f ms p99 %.2f ms; bare consumer "
        "p50 %.2f ms p99 %.2f ms\n",
        latency.size(), count, p50, p99, b50, b99);
    std::printf("live_update: sustained %.0f contexts/s (%d of %d in a burst)\n", perSecond,
                applied, burst);
    std::printf("live_update: ratio %.2f (goal <= 1.5)\n", p99 / b99);
    stand.closeWriteChannel();
    stand.waitForFinished(3000);
    std::fflush(stdout);
    _exit(0);
}
