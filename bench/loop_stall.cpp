// The largest gap between ticks of a 5 ms timer on the screen's event loop while 100-line
// contexts reach it through a TCP proxy that pauses in the middle of messages, drips
// them a few hundred bytes at a time, and holds a delivery as a frozen broker would.
#include <unistd.h>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QTimer>
#include <cstdio>

#include "bench_link.h"
#include "bench_mode.h"
#include "link/amqp/service_rabbit.h"
#include "link/service_app_context.h"
#include "link/service_terminals.h"
#include "support/async/unhandled.h"
#include "support/di/registry.h"
#include "tcp_proxy.h"

namespace {

bool shown(const QString& stamp) {
    const auto& context = di.get<ServiceAppContext>()->context();
    return context && context->greetingText == stamp;
}

bool waitShown(const QString& stamp, int ms) {
    QElapsedTimer since;
    since.start();
    while (!shown(stamp) && since.elapsed() < ms) wait(5);
    return shown(stamp);
}

}  // namespace

int main(int argc, char** argv) {
    QGuiApplication application(argc, argv);
    BenchStand stand;
    if (!startPairedScreen(stand.port(), "loop_stall")) return 1;
    TcpProxy proxy(5672);
    RabbitMQConfig config = di.get<ServiceTerminals>()->connectData()->rabbit_mq_config;
    config.port = QString::number(proxy.port());
    bool listening = false;
    runDetached([](RabbitMQConfig config, bool* listening) -> QCoro::Task<void> {
        co_await di.get<ServiceRabbit>()->startListen(config);
        *listening = true;
    }(config, &listening));
    QElapsedTimer setup;
    setup.start();
    while (!listening && setup.elapsed() < 30000) wait(20);
    if (!listening) {
        std::printf("loop_stall: the screen did not listen through the proxy\n");
        std::fflush(stdout);
        _exit(1);
    }

    QElapsedTimer sinceTick;
    qint64 largestGap = 0;
    QTimer ticker;
    QObject::connect(&ticker, &QTimer::timeout,
                     [&] { largestGap = std::max(largestGap, sinceTick.restart()); });
    sinceTick.start();
    ticker.start(5);

    amqp_connection_state_t publisher = openBroker();
    const QString terminal = di.get<ServiceTerminals>()->terminalId();
    const QByteArray queue = (terminal + "-guest-screen-app").toUtf8();
    const int rounds = benchSamples(10, 2);
    int received = 0;
    // Pauses in the middle of a message, from short to a frozen broker's.
    for (int i = 0; i < rounds; ++i) {
        proxy.holdAfter(5000 + 3000 * (i % 4), i + 1 == rounds ? 3000 : 300);
        const QString stamp = QString::number(nowNs());
        publish(publisher, queue, message(terminal, stamp.toLongLong()));
        received += waitShown(stamp, 10000);
    }
    // Dripped a few hundred bytes every few milliseconds.
    proxy.drip(300, 2);
    for (int i = 0; i < rounds; ++i) {
        const QString stamp = QString::number(nowNs());
        publish(publisher, queue, message(terminal, stamp.toLongLong()));
        received += waitShown(stamp, 20000);
    }
    ticker.stop();
    amqp_destroy_connection(publisher);
    stand.stop();
    std::printf("loop_stall: %d of %d contexts arrived whole\n", received, 2 * rounds);
    std::printf("loop_stall: max_gap_ms %lld (goal <= 16)\n", static_cast<long long>(largestGap));
    std::fflush(stdout);
    _exit(0);
}
