// The guest screen's CPU while nothing changes, measured from outside: the screen runs in a
// child process started as the program starts (software renderer, full screen under Xvfb,
// paired with the local stand's terminal 7 over the real broker), and its utime + stime
// from /proc/<pid>/stat are read over 60 s (a) with an order on screen and nothing moving,
// (b) with the idle slides turning (a 500 ms slide every 6 s), (c) with an order whose promo
// bar turns its pages every 6 s. Figures are % of one core; (a) above 0.5 % or (c) above
// 3.5 % fails the run.
//
// The child adds to the program only what the bench must know, all of it waiting on
// events: its queue once linked, a line per applied context and, asked on its standard
// input, the frames it has swapped.
#include <unistd.h>
#include <QCoreApplication>
#include <QCoroTimer>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QProcess>
#include <QQuickWindow>
#include <QSGRendererInterface>
#include <QSocketNotifier>
#include <QTemporaryDir>
#include <chrono>
#include <cstdio>
#include <optional>
#include "bench_link.h"
#include "bench_mode.h"

#include "link/amqp/service_rabbit.h"
#include "link/service_terminals.h"
#include "shell/app.h"
#include "shell/guest_screen_application.h"
#include "support/async/unhandled.h"
#include "support/di/registry.h"
#include "support/events/app_events.h"

using namespace std::chrono_literals;

namespace {

constexpr auto screenTag = "idle_cpu-screen";
constexpr double orderGoalPercent = 0.5;
constexpr double slidesGoalPercent = 3.5;
constexpr double promoBarGoalPercent = 3.5;
const int measureSeconds = benchSamples(60, 3);
constexpr int linkLimitMs = 60000;
const QString notLinked = QStringLiteral("failed the screen did not link within 60 s");

void say(const QString& line) {
    std::printf("%s\n", qUtf8Printable(line));
    std::fflush(stdout);
}

void tell(const QString& what) {
    say(QLatin1String(screenTag) + u' ' + what);
}

QString rendererName(QQuickWindow* window) {
    return window->rendererInterface()->graphicsApi() == QSGRendererInterface::Software
               ? QStringLiteral("software")
               : QStringLiteral("other");
}

// Counts the frames and answers the bench; false without a root window.
bool watchScreen() {
    QQuickWindow* window = App::rootWindow();
    if (!window) {
        tell(QStringLiteral("failed no root window"));
        return false;
    }
    static int frames = 0;
    QObject::connect(window, &QQuickWindow::frameSwapped, window, [] { ++frames; });
    di.get<ToolsEventBus>()->subscribe<EventAppContextChanged>(
        [](const auto&) { tell(QStringLiteral("applied")); });
    static QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, [] {
        char request[64];
        if (::read(STDIN_FILENO, request, sizeof request) <= 0) _exit(0);
        tell(QStringLiteral("frames %1").arg(frames));
    });
    return true;
}

bool isLinked() {
    return di.get<ServiceTerminals>()->isOperational() && di.get<ServiceRabbit>()->isConnected();
}

void tellLinked() {
    QQuickWindow* window = App::rootWindow();
    tell(QStringLiteral("linked %1 %2 %3x%4")
             .arg(di.get<ServiceTerminals>()->terminalId(), rendererName(window))
             .arg(window->width())
             .arg(window->height()));
}

// No literals in here: g++ 12 cannot keep them in a coroutine.
QCoro::Task<void> startScreen(QJsonObject config, QStringList arguments) {
    co_await App::start(std::make_shared<Config>(config), arguments);
    if (!watchScreen()) co_return;
    // The bootstrap links the screen by itself; polled only until it has.
    QElapsedTimer linking;
    linking.start();
    while (!isLinked()) {
        if (linking.elapsed() > linkLimitMs) {
            tell(notLinked);
            co_return;
        }
        co_await QCoro::sleepFor(50ms);
    }
    tellLinked();
}

int runScreen(int argc, char** argv, const QByteArray& config) {
    GuestScreenApplication::prepareEnvironment();
    GuestScreenApplication application(argc, argv);
    runDetached(
        startScreen(QJsonDocument::fromJson(config).object(), {QString::fromUtf8(launchPayload)}));
    return application.exec();
}

// The child's CPU time so far: utime + stime of all its threads.
double cpuSeconds(qint64 pid) {
    QFile file(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!file.open(QIODevice::ReadOnly)) return 0;
    const QByteArray stat = file.readAll();
    // Fields after the command name, which may hold blanks: state is field 3.
    const QList<QByteArray> fields = stat.mid(stat.lastIndexOf(')') + 2).split(' ');
    if (fields.size() < 13) return 0;
    return double(fields[11].toLongLong() + fields[12].toLongLong()) / double(sysconf(_SC_CLK_TCK));
}

// A scene of stand/scenario with its pictures on the stand.
QJsonObject scene(const QString& name, const QString& standPort) {
    QFile file(QStringLiteral(GS_SOURCE_DIR "/stand/scenario/%1.json").arg(name));
    file.open(QIODevice::ReadOnly);
    return QJsonDocument::fromJson(QString::fromUtf8(file.readAll())
                                       .replace(QStringLiteral("{stand}"),
                                                QStringLiteral("http://127.0.0.1:") + standPort)
                                       .toUtf8())
        .object();
}

