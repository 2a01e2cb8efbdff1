#pragma once

#include <QElapsedTimer>
#include <QHash>
#include <QJsonObject>
#include <QProcess>
#include <QSet>
#include <QString>
#include <QTemporaryDir>
#include <memory>
#include <optional>

#include "bench_link.h"

// What the soak and the recovery benchmark run against: a broker they may stop, kill and
// freeze, the stand relaying the screen's broker link, and the real program.

// A RabbitMQ node of this run's own (scripts/broker), on a free loopback port, its state in
// GS_SOAK_BROKER_DIR when set (so a caller can stop it after a kill). It exports
// GS_BROKER_DIR/PORT/NODE into this process, so the stand and openBroker() follow it.
class OwnBroker {
public:
    explicit OwnBroker(const QString& folder);
    ~OwnBroker();
    OwnBroker(const OwnBroker&) = delete;
    OwnBroker& operator=(const OwnBroker&) = delete;

    bool start();
    bool stop();
    // stop_app and start_app: connections closed by the broker, data kept.
    bool restartGracefully();
    // SIGKILL to the node, then a fresh start.
    bool killAndStart();
    // SIGSTOP for `ms`, then SIGCONT.
    void freeze(int ms);

private:
    bool script(const QStringList& arguments, int limitMs = 120000);
    qint64 nodePid() const;
    QString _folder;
};

// The real program, built with a product file of the run's own (short ping period), in a
// home of its own with its log file switched on. The log tells which contexts it applied.
class SoakScreen {
public:
    SoakScreen(const QString& standPort, int pingPeriodMs);
    ~SoakScreen();

    // Starts it; with the launch payload it pairs with the stand's terminal 7, without it
    // it comes back from what it stored.
    bool start(bool withLaunchPayload);
    void stop();
    bool running() const { return _process && _process->state() == QProcess::Running; }
    // The last exit, "exit N" or "crash (signal)".
    QString exitText() const;
    QString logPath() const;
    QString settingsPath() const;
    // Set in the environment of the next starts; an empty value removes the variable.
    void overrideEnvironment(const QString& name, const QString& value) {
        _overrides.insert(name, value);
    }
    void clearOverrides() {
        _overrides.clear();
        _fileSizeLimit = 0;
    }
    // The next starts run with files capped at `bytes` (SIGXFSZ ignored, so a write past it
    // fails with EFBIG as on a full disk); cleared with the overrides.
    void limitFileSize(qint64 bytes) { _fileSizeLimit = bytes; }
    qint64 pid() const { return running() ? _process->processId() : 0; }
    QString documentsPath() const;
    QString cachePath() const { return _home.filePath(QStringLiteral("cache")); }

    // Reads the log anew; the order numbers applied so far, each with the time (on
    // `clock`) it was first seen.
    void poll(const QElapsedTimer& clock);
    std::optional<qint64> appliedAt(int orderNumber) const;
    // Lines of its log (the last few hundred it keeps) that contain the text.
    int logLines(const QString& text) const;

private:
    QString productResource(const QJsonObject& config);

    QTemporaryDir _work;
    QTemporaryDir _home;
    QString _rcc;
    std::unique_ptr<QProcess> _process;
    QHash<int, qint64> _applied;
    QHash<QString, QString> _overrides;
    qint64 _fileSizeLimit = 0;
};

// A context with an open order numbered `orderNumber`: the screen's log names it.
QJsonObject numberedContext(int orderNumber);

// Cuts the screen's broker link at the stand's relay, or lets it through again.
bool setBrokerCut(BenchStand& stand, bool cut);
