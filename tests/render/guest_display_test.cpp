#include <gtest/gtest.h>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusVirtualObject>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRect>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <csignal>

#include "shell/platform/screen_keep_awake.h"

namespace {

// An X server of the test's own: one 3200x1080 framebuffer split by RandR into monitors
// LEFT (the primary) and RIGHT, which Qt lists as screens of these names. The server keeps
// monitors only while it does not reset, hence -noreset.
class TwoMonitors {
public:
    static inline const QRect left{0, 0, 1920, 1080};
    static inline const QRect right{1920, 0, 1280, 1024};

    TwoMonitors() {
        _server.start("Xvfb", {"-displayfd", "1", "-screen", "0", "3200x1080x24", "+extension",
                               "RANDR", "-noreset", "-nolisten", "tcp"});
        if (!_server.waitForStarted(5000)) return;
        while (!_server.canReadLine() && _server.waitForReadyRead(5000)) {
        }
        display = QLatin1Char(':') + QString::fromLatin1(_server.readLine().trimmed());
        // LEFT takes over the server's one output, so it is the only primary and the
        // output's own monitor spanning both disappears.
        ready = display.size() > 1 &&
                xrandr({"--setmonitor", "LEFT", "1920/508x1080/286+0+0", "screen"}) && plugRight();
    }
    ~TwoMonitors() {
        _server.terminate();
        _server.waitForFinished(5000);
    }

    bool plugRight() {
        return xrandr({"--setmonitor", "RIGHT", "1280/338x1024/270+1920+0", "none"});
    }
    bool unplugRight() { return xrandr({"--delmonitor", "RIGHT"}); }

    // Where the visible top-level window of process `pid` is, empty when there is none.
    QRect windowOf(qint64 pid) const {
        const QString window =
            run("xdotool", {"search", "--onlyvisible", "--pid", QString::number(pid)})
                .section('\n', 0, 0);
        if (window.isEmpty()) return {};
        QRect rect;
        for (const QString& line :
             run("xdotool", {"getwindowgeometry", "--shell", window}).split('\n')) {
            const int value = line.section('=', 1).toInt();
            if (line.startsWith("X=")) rect.moveLeft(value);
            if (line.startsWith("Y=")) rect.moveTop(value);
            if (line.startsWith("WIDTH=")) rect.setWidth(value);
            if (line.startsWith("HEIGHT=")) rect.setHeight(value);
        }
        return rect;
    }

    QString display;
    bool ready = false;

private:
    bool xrandr(const QStringList& arguments) const {
        QProcess tool;
        tool.setProcessEnvironment(environment());
        tool.start("xrandr", arguments);
        return tool.waitForFinished(5000) && tool.exitCode() == 0;
    }
    QString run(const QString& program, const QStringList& arguments) const {
        QProcess tool;
        tool.setProcessEnvironment(environment());
        tool.start(program, arguments);
        tool.waitForFinished(5000);
        return QString::fromUtf8(tool.readAllStandardOutput()).trimmed();
    }
    QProcessEnvironment environment() const {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("DISPLAY", display);
        return environment;
    }

    QProcess _server;
};

// The real program in `home` on `display` (the session's when empty), its log file on.
class Program {
public:
    Program(const QString& display, const QStringList& arguments,
            const QString& displayVariable = {}) {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("HOME", _home.path());
        environment.insert("XDG_CONFIG_HOME", _home.filePath("config"));
        environment.insert("QT_QPA_PLATFORM", "xcb");
        if (!display.isEmpty()) environment.insert("DISPLAY", display);
        environment.remove("GUEST_SCREEN_DISPLAY");
        if (!displayVariable.isEmpty()) environment.insert("GUEST_SCREEN_DISPLAY", displayVariable);
        _process.setProcessEnvironment(environment);
        _process.setProcessChannelMode(QProcess::MergedChannels);
        {
            QSettings prefs(_home.filePath("config/GuestScreen/guest-screen.ini"),
                            QSettings::IniFormat);
            prefs.setValue("ServiceDebug.keyCachedLogsInFile", true);
        }
        _process.start(QStringLiteral(GS_APP_EXECUTABLE), arguments);
        EXPECT_TRUE(_process.waitForStarted(5000));
    }
    ~Program() {
        if (_process.state() != QProcess::NotRunning) {
            _process.kill();
            _process.waitForFinished(5000);
        }
    }

