// Time from a live context reaching the listener to the next frame presented, with the
// real root window at full screen showing a 100-line order beside its turning promo bar, over
// the real broker and the local stand: 200 updates that each add one line. Figures are
// ratios to one 60 Hz frame (16.7 ms). Qt's software renderer is the figure; OpenGL (Mesa
// llvmpipe under Xvfb) is measured beside it in a second process. Also the process's PSS
// with the order on screen.
//
// The clock starts at the listener's "Received" line (the first thing onMessage does) and
// stops at the first frameSwapped of a frame whose synchronisation began after it. A frame
// is requested when the context lands, so the scaffold without an order view still yields
// one; a view that changes asks for the same frame.
#include <amqp.h>
#include <amqp_tcp_socket.h>
#include <unistd.h>
#include <QCoreApplication>
#include <QCoroTimer>
#include <QDateTime>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QQuickWindow>
#include <QRegularExpression>
#include <QSGRendererInterface>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <functional>
#include <mutex>
#include <vector>
#include "bench_link.h"
#include "bench_mode.h"

#include "link/amqp/service_rabbit.h"
#include "link/service_app_context.h"
#include "link/service_auth.h"
#include "link/service_terminals.h"
#include "shell/app.h"
#include "shell/guest_screen_application.h"
#include "support/async/unhandled.h"
#include "support/di/registry.h"
#include "support/events/app_events.h"
#include "support/logging/log_outputs.h"
#include "support/logging/logger.h"

using namespace std::chrono_literals;

namespace {

constexpr int baseLines = 100;
const int updates = benchSamples(200, 20);
constexpr double frameMs = 1000.0 / 60.0;
constexpr auto resultTag = "frame_update-result";

// What the two probes saw, written from the render thread too.
struct Probe {
    std::atomic<qint64> received{0};  // the listener's entry for the awaited message
    std::atomic<qint64> syncStarted{0};
    qint64 appliedAt = 0;  // when the screen's own subscribers had taken the context
    std::mutex mutex;
    std::vector<std::pair<qint64, qint64>> frames;  // (sync began, swapped)
    int applied = 0;

