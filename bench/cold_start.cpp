// Time from process start to a paired screen showing the order its terminal holds, against
// the first frame of the bare Qt Quick window of bench/startup.cpp started the same way, over
// repeated runs in one go (interleaved, so both see the same machine). Software renderer.
//
// The pairing is made once beforehand: a first run against the local stand with the launch
// payload links and stores it (preferences in a home of the benchmark's own, secrets in the
// session's keyring). Every timed run starts from that home with no argument, as a screen
// switched on in the morning does. The stand answers the subscribe at once with an open
// 20-line order. The clock runs from just before the child is spawned to the first frame
// swapped whose synchronisation began after the order view held the 20 lines.
//
// One more run of the screen reads its own log ring afterwards to show where its start-up
// waited before its first frame and before the order.
#include <unistd.h>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <functional>
#include <optional>
#include <vector>
#include "bare_window.h"
#include "bench_link.h"
#include "bench_mode.h"

#include "link/amqp/service_rabbit.h"
#include "link/service_app_context.h"
#include "link/service_terminals.h"
#include "shell/app.h"
#include "shell/guest_screen_application.h"
#include "support/app_support.h"
#include "support/async/unhandled.h"
#include "support/di/registry.h"
#include "support/events/app_events.h"
#include "support/logging/log_outputs.h"
#include "support/storage/keychain_secret_store.h"

using namespace std::chrono_literals;

