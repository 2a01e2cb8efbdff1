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
#include <QGuiApplication>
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
#include "bench_link.h"
#include "bench_mode.h"

#include "link/amqp/service_rabbit.h"
#include "link/service_app_context.h"
#include "link/service_auth.h"
#include "link/service_payloads.h"
#include "link/service_terminals.h"
#include "shell/app.h"
#include "support/async/unhandled.h"
#include "support/di/registry.h"
#include "support/events/app_events.h"

namespace {

// Publishes `count` stamped messages from the calling thread while a second thread consumes them,
// and returns each delivery time in milliseconds. Each thread keeps to its own connection, because
// a rabbitmq-c connection must not be used by two threads at once.
std::vector<double> baselineMs(int count) {
    amqp_connection_state_t consumer = openBroker(), publisher = openBroker();
    const QByteArray queue = "bench-baseline";
    // The last flag is auto-delete: the broker drops the queue once its only consumer disconnects,
    // so no run leaves messages for the next.
    amqp_queue_declare(consumer, 1, amqp_cstring_bytes(queue.constData()), 0, 0, 0, 1,
                       amqp_empty_table);
    amqp_get_rpc_reply(consumer);
    // The 1 is no-ack, so the loop below never has to acknowledge a delivery.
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
            // Taken before the body is parsed, which keeps the JSON work out of the figure.
            const qint64 received = nowNs();
            const QByteArray body(static_cast<const char*>(envelope.message.body.bytes),
                                  qsizetype(envelope.message.body.len));
            const qint64 stamp = QJsonDocument::fromJson(body)
                                     .object()["data"]
                                     .toObject()["payload"]
                                     .toObject()["greetingText"]
                                     .toString()
                                     .toLongLong();
            // Both stamps are nanoseconds from `nowNs()` in this process: a difference of 2 500
            // 000 is stored as 2.5 ms.
            latencies.push_back(double(received - stamp) / 1e6);
            amqp_destroy_envelope(&envelope);
        }
    });
    for (int i = 0; i < count; ++i) {
        publish(publisher, queue, message("x", nowNs()));
        // The same 5 ms spacing as the screen's run in `main`, so both latencies are measured at a
        // similar pace.
        QThread::msleep(5);
    }
    // `latencies` belongs to the receiver until this join; only then may it be returned and the
    // consumer's connection destroyed.
    receiver.join();
    amqp_destroy_connection(consumer);
    amqp_destroy_connection(publisher);
    return latencies;
}

}  // namespace

int main(int argc, char** argv) {
    // The start-up registers fonts, which needs a GUI application.
    QGuiApplication application(argc, argv);
    BenchStand stand;
    if (!startPairedScreen(stand.port(), "live_update")) return 1;
    const int count = benchSamples(200, 20);

    std::vector<double> screen;
    int applied = 0;
    // Runs at every applied context, in the paced run and in the burst alike, so both `screen` and
    // `applied` keep growing until the end.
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
    // Gives the last contexts time to be applied; one that comes later is missing from the printed
    // "of %d" count.
    wait(500);
    // A copy, since the burst goes on adding to `screen`, and its times include waiting behind
    // other contexts.
    const std::vector<double> latency = screen;

    // Sustained rate: a burst as fast as the broker takes it.
    const int burst = benchSamples(500, 50);
    // Drops the paced run's count, so that the loop below waits for the burst alone.
    applied = 0;
    QElapsedTimer rate;
    rate.start();
    for (int i = 0; i < burst; ++i) publish(publisher, queue, message(terminal, nowNs()));
    while (applied < burst && rate.elapsed() < 60000) wait(5);
    // Counts what was applied even if the 60 s limit ended the wait: 500 contexts in 2000 ms give
    // 250 per second.
    const double perSecond = applied * 1000.0 / double(rate.elapsed());
    amqp_destroy_connection(publisher);

    // Runs after the burst is over, so the screen's load does not slow the bare consumer.
    const std::vector<double> broker = baselineMs(count);
    const double p50 = percentile(latency, 0.5), p99 = percentile(latency, 0.99);
    const double b50 = percentile(broker, 0.5), b99 = percentile(broker, 0.99);
    std::printf(
        "live_update: %zu of %d contexts applied; screen p50 %.2f ms p99 %.2f ms; bare consumer "
        "p50 %.2f ms p99 %.2f ms\n",
        latency.size(), count, p50, p99, b50, b99);
    std::printf("live_update: sustained %.0f contexts/s (%d of %d in a burst)\n", perSecond,
                applied, burst);
    // With a screen p99 of 3 ms and a broker p99 of 2 ms this prints 1.50, just within the goal.
    std::printf("live_update: ratio %.2f (goal <= 1.5)\n", p99 / b99);
    // Called by hand because `_exit` runs no destructors; it does not flush stdio either, hence
    // the `fflush`.
    stand.stop();
    std::fflush(stdout);
    _exit(0);
}