    // The first frame that began synchronising after `since` as (sync began, swapped), or
    // zeros.
    std::pair<qint64, qint64> frameAfter(qint64 since) {
        std::lock_guard lock(mutex);
        for (const auto& frame : frames)
            if (frame.first > since) return frame;
        return {0, 0};
    }
};

Probe probe;

// Marks the moment the listener takes a message: its first line.
class ReceivedProbe : public LogOutput {
public:
    void output(const OutputEvent& event) override {
        static const QString entry = QStringLiteral("[ServiceRabbit.onMessage] Received ");
        if (probe.received.load() == 0 && event.origin.message.startsWith(entry))
            probe.received.store(nowNs());
    }
};

QString rendererName(QQuickWindow* window) {
    switch (window->rendererInterface()->graphicsApi()) {
        case QSGRendererInterface::Software:
            return QStringLiteral("software");
        case QSGRendererInterface::OpenGL:
            return QStringLiteral("OpenGL");
        default:
            return QStringLiteral("other");
    }
}

void say(const QString& line) {
    std::printf("%s\n", qUtf8Printable(line));
    std::fflush(stdout);
}

QCoro::Task<void> measure(QString standPort) {
    const QString tag = QStringLiteral("frame_update: ");
    auto fail = [&](const QString& why) {
        say(tag + why);
        _exit(0);
    };
    const QStringList args{QString::fromUtf8(launchPayload)};
    const auto config = std::make_shared<Config>(standConfig(standPort));
    co_await App::start(config, args);
    QQuickWindow* window = App::rootWindow();
    if (!window) fail(QStringLiteral("no root window"));

    std::vector<std::shared_ptr<LogOutput>> outputs = di.get<Logger>()->additionalOutputs();
    outputs.push_back(std::make_shared<ReceivedProbe>());
    co_await registerLogger(false, std::nullopt, outputs);

    QObject::connect(
        window, &QQuickWindow::beforeSynchronizing, window,
        [] { probe.syncStarted.store(nowNs()); }, Qt::DirectConnection);
    QObject::connect(
        window, &QQuickWindow::frameSwapped, window,
        [] {
            std::lock_guard lock(probe.mutex);
            probe.frames.emplace_back(probe.syncStarted.load(), nowNs());
        },
        Qt::DirectConnection);
    di.get<ToolsEventBus>()->subscribe<EventAppContextChanged>([window](const auto&) {
        ++probe.applied;
        probe.appliedAt = nowNs();
        window->update();
    });

    // The home screen pairs by itself once it can; until then the bench does it.
    const auto terminals = di.get<ServiceTerminals>();
    const std::function<bool()> operational = [&] { return terminals->isOperational(); };
    const std::function<bool()> listening = [] { return di.get<ServiceRabbit>()->isConnected(); };
    if (!co_await waitFor(operational, 8s)) {
        co_await di.get<ServiceAuth>()->getNewToken(false);
        co_await terminals->sendConnect(CallOptions::unattended());
        co_await terminals->sendSubscribe(CallOptions::unattended());
    }
    if (!co_await waitFor(listening, 20s)) fail(QStringLiteral("the screen did not connect"));

    amqp_connection_state_t broker = nullptr;
    try {
        broker = openBroker();
    } catch (const std::exception&) {
        fail(QStringLiteral("no broker on 127.0.0.1:5672"));
    }
    const QByteArray queue =
        (terminals->terminalId() + QStringLiteral("-guest-screen-app")).toUtf8();
    const QString screenTerminal = terminals->terminalId();

    // The order on screen first.
    int applied = probe.applied;
    probe.received = 0;
    publish(broker, queue, contextMessage(screenTerminal, standPort, baseLines));
    const std::function<bool()> shown = [&] { return probe.applied > applied; };
    if (!co_await waitFor(shown, 10s)) fail(QStringLiteral("the 100-line order was not applied"));
    co_await QCoro::sleepFor(500ms);
    const double pss = pssMiB();

    std::vector<double> latencies, applying, waiting, drawing;
    int missed = 0;
    for (int i = 1; i <= updates; ++i) {
        const QByteArray body = contextMessage(screenTerminal, standPort, baseLines + i);
        probe.received = 0;
        applied = probe.applied;
        publish(broker, queue, body);
        std::pair<qint64, qint64> frame{0, 0};
        const std::function<bool()> presented = [&] {
            const qint64 received = probe.received.load();
            return received != 0 && probe.applied > applied &&
                   (frame = probe.frameAfter(received)).second != 0;
        };
        const bool framed = co_await waitFor(presented, 2s);
        if (framed) {
            const auto [synced, swapped] = frame;
            const qint64 received = probe.received.load();
            latencies.push_back(double(swapped - received) / 1e6);
            applying.push_back(double(probe.appliedAt - received) / 1e6);
            waiting.push_back(double(synced - probe.appliedAt) / 1e6);
            drawing.push_back(double(swapped - synced) / 1e6);
        } else
            ++missed;
        co_await QCoro::sleepFor(30ms);
        std::lock_guard lock(probe.mutex);
        probe.frames.clear();
    }

    const double p50 = percentile(latencies, 0.5), p99 = percentile(latencies, 0.99);
    const QString renderer = rendererName(window);
    const auto phase = [](const std::vector<double>& values) {
        return QStringLiteral("p50 %1 p99 %2")
            .arg(percentile(values, 0.5), 0, 'f', 2)
            .arg(percentile(values, 0.99), 0, 'f', 2);
    };
    say(tag + QStringLiteral("%1 phases in ms: decode and apply %2; to the frame's start %3; "
                             "the frame %4")
                  .arg(renderer, phase(applying), phase(waiting), phase(drawing)));
    say(tag +
        QStringLiteral("%1 at %2x%3: %4 of %5 updates reached a frame; listener -> frame p50 "
                       "%6 ms p99 %7 ms (%8 and %9 frames); PSS %10 MiB with %11 lines on screen, "
                       "%12 MiB with %13")
            .arg(renderer)
            .arg(window->width())
            .arg(window->height())
            .arg(latencies.size())
            .arg(updates)
            .arg(p50, 0, 'f', 2)
            .arg(p99, 0, 'f', 2)
            .arg(p50 / frameMs, 0, 'f', 2)
            .arg(p99 / frameMs, 0, 'f', 2)
            .arg(pss, 0, 'f', 1)
            .arg(baseLines)
            .arg(pssMiB(), 0, 'f', 1)
            .arg(baseLines + updates));
    say(QStringLiteral("%1 %2 %3 %4 %5 %6")
            .arg(QLatin1String(resultTag), renderer)
            .arg(p50 / frameMs, 0, 'f', 3)
            .arg(p99 / frameMs, 0, 'f', 3)
            .arg(pss, 0, 'f', 1)
            .arg(missed));
    _exit(0);
}

int runChild(int argc, char** argv, const QString& standPort) {
    GuestScreenApplication::prepareEnvironment();
    GuestScreenApplication application(argc, argv);
    runDetached(measure(standPort));
    return application.exec();
}

struct Result {
    QString renderer;
    double p50 = 0, p99 = 0, pss = 0;
    bool ok = false;
};

Result runRenderer(const QString& renderer, const QString& standPort) {
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Each path chosen explicitly: left alone, the program picks the software renderer where
    // OpenGL is only a software rasterizer.
    environment.remove(QStringLiteral("QT_QUICK_BACKEND"));
    environment.remove(QStringLiteral("QSG_RHI_BACKEND"));
    if (renderer == u"software")
        environment.insert(QStringLiteral("QT_QUICK_BACKEND"), QStringLiteral("software"));
    else
        environment.insert(QStringLiteral("QSG_RHI_BACKEND"), QStringLiteral("opengl"));
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--child"), renderer, standPort});
    Result result{renderer};
    if (!child.waitForFinished(240000)) {
        child.kill();
        child.waitForFinished(2000);
        say(QStringLiteral("frame_update: the %1 run did not finish").arg(renderer));
    }
    for (const QString& line : QString::fromUtf8(child.readAllStandardOutput()).split(u'\n')) {
        if (!line.startsWith(QLatin1String(resultTag))) {
            if (line.startsWith(QLatin1String("frame_update"))) say(line);
            continue;
        }
        const QStringList parts = line.split(u' ');
        if (parts.size() < 6) continue;
        result = {parts[1], parts[2].toDouble(), parts[3].toDouble(), parts[4].toDouble(), true};
    }
    return result;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 4 && QByteArray(argv[1]) == "--child")
        return runChild(argc, argv, QString::fromLatin1(argv[3]));