    qint64 pid() const { return _process.processId(); }

    // Asks it to stop as a service manager does; true when it ended in order. Events are
    // handled meanwhile, so that a service of this process answers the program's last calls.
    bool stop() {
        if (_process.state() != QProcess::Running) return false;
        ::kill(static_cast<pid_t>(_process.processId()), SIGTERM);
        return QTest::qWaitFor([this] { return _process.state() == QProcess::NotRunning; }, 8000) &&
               _process.exitStatus() == QProcess::NormalExit && _process.exitCode() == 0;
    }

    // The log file's lines that contain `text`.
    QStringList logLines(const QString& text) const {
        QFile log(_home.filePath("Documents/app_logs.txt"));
        if (!log.open(QIODevice::ReadOnly)) return {};
        return QString::fromUtf8(log.readAll()).split('\n').filter(text);
    }

private:
    QTemporaryDir _home;
    QProcess _process;
};

std::string text(const QRect& rect) {
    return QStringLiteral("%1,%2 %3x%4")
        .arg(rect.x())
        .arg(rect.y())
        .arg(rect.width())
        .arg(rect.height())
        .toStdString();
}

// Waits for the program's window to fill `expected`; the last place seen otherwise.
QRect waitForWindowAt(const TwoMonitors& x, const Program& program, const QRect& expected) {
    QRect seen;
    (void)QTest::qWaitFor(
        [&] {
            seen = x.windowOf(program.pid());
            return seen == expected;
        },
        15000);
    return seen;
}

// Left to itself the program takes the display that is not the terminal's, yields to the
// terminal's while that one is unplugged, and returns once it is back.
TEST(GuestDisplay, FollowsTheOtherDisplayAwayAndBack) {
    TwoMonitors x;
    ASSERT_TRUE(x.ready) << "Xvfb with RandR monitors and xrandr are needed";
    Program program(x.display, {});

    EXPECT_EQ(text(waitForWindowAt(x, program, TwoMonitors::right)), text(TwoMonitors::right));
    ASSERT_TRUE(x.unplugRight());
    EXPECT_EQ(text(waitForWindowAt(x, program, TwoMonitors::left)), text(TwoMonitors::left));
    ASSERT_TRUE(x.plugRight());
    EXPECT_EQ(text(waitForWindowAt(x, program, TwoMonitors::right)), text(TwoMonitors::right));
    ASSERT_TRUE(program.stop());

    // Every placement is logged once, with the display's name and geometry.
    const QStringList placed = program.logLines("Showing on display");
    ASSERT_EQ(placed.size(), 3) << placed.join('\n').toStdString();
    EXPECT_TRUE(placed[0].endsWith("Showing on display RIGHT at 1920,0 1280x1024"));
    EXPECT_TRUE(placed[1].endsWith("Showing on display LEFT at 0,0 1920x1080"));
    EXPECT_TRUE(placed[2].endsWith("Showing on display RIGHT at 1920,0 1280x1024"));
}

TEST(GuestDisplay, TheDisplayAskedForByName) {
    struct Case {
        QStringList arguments;
        QString displayVariable;
        QRect expected;
        QString logged;
    };
    const Case cases[] = {
        {{"--screen", "LEFT"}, "", TwoMonitors::left, "Showing on display LEFT"},
        {{}, "LEFT", TwoMonitors::left, "Showing on display LEFT"},
        // The command line wins over the environment.
        {{"--screen", "RIGHT"}, "LEFT", TwoMonitors::right, "Showing on display RIGHT"},
        {{"--screen", "NOPE"},
         "",
         TwoMonitors::right,
         "Display \"NOPE\" not found, available: LEFT, RIGHT"},
    };
    TwoMonitors x;
    ASSERT_TRUE(x.ready) << "Xvfb with RandR monitors and xrandr are needed";
    for (const Case& each : cases) {
        const std::string name =
            (each.arguments.join(' ') + " GUEST_SCREEN_DISPLAY=" + each.displayVariable)
                .toStdString();
        Program program(x.display, each.arguments, each.displayVariable);
        EXPECT_EQ(text(waitForWindowAt(x, program, each.expected)), text(each.expected)) << name;
        EXPECT_TRUE(program.stop()) << name;
        EXPECT_EQ(program.logLines(each.logged).size(), 1) << name;
    }
}

// Stands in for a desktop's screensaver on the session bus and notes every call.
class FakeScreenSaver : public QDBusVirtualObject {
public:
    static inline const QString name = QStringLiteral("org.freedesktop.ScreenSaver");
    static constexpr uint cookie = 4242;