class Screen {
public:
    explicit Screen(const QString& standPort) {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("QT_QUICK_BACKEND"), QStringLiteral("software"));
        // A first start: no preferences from an earlier run.
        environment.insert(QStringLiteral("HOME"), _home.path());
        _process.setProcessEnvironment(environment);
        _process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        QObject::connect(&_process, &QProcess::readyReadStandardOutput, [this] { read(); });
        _process.start(QCoreApplication::applicationFilePath(),
                       {QStringLiteral("--screen"),
                        QString::fromUtf8(
                            QJsonDocument(standConfig(standPort)).toJson(QJsonDocument::Compact))});
    }
    Screen(const Screen&) = delete;
    Screen& operator=(const Screen&) = delete;

    qint64 pid() const { return _process.processId(); }
    // The child's line that starts with `what`, waiting for it up to `ms`.
    std::optional<QString> await(const QString& what, int ms) {
        QElapsedTimer since;
        since.start();
        for (;;) {
            for (qsizetype i = 0; i < _lines.size(); ++i)
                if (_lines[i].startsWith(what)) return _lines.takeAt(i);
            if (since.elapsed() >= ms || _process.state() == QProcess::NotRunning)
                return std::nullopt;
            wait(20);
        }
    }
    int frames() {
        _process.write("frames\n");
        const auto answer = await(QStringLiteral("frames"), 5000);
        return answer ? answer->section(u' ', 1).toInt() : -1;
    }
    // The end of its standard input ends the child.
    void stop() {
        _process.closeWriteChannel();
        if (!_process.waitForFinished(3000)) _process.kill();
        _process.waitForFinished(1000);
    }

private:
    void read() {
        while (_process.canReadLine()) {
            const QString line = QString::fromUtf8(_process.readLine()).trimmed();
            if (line.startsWith(QLatin1String(screenTag)))
                _lines << line.mid(qsizetype(qstrlen(screenTag)) + 1);
        }
    }

    QTemporaryDir _home;
    QProcess _process;
    QStringList _lines;
};

struct Measured {
    double percent = 0;
    int frames = 0;
};

Measured measure(Screen& screen) {
    const int framesBefore = screen.frames();
    const double cpuBefore = cpuSeconds(screen.pid());
    QElapsedTimer elapsed;
    elapsed.start();
    wait(measureSeconds * 1000);
    const double cpu = cpuSeconds(screen.pid()) - cpuBefore;
    const double seconds = double(elapsed.elapsed()) / 1000.0;
    return {100.0 * cpu / seconds, screen.frames() - framesBefore};
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 3 && QByteArray(argv[1]) == "--screen") return runScreen(argc, argv, argv[2]);

    QCoreApplication application(argc, argv);
    BenchStand stand;
    Screen screen(stand.port());
    // Nothing may print after the figure.
    const auto end = [&](int status) {
        screen.stop();
        stand.stop();
        _exit(status);
    };
    const auto fail = [&](const QString& why) {
        say(QStringLiteral("idle_cpu: ") + why);
        say(QStringLiteral("idle_cpu: percent nan (goal <= %1)").arg(slidesGoalPercent));
        end(1);
    };

    const auto linked = screen.await(QStringLiteral("linked"), 90000);
    if (!linked) {
        const auto failed = screen.await(QStringLiteral("failed"), 0);
        fail(failed ? failed->mid(7) : QStringLiteral("the screen did not start"));
    }
    // "linked <terminal> <renderer> <width>x<height>"
    const QStringList parts = linked->split(u' ');
    const QString terminal = parts.value(1);
    if (parts.value(2) != u"software")
        fail(QStringLiteral("the screen does not render in software"));
    amqp_connection_state_t broker = openBroker();
    const QByteArray queue = (terminal + QStringLiteral("-guest-screen-app")).toUtf8();

    // Shows the scene and waits until the screen took it and whatever it starts has run.
    auto show = [&](const QString& name, int settleMs) {
        while (screen.await(QStringLiteral("applied"), 0)) {
        }
        publish(broker, queue, message(terminal, scene(name, stand.port())));
        if (!screen.await(QStringLiteral("applied"), 10000))
            fail(QStringLiteral("the screen did not take the scene ") + name);
        wait(settleMs);
    };
    // Counters count for 2 s; the client's photo comes from the stand.
    show(QStringLiteral("07-client"), 3000);
    const Measured order = measure(screen);
    // The first slide shows once it has loaded.
    show(QStringLiteral("01-idle"), 1500);
    const Measured slides = measure(screen);
    // Five dishes and five promotions, one with a broken picture: six pages turning.
    show(QStringLiteral("08-promotions"), 3000);
    const Measured promoBar = measure(screen);
    amqp_destroy_connection(broker);

    say(QStringLiteral("idle_cpu: %1 at %2 over %3 s each: an order on screen %4 % of one core "
                       "(%5 frames), the idle slides turning %6 % (%7 frames), an order with "
                       "its promo bar turning %8 % (%9 frames)")
            .arg(parts.value(2), parts.value(3))
            .arg(measureSeconds)
            .arg(order.percent, 0, 'f', 2)
            .arg(order.frames)
            .arg(slides.percent, 0, 'f', 2)
            .arg(slides.frames)
            .arg(promoBar.percent, 0, 'f', 2)
            .arg(promoBar.frames));
    const bool orderQuiet = order.percent <= orderGoalPercent;
    if (!orderQuiet)
        say(QStringLiteral("idle_cpu: the order on screen took more than %1 % of one core")
                .arg(orderGoalPercent));
    const bool promoBarLight = promoBar.percent <= promoBarGoalPercent;
    if (!promoBarLight)
        say(QStringLiteral("idle_cpu: the turning promo bar took more than %1 % of one core")
                .arg(promoBarGoalPercent));
    say(QStringLiteral("idle_cpu: percent %1 (goal <= %2)")
            .arg(slides.percent, 0, 'f', 2)
            .arg(slidesGoalPercent));
    end((orderQuiet && promoBarLight) || qEnvironmentVariableIsSet("GS_BENCH_SHORT") ? 0 : 1);
}
