// Time from process start to the first frame of the root window, against a bare
// Qt Quick window started the same way, over repeated runs in one go.
#include <unistd.h>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QProcess>
#include <QQmlApplicationEngine>
#include <QQuickWindow>
#include <algorithm>
#include <cstdio>
#include <vector>
#include "bare_window.h"
#include "bench_mode.h"

#include "shell/app.h"
#include "shell/config_product.h"
#include "shell/guest_screen_application.h"
#include "support/async/unhandled.h"

namespace {

// Ends the process the moment a frame is shown, with code 0 as the success signal medianMs() looks
// for. _exit skips destructors and exit handlers, so teardown is not timed. The direct connection
// runs the handler on the thread that emits the signal, without waiting for the main event loop.
void exitOnFirstFrame(QQuickWindow* window) {
    QObject::connect(
        window, &QQuickWindow::frameSwapped, window, [] { _exit(0); }, Qt::DirectConnection);
}

// The start-up coroutine is detached and goes on inside exec(). If no root window results, nothing
// ends the child and the parent's time limit counts it as failed.
int runGuestScreen(int argc, char** argv) {
    GuestScreenApplication::prepareEnvironment();
    GuestScreenApplication application(argc, argv);
    runDetached([]() -> QCoro::Task<void> {
        co_await App::start(std::make_shared<ConfigProduct>(), {});
        if (auto* window = App::rootWindow()) exitOnFirstFrame(window);
    }());
    return application.exec();
}

int runBareWindow(int argc, char** argv) {
    GuestScreenApplication::prepareEnvironment();
    QGuiApplication application(argc, argv);
    QQmlApplicationEngine engine;
    QQuickWindow* window = loadBareWindow(engine);
    if (!window) return 2;
    // Connected before the window is shown, so the first frame cannot be missed.
    exitOnFirstFrame(window);
    window->showFullScreen();
    return application.exec();
}

// Relaunches this executable in the given mode and times each child from launch to exit. Failed
// runs are reported and left out; if none succeeds the result is 0. For an even count the upper
// middle value is taken, index 2 of 4.
double medianMs(const QString& mode, int runs) {
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        QProcess child;
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        QElapsedTimer timer;
        timer.start();
        child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--child"), mode});
        if (!child.waitForFinished(30000) || child.exitCode() != 0) {
            std::fprintf(stderr, "startup: %s run failed\n", qPrintable(mode));
            continue;
        }
        times.push_back(static_cast<double>(timer.nsecsElapsed()) / 1e6);
    }
    if (times.empty()) return 0;
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
    // Handled before the parent's application object exists, because each child mode creates its
    // own.
    if (argc == 3 && QByteArray(argv[1]) == "--child")
        return QByteArray(argv[2]) == "app" ? runGuestScreen(argc, argv)
                                            : runBareWindow(argc, argv);

    QCoreApplication application(argc, argv);
    const int runs = benchSamples(15, 3);
    // Interleaved rounds so both see the same machine load.
    std::vector<double> app, bare;
    for (int round = 0; round < 3; ++round) {
        bare.push_back(medianMs(QStringLiteral("bare"), runs / 3));
        app.push_back(medianMs(QStringLiteral("app"), runs / 3));
    }
    std::sort(app.begin(), app.end());
    std::sort(bare.begin(), bare.end());
    // The middle of three sorted round medians, so one disturbed round has little effect: 410, 395
    // and 460 give 410.
    const double appMs = app[1], bareMs = bare[1];
    std::printf(
        "startup: guest screen %.1f ms, bare Qt Quick window %.1f ms (median of %d runs each)\n",
        appMs, bareMs, runs);
    std::printf("startup: ratio %.2f (goal <= 1.5)\n", bareMs > 0 ? appMs / bareMs : 0.0);
    return 0;
}