    QString introspect(const QString&) const override { return {}; }
    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override {
        if (message.interface() != name) return false;
        calls << message.member() + QLatin1Char('(') +
                     QVariant(message.arguments()).toStringList().join(", ") + QLatin1Char(')');
        // A hung service takes the call and never answers.
        if (!answers) return true;
        return connection.send(message.member() == "Inhibit"
                                   ? message.createReply(QVariant::fromValue(cookie))
                                   : message.createReply());
    }

    QStringList calls;
    bool answers = true;
};

// The fake service on a connection of its own; gone with it.
class ScreenSaverOnTheBus {
public:
    explicit ScreenSaverOnTheBus(FakeScreenSaver& fake)
        : _bus(QDBusConnection::connectToBus(QDBusConnection::SessionBus, connectionName)) {
        ready = _bus.isConnected() &&
                _bus.registerVirtualObject("/org/freedesktop/ScreenSaver", &fake) &&
                _bus.registerService(FakeScreenSaver::name);
    }
    ~ScreenSaverOnTheBus() {
        _bus.unregisterService(FakeScreenSaver::name);
        _bus.unregisterObject("/org/freedesktop/ScreenSaver");
        QDBusConnection::disconnectFromBus(connectionName);
    }
    bool ready = false;

private:
    static inline const QString connectionName = QStringLiteral("fake-screensaver");
    QDBusConnection _bus;
};

// The program keeps the display awake through the session's screensaver service for as long
// as it runs.
TEST(GuestDisplay, KeepsTheDisplayAwakeWhileItRuns) {
    FakeScreenSaver fake;
    {
        const ScreenSaverOnTheBus service(fake);
        ASSERT_TRUE(service.ready) << "a D-Bus session is needed, the name free";
        Program program({}, {});
        EXPECT_TRUE(QTest::qWaitFor([&] { return !fake.calls.isEmpty(); }, 15000));
        EXPECT_EQ(fake.calls, QStringList{"Inhibit(guest-screen, Shows the open order)"});
        // Released with the same cookie at the end, not before.
        QTest::qWait(500);
        EXPECT_EQ(fake.calls.size(), 1);
        EXPECT_TRUE(program.stop());
        EXPECT_EQ(fake.calls.value(1), "UnInhibit(4242)");
        EXPECT_EQ(fake.calls.size(), 2);
    }

    // Without the service the program starts all the same and says so once.
    ASSERT_FALSE(
        QDBusConnection::sessionBus().interface()->isServiceRegistered(FakeScreenSaver::name));
    Program program({}, {});
    const QString missing = QStringLiteral("No screensaver service on the session bus");
    EXPECT_TRUE(QTest::qWaitFor([&] { return !program.logLines(missing).isEmpty(); }, 15000));
    EXPECT_TRUE(program.stop());
    EXPECT_EQ(program.logLines(missing).size(), 1);
}

// The request is asked without waiting: a service that never answers holds up nothing the
// screen does meanwhile (its first frame, the link), and nothing is released that was not
// granted.
TEST(GuestDisplay, AScreensaverThatNeverAnswersHoldsNothingUp) {
    FakeScreenSaver fake;
    fake.answers = false;
    const ScreenSaverOnTheBus service(fake);
    ASSERT_TRUE(service.ready) << "a D-Bus session is needed, the name free";
    QElapsedTimer clock;
    clock.start();
    {
        const ScreenKeepAwake awake(QStringLiteral("guest-screen"), QStringLiteral("test"));
        EXPECT_LT(clock.elapsed(), 500);
        EXPECT_FALSE(awake.holding());
        EXPECT_TRUE(QTest::qWaitFor([&] { return !fake.calls.isEmpty(); }, 1500));
    }
    EXPECT_EQ(fake.calls, QStringList{"Inhibit(guest-screen, test)"});
}

}  // namespace
