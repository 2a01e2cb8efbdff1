#include <gtest/gtest.h>
#include <QCoroTask>
#include <QCursor>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QProcess>
#include <QQuickItem>
#include <QQuickWindow>
#include <QScreen>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <csignal>

#include "common/test_support.h"
#include "shell/app.h"
#include "shell/config_product.h"
#include "shell/pointer_auto_hide.h"
#include "shell/startup_failure.h"
#include "support/app_error.h"
#include "support/di/registry.h"
#include "support/logging/log.h"
#include "support/logging/log_outputs.h"

namespace {

// The real start-up and the real QML in an X window (Xvfb in scripts/test).
TEST(RootWindowRender, StartsFullScreenWithTheHomeScreenAndSavesAScreenshot) {
    QTemporaryDir home;
    qputenv("HOME", home.path().toUtf8());
    di.reset();
    syncWait(App::start(std::make_shared<ConfigProduct>(), {}));

    QQuickWindow* window = App::rootWindow();
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window, 5000));
    EXPECT_EQ(window->visibility(), QWindow::FullScreen);
    EXPECT_EQ(window->size(), window->screen()->size());
    EXPECT_NE(window->findChild<QQuickItem*>("screenHome"), nullptr);

    const QImage shot = window->grabWindow();
    ASSERT_FALSE(shot.isNull());
    EXPECT_GT(shot.width(), shot.height());
    QDir().mkpath(GS_ARTIFACTS_DIR);
    EXPECT_TRUE(shot.save(QStringLiteral(GS_ARTIFACTS_DIR "/root_window.png")));

    // Nothing in the start-up went wrong.
    QStringList lines;
    for (const auto& event : di.get<LimitedConsoleOutput>()->getCash()) lines << event.lines;
    EXPECT_TRUE(lines.filter("Unhandled error").isEmpty()) << lines.join('\n').toStdString();
}

// Runs the real program in `home` for a few seconds, then asks it to stop as a service
// manager does; its log file is on. Returns the log file's renderer lines.
QStringList runAndTerminate(const QTemporaryDir& home) {
    QProcess app;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("HOME", home.path());
    environment.insert("XDG_CONFIG_HOME", home.filePath("config"));
    environment.remove("QT_QUICK_BACKEND");
    environment.remove("QSG_RHI_BACKEND");
    app.setProcessEnvironment(environment);
    app.setProcessChannelMode(QProcess::MergedChannels);
    {
        // The log file on, to read what the program decided about its renderer.
        QSettings prefs(home.filePath("config/GuestScreen/guest-screen.ini"), QSettings::IniFormat);
        prefs.setValue("ServiceDebug.keyCachedLogsInFile", true);
    }
    app.start(QStringLiteral(GS_APP_EXECUTABLE), {});
    EXPECT_TRUE(app.waitForStarted(5000));
    QTest::qWait(3000);  // started and showing
    EXPECT_EQ(app.state(), QProcess::Running) << app.readAll().toStdString();
    ::kill(static_cast<pid_t>(app.processId()), SIGTERM);
    EXPECT_TRUE(app.waitForFinished(8000));
    EXPECT_EQ(app.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(app.exitCode(), 0);
    QFile log(home.filePath("Documents/app_logs.txt"));
    EXPECT_TRUE(log.open(QIODevice::ReadOnly));
    return QString::fromUtf8(log.readAll()).split('\n').filter("[App.runApp] Renderer");
}

// A service manager's stop ends the program in order (storage flushed), not by the signal.
TEST(RootWindowRender, ATerminationRequestEndsTheProgramInOrder) {
    QTemporaryDir home;
    const QStringList renderer = runAndTerminate(home);
    // The terminal id written at start reached the preferences file.
    QFile prefs(home.filePath("config/GuestScreen/guest-screen.ini"));
    ASSERT_TRUE(prefs.open(QIODevice::ReadOnly));
    EXPECT_TRUE(prefs.readAll().contains("keyTerminalId"));

    // OpenGL under Xvfb is Mesa's software rasterizer: the program draws with Qt Quick's own
    // software renderer instead, and says so once.
    ASSERT_EQ(renderer.size(), 1);
    if (renderer.first().contains("llvmpipe") || renderer.first().contains("softpipe")) {
        EXPECT_TRUE(renderer.first().contains("Qt Quick software renderer"))
            << renderer.first().toStdString();
    }
    // The next start trusts the device found now instead of probing before its first frame.
    const QStringList again = runAndTerminate(home);
    ASSERT_EQ(again.size(), 2);
    EXPECT_TRUE(again.last().contains("the device found at an earlier start"))
        << again.last().toStdString();
    EXPECT_EQ(
        again.last().section("] Renderer", 1).remove(" (the device found at an earlier start)"),
        renderer.first().section("] Renderer", 1));
}

// Operators ask the program what it is without a display: it answers and exits.
TEST(RootWindowRender, TheCommandLineAnswersWithoutADisplay) {
    struct Case {
        QStringList arguments;
        int exitCode;
        const char* standardOutput;
        const char* errorOutput;
    };
    const Case cases[] = {
        {{"--help"}, 0, "Usage: guest-screen [options] [payload]", ""},
        {{"--version"}, 0, "guest-screen 0.1.0", ""},
        {{"--no-such-option"}, 2, "", "guest-screen: Unknown option 'no-such-option'."},
    };
    for (const Case& each : cases) {
        QProcess app;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.remove("DISPLAY");
        environment.remove("WAYLAND_DISPLAY");
        environment.remove("QT_QPA_PLATFORM");
        app.setProcessEnvironment(environment);
        app.start(QStringLiteral(GS_APP_EXECUTABLE), each.arguments);
        ASSERT_TRUE(app.waitForFinished(10000));
        const std::string name = each.arguments.join(' ').toStdString();
        EXPECT_EQ(app.exitStatus(), QProcess::NormalExit) << name;
        EXPECT_EQ(app.exitCode(), each.exitCode) << name;
        EXPECT_TRUE(app.readAllStandardOutput().contains(each.standardOutput)) << name;
        EXPECT_TRUE(app.readAllStandardError().contains(each.errorOutput)) << name;
    }
}

// Nobody needs the pointer over the guest screen: it hides after resting and comes back
// with the first movement.
TEST(RootWindowRender, ThePointerHidesAfterRestingAndReturnsOnMovement) {
    // Another screen of this process may have hidden it already.
    while (QGuiApplication::overrideCursor()) QGuiApplication::restoreOverrideCursor();
    QQuickWindow window;
    window.resize(400, 300);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window, 5000));
    const auto hidden = [] {
        const QCursor* cursor = QGuiApplication::overrideCursor();
        return cursor && cursor->shape() == Qt::BlankCursor;
    };
    {
        PointerAutoHide autoHide(&window, std::chrono::milliseconds(300));
        EXPECT_TRUE(QTest::qWaitFor(hidden, 3000));
        QTest::mouseMove(&window, QPoint(50, 50));
        EXPECT_FALSE(hidden());
        QTest::qWait(100);
        EXPECT_FALSE(hidden());  // still moving, so to speak
        EXPECT_TRUE(QTest::qWaitFor(hidden, 3000));
    }
    // Gone with its window: the pointer is the application's again.
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