namespace {

constexpr auto runTag = "cold_start-run";
constexpr auto pairedTag = "cold_start-paired";
constexpr auto traceTag = "cold_start-trace";
constexpr int orderLines = 20;
constexpr double goal = 2.0;
constexpr int runLimitMs = 30000;
constexpr std::chrono::milliseconds pairLimit = 60s, flushLimit = 5s;

void say(const QString& line) {
    std::printf("%s\n", qUtf8Printable(line));
    std::fflush(stdout);
}

double msSince(qint64 launchNs, qint64 ns) {
    return ns > 0 ? double(ns - launchNs) / 1e6 : 0;
}

// The order the stand hands over with the subscribe.
QJsonObject storedOrder() {
    QJsonArray items;
    for (int i = 0; i < orderLines; ++i) items.append(orderLine(i));
    return QJsonObject{{"terminalId", "pos-terminal-7"},
                       {"roundingRule", "Down"},
                       {"greetingPromoImages", QJsonArray()},
                       {"currentIikoScreen", "OrderEditScreen"},
                       {"orderOpened", true},
                       {"order", QJsonObject{{"orderItems", items},
                                             {"id", "cold-start-order"},
                                             {"number", "12"},
                                             {"discountAmount", "0"},
                                             {"status", "New"}}}};
}

// Stamps of the screen child, from the steady clock shared with the parent.
struct Stamps {
    qint64 launch = 0, main = 0, shown = 0;
    std::atomic<qint64> applied{0}, firstFrame{0}, syncStarted{0}, orderFrame{0};
    // The wall clock at main in µs, to place the log ring's times.
    qint64 mainSystemUs = 0;
    bool veil = false;
    bool trace = false;
};

Stamps stamps;

QString logText(const QString& message) {
    QString text = message.simplified();
    return text.size() > 70 ? text.left(70) + QStringLiteral("…") : text;
}

// The longest silences of the log before `untilNs`, from `fromNs`: where the start-up waited.
QString longestWaits(const std::vector<std::pair<qint64, QString>>& lines, qint64 fromNs,
                     qint64 untilNs) {
    std::vector<std::pair<qint64, QString>> waits;
    qint64 previous = fromNs;
    for (const auto& [at, message] : lines) {
        if (at < fromNs) continue;
        if (at > untilNs) break;
        waits.emplace_back(at - previous, message);
        previous = at;
    }
    waits.emplace_back(untilNs - previous, QStringLiteral("(the frame)"));
    std::sort(waits.begin(), waits.end(),
              [](const auto& a, const auto& b) { return a.first > b.first; });
    QStringList parts;
    for (size_t i = 0; i < std::min<size_t>(3, waits.size()); ++i)
        parts << QStringLiteral("%1 ms before \"%2\"")
                     .arg(double(waits[i].first) / 1e6, 0, 'f', 1)
                     .arg(waits[i].second);
    return parts.join(QStringLiteral("; "));
}

void traceLog() {
    if (!di.isRegistered<LimitedConsoleOutput>()) return;
    std::vector<std::pair<qint64, QString>> lines;
    for (const OutputEvent& event : di.get<LimitedConsoleOutput>()->getCash()) {
        const qint64 us = std::chrono::duration_cast<std::chrono::microseconds>(
                              event.origin.time.time_since_epoch())
                              .count();
        lines.emplace_back(stamps.main + (us - stamps.mainSystemUs) * 1000,
                           logText(event.lines.value(0).section(u' ', 3)));
    }
    std::stable_sort(lines.begin(), lines.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    say(QLatin1String(traceTag) + QStringLiteral(" its first frame (from main): ") +
        longestWaits(lines, stamps.main, stamps.firstFrame.load()));
    // An order applied before the first frame is in it: nothing more to trace.
    if (stamps.applied.load() > stamps.firstFrame.load())
        say(QLatin1String(traceTag) + QStringLiteral(" the order (from the first frame): ") +
            longestWaits(lines, stamps.firstFrame.load(), stamps.applied.load()));
}

void report() {
    say(QStringLiteral("%1 %2 %3 %4 %5 %6 %7")
            .arg(QLatin1String(runTag))
            .arg(msSince(stamps.launch, stamps.firstFrame.load()), 0, 'f', 3)
            .arg(msSince(stamps.launch, stamps.orderFrame.load()), 0, 'f', 3)
            .arg(msSince(stamps.launch, stamps.main), 0, 'f', 3)
            .arg(msSince(stamps.launch, stamps.shown), 0, 'f', 3)
            .arg(msSince(stamps.launch, stamps.applied.load()), 0, 'f', 3)
            .arg(stamps.veil ? 1 : 0));
    if (stamps.trace) traceLog();
    _exit(0);
}

QQuickItem* named(QQuickWindow* window, const char* name) {
    return window->findChild<QQuickItem*>(QLatin1String(name));
}

// The order view holds the stored order: its layout shows and its list has every line.
bool orderShown(QQuickWindow* window) {
    const QQuickItem* layout = named(window, "homeOrderLayout");
    const QQuickItem* lines = named(window, "orderLines");
    return layout && lines && layout->isVisible() && lines->property("count").toInt() == orderLines;
}

void checkOrderShown(QQuickWindow* window) {
    if (stamps.applied != 0) return;
    if (!orderShown(window)) {
        // A view that takes the context later is waited for.
        QTimer::singleShot(1, window, [window] { checkOrderShown(window); });
        return;
    }
    stamps.applied.store(nowNs());
    if (const QQuickItem* veil = named(window, "progressOverlay"))
        stamps.veil = veil->isVisible() && veil->opacity() > 0;
    window->update();
}

void watchScreen() {
    stamps.shown = nowNs();
    QQuickWindow* window = App::rootWindow();
    if (!window) {
        say(QLatin1String(runTag) + QStringLiteral(" failed no root window"));
        _exit(1);
    }
    QObject::connect(
        window, &QQuickWindow::beforeSynchronizing, window,
        [] { stamps.syncStarted.store(nowNs()); }, Qt::DirectConnection);
    QObject::connect(
        window, &QQuickWindow::frameSwapped, window,
        [] {
            const qint64 now = nowNs();
            qint64 none = 0;
            stamps.firstFrame.compare_exchange_strong(none, now);
            // The order shows from the first frame synchronised after it was applied.
            const qint64 applied = stamps.applied.load();
            if (applied == 0 || stamps.syncStarted.load() < applied) return;
            none = 0;
            if (stamps.orderFrame.compare_exchange_strong(none, now))
                QTimer::singleShot(0, qApp, report);
        },
        Qt::DirectConnection);
    di.get<ToolsEventBus>()->subscribe<EventAppContextChanged>(
        [window](const auto&) { checkOrderShown(window); });
    // The link starts while the views load: the order may be there already.
    checkOrderShown(window);
}

// No literals in the coroutines: g++ 12 cannot keep them there.
QCoro::Task<void> startScreen(QJsonObject config, QStringList arguments) {
    co_await App::start(std::make_shared<Config>(config), arguments);
    watchScreen();
}

void markMain(const char* launch) {
    stamps.main = nowNs();
    stamps.mainSystemUs = std::chrono::duration_cast<std::chrono::microseconds>(
                              std::chrono::system_clock::now().time_since_epoch())
                              .count();
    stamps.launch = QByteArray(launch).toLongLong();
}

// --screen LAUNCH PORT plain|trace: the paired screen from its stored pairing.
int runScreen(int argc, char** argv) {
    markMain(argv[2]);
    stamps.trace = QByteArray(argv[4]) == "trace";
    GuestScreenApplication::prepareEnvironment();
    KeychainSecretStore::startAhead();  // as the program does
    GuestScreenApplication application(argc, argv);
    runDetached(startScreen(standConfig(QString::fromLatin1(argv[3])), QStringList()));
    return application.exec();
}

bool isLinked() {
    return di.get<ServiceTerminals>()->isOperational() && di.get<ServiceRabbit>()->isConnected();
}

void endPairing(bool paired) {
    say(QLatin1String(pairedTag) + (paired ? QStringLiteral(" ok") : QStringLiteral(" failed")));
    _exit(paired ? 0 : 1);
}

// Pairs with the stand's terminal 7 through the launch payload, waits for the link and
// leaves once what it stored is written.
QCoro::Task<void> pairScreen(QJsonObject config, QStringList arguments) {
    co_await App::start(std::make_shared<Config>(config), arguments);
    const std::function<bool()> linked = isLinked;
    const bool paired = co_await waitFor(linked, pairLimit);
    const bool stored = paired && co_await AppSupport::flushStorage(flushLimit);
    endPairing(stored);
}

// --pair PORT
int runPairing(int argc, char** argv) {
    GuestScreenApplication::prepareEnvironment();
    KeychainSecretStore::startAhead();
    GuestScreenApplication application(argc, argv);
    runDetached(
        pairScreen(standConfig(QString::fromLatin1(argv[2])), {QString::fromUtf8(launchPayload)}));
    return application.exec();
}

// --bare LAUNCH: the window of bench/startup.cpp.
int runBareWindow(int argc, char** argv) {
    markMain(argv[2]);
    GuestScreenApplication::prepareEnvironment();
    QGuiApplication application(argc, argv);
    QQmlApplicationEngine engine;
    QQuickWindow* window = loadBareWindow(engine);
    if (!window) return 2;
    QObject::connect(
        window, &QQuickWindow::frameSwapped, window,
        [] {
            stamps.firstFrame = nowNs();
            stamps.orderFrame = stamps.firstFrame.load();
            report();
        },
        Qt::DirectConnection);
    window->showFullScreen();
    return application.exec();
}

struct Run {
    double firstFrame = 0, orderFrame = 0, main = 0, shown = 0, applied = 0;
    bool veil = false;
    QStringList trace;
};

QProcessEnvironment childEnvironment(const QString& home) {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(QStringLiteral("QSG_RHI_BACKEND"));
    environment.insert(QStringLiteral("QT_QUICK_BACKEND"), QStringLiteral("software"));
    environment.insert(QStringLiteral("HOME"), home);
    return environment;
}

// One child from spawn to its figure line; none when it failed. Its launch stamp follows
// the mode.
// Why runs failed, for the detail line.
QStringList failures;

std::optional<Run> runChild(const QString& home, const QString& mode, QStringList arguments) {
    QProcess child;
    child.setProcessEnvironment(childEnvironment(home));
    child.setStandardErrorFile(QProcess::nullDevice());
    const qint64 launch = nowNs();
    arguments.prepend(QString::number(launch));
    arguments.prepend(mode);
    child.start(QCoreApplication::applicationFilePath(), arguments);
    const QString kind = mode.mid(2);
    if (!child.waitForFinished(runLimitMs)) {
        child.kill();
        child.waitForFinished(2000);
        failures << kind + QStringLiteral(" did not finish");
        return std::nullopt;
    }
    if (child.exitStatus() == QProcess::CrashExit) {
        failures << kind + QStringLiteral(" crashed");
        return std::nullopt;
    }
    std::optional<Run> run;
    for (const QString& line : QString::fromUtf8(child.readAllStandardOutput()).split(u'\n')) {
        if (line.startsWith(QLatin1String(traceTag)) && run) {
            run->trace << line.mid(qsizetype(qstrlen(traceTag)) + 1);
            continue;
        }
        if (!line.startsWith(QLatin1String(runTag))) continue;
        const QStringList parts = line.split(u' ');
        if (parts.size() < 7 || parts[2].toDouble() <= 0) break;
        run = Run{parts[1].toDouble(),
                  parts[2].toDouble(),
                  parts[3].toDouble(),
                  parts[4].toDouble(),
                  parts[5].toDouble(),
                  parts[6] == u"1",
                  {}};
    }
    if (child.exitCode() != 0 || !run) {
        failures << kind + QStringLiteral(" exited %1 without its figure").arg(child.exitCode());
        return std::nullopt;
    }
    return run;
}

double median(std::vector<double> values) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 5 && QByteArray(argv[1]) == "--screen") return runScreen(argc, argv);
    if (argc == 3 && QByteArray(argv[1]) == "--pair") return runPairing(argc, argv);
    if (argc == 3 && QByteArray(argv[1]) == "--bare") return runBareWindow(argc, argv);