    QCoreApplication application(argc, argv);
    QProcess stand;
    stand.setProcessChannelMode(QProcess::SeparateChannels);
    stand.setStandardErrorFile(QProcess::nullDevice());
    stand.start(QStringLiteral(GS_STAND_EXECUTABLE), {"--port", "0", "--exit-on-stdin-eof"});
    stand.waitForReadyRead(10000);
    const QString port = QRegularExpression(QStringLiteral("127\\.0\\.0\\.1:(\\d+)"))
                             .match(QString::fromUtf8(stand.readAll()))
                             .captured(1);

    const Result software = runRenderer(QStringLiteral("software"), port);
    const Result opengl = runRenderer(QStringLiteral("opengl"), port);
    stand.closeWriteChannel();
    stand.waitForFinished(3000);

    auto ratios = [](const Result& r) {
        return r.ok ? QStringLiteral("p50 %1, p99 %2 (PSS %3 MiB)")
                          .arg(r.p50, 0, 'f', 2)
                          .arg(r.p99, 0, 'f', 2)
                          .arg(r.pss, 0, 'f', 1)
                    : QStringLiteral("no result");
    };
    say(QStringLiteral("frame_update: ratios to 16.7 ms: software %1; %2 %3")
            .arg(ratios(software), opengl.ok ? opengl.renderer : QStringLiteral("OpenGL"),
                 ratios(opengl)));
    // No figure when the software run failed: "nan" never passes for a good one.
    if (software.ok)
        std::printf("frame_update: ratio %.2f (goal <= 0.6)\n", software.p99);
    else
        std::printf("frame_update: ratio nan (goal <= 0.6)\n");
    std::fflush(stdout);
    // Nothing may print after the figure: no destructors, no log lines at exit.
    _exit(0);
}
