/*
 * Brings a failed start to the screen: show() logs the error, tries to report it, saves the kept
 * log lines to a file and opens a window naming the error and that file. The file is written after
 * the report attempt, so that lines kept from that attempt can go in. The crash reporter, the
 * configuration and the console output are used only if registered, as the start may have failed
 * before they were.
 */
#include "shell/startup_failure.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QPainter>
#include <QRasterWindow>
#include <QScreen>
#include <QStandardPaths>

#include "backend/crash/crash_reporter.h"
#include "support/async/unhandled.h"
#include "support/config.h"
#include "support/di/registry.h"
#include "support/logging/log.h"
#include "support/logging/log_outputs.h"

namespace {

// Plain Qt Gui, nothing of the program's views: whatever failed cannot take it down.
class FailureWindow : public QRasterWindow {
public:
    explicit FailureWindow(QString line) : _line(std::move(line)) {
        setTitle(QStringLiteral("guest-screen"));
    }
    const QString& line() const { return _line; }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.fillRect(QRect(QPoint(), size()), Qt::black);
        painter.setPen(Qt::white);
        QFont font = painter.font();
        // A fortieth of the height, but at least 14 pixels: a height of 1080 gives 27, while 480
        // would give 12 and gets 14.
        font.setPixelSize(std::max(14, height() / 40));
        painter.setFont(font);
        painter.drawText(QRect(QPoint(), size()).adjusted(40, 40, -40, -40),
                         Qt::AlignCenter | Qt::TextWordWrap, _line);
    }
    // Makes the running event loop return 1; without a running loop the call does nothing.
    void closeEvent(QCloseEvent*) override { QCoreApplication::exit(1); }

private:
    QString _line;
};

// Null until the first failure; show() owns it and deletes the previous window before making the
// next.
FailureWindow* shown = nullptr;

void writeLog(const QString& path) {
    // Opening a file for writing does not create missing folders.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    // Truncating keeps only the latest failed start. When the file cannot be opened, the window
    // still appears.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text)) return;
    if (di.isRegistered<LimitedConsoleOutput>())
        for (const auto& event : di.get<LimitedConsoleOutput>()->getCash())
            for (const QString& line : event.lines) file.write(line.toUtf8() + '\n');
}

}  // namespace

namespace StartupFailure {

QString logFilePath() {
    QString folder = QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation);
    // Qt answers with an empty path when it cannot determine the location.
    if (folder.isEmpty()) folder = QDir::tempPath();
    return QDir(folder).filePath(QStringLiteral("startup-failure.log"));
}

QWindow* window() {
    return shown;
}

void show(std::exception_ptr error) {
    const QString text = errorText(error);
    logE(QStringLiteral("Start-up failed"), text);
    // A standard exception thrown while reporting is logged and goes no further, so the operator
    // still gets the window.
    try {
        if (di.isRegistered<CrashReporter>() && di.isRegistered<Config>()) {
            auto reporter = di.get<CrashReporter>();
            reporter->init(di.get<Config>()->crashReportDsn(), 1.0, 1.0);
            reporter->captureException(QStringLiteral("StartupError"), text, errorTrace(error));
        }
    } catch (const std::exception& reportFailure) {
        logE(QStringLiteral("Start-up failure not reported"), reportFailure);
    }
    const QString path = logFilePath();
    writeLog(path);
    delete shown;
    shown = new FailureWindow(QStringLiteral("Экран гостя не запустился: ") + text +
                              QStringLiteral(". Журнал: ") + QDir::toNativeSeparators(path));
    // Null when no screen is connected; the window then keeps its default geometry.
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        shown->setGeometry(screen->geometry());
    shown->showFullScreen();
}

}  // namespace StartupFailure