    // Held open for the whole run: an X server with no client left resets itself, and a
    // child that connects meanwhile cannot start.
    QGuiApplication application(argc, argv);
    // Nothing may print after the figure.
    const auto fail = [](const QString& why) {
        say(QStringLiteral("cold_start: ") + why);
        std::printf("cold_start: ratio nan (goal <= %.1f)\n", goal);
        std::fflush(stdout);
        _exit(1);
    };
    BenchStand stand;
    if (stand.port().isEmpty()) fail(QStringLiteral("the stand did not start"));
    const auto accepted = [&stand](const QString& name, const QJsonObject& body) {
        return stand.control("POST", name, body).toObject().value("ok").toBool();
    };
    if (!accepted(QStringLiteral("context"), storedOrder()) ||
        !accepted(QStringLiteral("subscribe-delay"), QJsonObject{{"ms", 0}}))
        fail(QStringLiteral("the stand did not take the order"));

    QTemporaryDir home;
    {
        QProcess pairing;
        pairing.setProcessEnvironment(childEnvironment(home.path()));
        pairing.setStandardErrorFile(QProcess::nullDevice());
        pairing.start(QCoreApplication::applicationFilePath(),
                      {QStringLiteral("--pair"), stand.port()});
        if (!pairing.waitForFinished(90000)) pairing.kill();
        pairing.waitForFinished(2000);
        const QByteArray said = pairing.readAllStandardOutput();
        if (!said.contains(QByteArray(pairedTag) + " ok"))
            fail(QStringLiteral("the first run did not pair the screen (exit %1%2)")
                     .arg(pairing.exitCode())
                     .arg(pairing.exitStatus() == QProcess::CrashExit ? QStringLiteral(", crashed")
                                                                      : QString()));
    }