// A start-up that fails still shows a window: one plain line naming the failure and the
// log file, which holds the start's log.
TEST(RootWindowRender, AFailedStartShowsItsFailureAndWhereTheLogIs) {
    QTemporaryDir home;
    qputenv("HOME", home.path().toUtf8());
    qputenv("XDG_DATA_HOME", home.filePath("data").toUtf8());
    di.reset();
    auto capture = resetRegistryWithCapturingLogger();
    logI("a line before the failure");
    StartupFailure::show(std::make_exception_ptr(AppError("translate.txt is unreadable")));

    QWindow* window = StartupFailure::window();
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window, 5000));
    EXPECT_EQ(window->visibility(), QWindow::FullScreen);
    EXPECT_TRUE(
        capture->lines.join('\n').contains("Start-up failed  ERROR: translate.txt is unreadable"));
    QFile log(StartupFailure::logFilePath());
    ASSERT_TRUE(log.open(QIODevice::ReadOnly)) << StartupFailure::logFilePath().toStdString();
    const QString written = QString::fromUtf8(log.readAll());
    EXPECT_TRUE(written.contains("a line before the failure"));
    EXPECT_TRUE(written.contains("Start-up failed"));
    EXPECT_TRUE(StartupFailure::logFilePath().startsWith(home.path()));

    QDir().mkpath(GS_ARTIFACTS_DIR);
    const QImage shot = window->screen()->grabWindow(window->winId()).toImage();
    EXPECT_TRUE(shot.save(QStringLiteral(GS_ARTIFACTS_DIR "/startup_failure.png")));
    // Some white text on black.
    int white = 0;
    for (int y = 0; y < shot.height(); y += 2)
        for (int x = 0; x < shot.width(); x += 2) white += qGray(shot.pixel(x, y)) > 200;
    EXPECT_GT(white, 20);
    window->hide();
    di.reset();
}

}  // namespace