    const int runs = benchSamples(10, 2);
    std::vector<double> bare, order, first, toMain, toShown, shownToFrame, toApplied,
        appliedToFrame;
    int veiled = 0, failed = 0;
    for (int i = 0; i < runs; ++i) {
        if (const auto run = runChild(home.path(), QStringLiteral("--bare"), {}))
            bare.push_back(run->firstFrame);
        else
            ++failed;
        const auto run = runChild(home.path(), QStringLiteral("--screen"),
                                  {stand.port(), QStringLiteral("plain")});
        if (!run) {
            ++failed;
            continue;
        }
        order.push_back(run->orderFrame);
        first.push_back(run->firstFrame);
        toMain.push_back(run->main);
        toShown.push_back(run->shown - run->main);
        shownToFrame.push_back(run->firstFrame - run->shown);
        toApplied.push_back(run->applied - run->firstFrame);
        appliedToFrame.push_back(run->orderFrame - run->applied);
        veiled += run->veil ? 1 : 0;
    }
    // Untimed: where the waits are, from the screen's own log.
    const auto traced =
        runChild(home.path(), QStringLiteral("--screen"), {stand.port(), QStringLiteral("trace")});
    stand.stop();

    // Fewer than half the runs of either kind: no figure.
    if (int(bare.size()) * 2 < runs || int(order.size()) * 2 < runs)
        fail(QStringLiteral("%1 of %2 runs failed: %3")
                 .arg(failed)
                 .arg(2 * runs)
                 .arg(failures.join(QStringLiteral(", "))));
    const double bareMs = median(bare), orderMs = median(order);
    say(QStringLiteral("cold_start: the screen's first frame %1 ms (process to main %2 ms, main "
                       "to window shown %3 ms, shown to frame %4 ms); the order applied %5 ms "
                       "after the first frame (before it when negative: then shown in it); "
                       "applied to its frame %6 ms; the progress veil was still over the order "
                       "in %7 of %8 runs")
            .arg(median(first), 0, 'f', 1)
            .arg(median(toMain), 0, 'f', 1)
            .arg(median(toShown), 0, 'f', 1)
            .arg(median(shownToFrame), 0, 'f', 1)
            .arg(median(toApplied), 0, 'f', 1)
            .arg(median(appliedToFrame), 0, 'f', 1)
            .arg(veiled)
            .arg(order.size()));
    if (traced)
        for (const QString& line : traced->trace)
            say(QStringLiteral("cold_start: the screen's log was silent longest before ") + line);
    say(QStringLiteral("cold_start: paired screen showing its %1-line order %2 ms, bare Qt Quick "
                       "window's first frame %3 ms (medians of %4 and %5 runs, software renderer"
                       "%6)")
            .arg(orderLines)
            .arg(orderMs, 0, 'f', 1)
            .arg(bareMs, 0, 'f', 1)
            .arg(order.size())
            .arg(bare.size())
            .arg(failed ? QStringLiteral("; failed: ") + failures.join(QStringLiteral(", "))
                        : QString()));
    std::printf("cold_start: ratio %.2f (goal <= %.1f)\n", orderMs / bareMs, goal);
    std::fflush(stdout);
    _exit(0);
}
