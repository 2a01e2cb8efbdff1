/*
 * Runs the two real processes a long bench works on, a broker node driven through a shell script
 * and the screen program, and lets the caller break them on purpose. The broker half publishes its
 * folder, port and node name through this process's environment, so it has to be constructed
 * before anything that reads those variables. The screen half gets a compiled product resource and
 * a private home directory, and is then observed only from outside, through its process state and
 * the log file it writes. Both destructors stop what they started.
 */
#include "soak_rig.h"

#include <signal.h>
#include <sys/resource.h>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QSettings>
#include <QTcpServer>

namespace {

// The range check comes first because quint16 would wrap a larger number round to a different
// port. The probe stops listening when it goes out of scope, which leaves the port free for the
// broker.
bool portFree(int port) {
    QTcpServer probe;
    return port <= 65535 && probe.listen(QHostAddress::LocalHost, quint16(port));
}

// scripts/broker also takes port + 20000 (distribution) and port + 30000 (epmd).
int freeBrokerPort() {
    // A port given in the environment is returned without probing; a value that is not an integer
    // leaves `given` false and the search below runs.
    bool given = false;
    const int chosen = qEnvironmentVariableIntValue("GS_SOAK_BROKER_PORT", &given);
    if (given) return chosen;
    // From a place of this run's own: two runs side by side never reach for the same port
    // while one of them has its broker down for a fault.
    const int first = 5800 + int(QCoreApplication::applicationPid() % 100);
    // The search wraps inside 5800 to 5899. With process id 4242 it begins at 5842, and at i = 58
    // it reaches (42 + 58) % 100 = 0, which is port 5800.
    for (int i = 0; i < 100; ++i)
        if (const int port = 5800 + (first - 5800 + i) % 100;
            portFree(port) && portFree(port + 20000) && portFree(port + 30000))
            return port;
    // With all hundred candidates busy the first one is returned anyway, so the failure shows up
    // when the broker is started.
    return first;
}

}  // namespace

OwnBroker::OwnBroker(const QString& folder)
    : _folder(qEnvironmentVariable("GS_SOAK_BROKER_DIR", folder + QStringLiteral("/broker"))) {
    const int port = freeBrokerPort();
    qputenv("GS_BROKER_DIR", _folder.toUtf8());
    qputenv("GS_BROKER_PORT", QByteArray::number(port));
    qputenv("GS_BROKER_NODE",
            "gs-soak-" + QByteArray::number(QCoreApplication::applicationPid()) + "@localhost");
    // Drops a value inherited from the caller's shell, which would otherwise be passed on to every
    // script call.
    qunsetenv("GS_BROKER_EPMD_PORT");
}

OwnBroker::~OwnBroker() {
    stop();
}

// Runs one broker command to its end, blocking for up to limitMs. True means the script exited by
// itself with code 0; a script that could not be launched, timed out or crashed gives false.
bool OwnBroker::script(const QStringList& arguments, int limitMs) {
    QProcess broker;
    broker.setStandardOutputFile(QProcess::nullDevice());
    broker.setStandardErrorFile(QProcess::nullDevice());
    broker.start(QStringLiteral(GS_SOURCE_DIR "/scripts/broker"), arguments);
    if (!broker.waitForFinished(limitMs)) {
        broker.kill();
        broker.waitForFinished(2000);
        return false;
    }
    return broker.exitStatus() == QProcess::NormalExit && broker.exitCode() == 0;
}

bool OwnBroker::start() {
    return script({QStringLiteral("start")});
}

bool OwnBroker::stop() {
    // nodePid() gives 0 when the node is unknown, and kill() with 0 would signal this program's
    // whole process group, hence the check on the next line.
    const qint64 pid = nodePid();
    if (pid > 0) ::kill(pid_t(pid), SIGCONT);  // a frozen node cannot shut down
    return script({QStringLiteral("stop")});
}

// Read from the state file on each call, since a restarted node has a new process id. A missing
// file or a missing NODE_PID row both give 0, as the empty capture converts to 0.
qint64 OwnBroker::nodePid() const {
    QFile state(_folder + QStringLiteral("/state"));
    if (!state.open(QIODevice::ReadOnly)) return 0;
    static const QRegularExpression line(QStringLiteral("^NODE_PID=(\\d+)$"),
                                         QRegularExpression::MultilineOption);
    return line.match(QString::fromUtf8(state.readAll())).captured(1).toLongLong();
}

// The application is started again only if stopping it succeeded.
bool OwnBroker::restartGracefully() {
    return script({QStringLiteral("ctl"), QStringLiteral("stop_app")}) &&
           script({QStringLiteral("ctl"), QStringLiteral("start_app")});
}

bool OwnBroker::killAndStart() {
    const qint64 pid = nodePid();
    if (pid <= 0 || ::kill(pid_t(pid), SIGKILL) != 0) return false;
    // SIGKILL returns before the process is gone, so its /proc entry is polled for up to 100 * 50
    // ms, about 5 seconds, before a new node is started under the same name and port.
    for (int i = 0; i < 100 && QDir(QStringLiteral("/proc/%1").arg(pid)).exists(); ++i) wait(50);
    return start();
}

void OwnBroker::freeze(int ms) {
    // The id is read once, so the process that gets SIGCONT is the one that was stopped.
    const qint64 pid = nodePid();
    if (pid <= 0) return;
    ::kill(pid_t(pid), SIGSTOP);
    wait(ms);
    ::kill(pid_t(pid), SIGCONT);
}

SoakScreen::SoakScreen(const QString& standPort, int pingPeriodMs) {
    QJsonObject config = standConfig(standPort);
    config[QStringLiteral("subscriptionPeriod")] = pingPeriodMs;
    _rcc = productResource(config);
    // The log file is where the screen says which contexts it applied.
    QSettings prefs(settingsPath(), QSettings::IniFormat);
    // The value reaches the disk when `prefs` is destroyed at the end of the constructor, so it is
    // in place before the first start().
    prefs.setValue(QStringLiteral("ServiceDebug.keyCachedLogsInFile"), true);
}

SoakScreen::~SoakScreen() {
    stop();
}

// Writes the configuration and a resource list into the work folder and compiles them into a
// binary resource. Any failed step returns an empty path, which later makes start() refuse to run.
// Each file is closed before the compiler runs, because buffered bytes would not be visible to it.
QString SoakScreen::productResource(const QJsonObject& config) {
    QFile file(_work.filePath(QStringLiteral("config.json")));
    if (!file.open(QIODevice::WriteOnly)) return {};
    file.write(QJsonDocument(config).toJson());
    file.close();
    QFile qrc(_work.filePath(QStringLiteral("product.qrc")));
    if (!qrc.open(QIODevice::WriteOnly)) return {};
    qrc.write(R"(<RCC><qresource prefix="/product"><file>config.json</file></qresource></RCC>)");
    qrc.close();
    const QString rcc = _work.filePath(QStringLiteral("product.rcc"));
    QProcess compiler;
    compiler.setWorkingDirectory(_work.path());
    compiler.start(QStringLiteral(GS_RCC),
                   {QStringLiteral("-binary"), QStringLiteral("-o"), rcc, qrc.fileName()});
    if (!compiler.waitForFinished(20000) || compiler.exitCode() != 0) return {};
    return rcc;
}

bool SoakScreen::start(bool withLaunchPayload) {
    if (_rcc.isEmpty()) return false;
    // Only one screen runs at a time, and the home folder is kept between starts, so stored state
    // carries over.
    stop();
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("HOME"), _home.path());
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), _home.filePath(QStringLiteral("config")));
    environment.insert(QStringLiteral("XDG_DATA_HOME"), _home.filePath(QStringLiteral("data")));
    environment.insert(QStringLiteral("XDG_CACHE_HOME"), _home.filePath(QStringLiteral("cache")));
    environment.insert(QStringLiteral("GS_PLANTED_PRODUCT_RCC"), _rcc);
    environment.insert(QStringLiteral("QT_QUICK_BACKEND"), QStringLiteral("software"));
    environment.remove(QStringLiteral("QT_QPA_PLATFORM"));
    // Applied after the defaults above, so an override can replace or remove any of them.
    for (auto it = _overrides.cbegin(); it != _overrides.cend(); ++it)
        if (it.value().isEmpty())
            environment.remove(it.key());
        else
            environment.insert(it.key(), it.value());
    _process = std::make_unique<QProcess>();
    _process->setProcessEnvironment(environment);
    // The modifier runs in the child between fork and exec, so the limit is captured by value and
    // this process keeps its own file size limit.
    if (const auto limit = rlim_t(_fileSizeLimit); limit > 0)
        _process->setChildProcessModifier([limit] {
            ::signal(SIGXFSZ, SIG_IGN);  // kept across exec
            const rlimit capped{limit, limit};
            ::setrlimit(RLIMIT_FSIZE, &capped);
        });
    _process->setStandardOutputFile(QProcess::nullDevice());
    _process->setStandardErrorFile(_work.filePath(QStringLiteral("screen.err")), QIODevice::Append);
    _process->start(
        QStringLiteral(GS_PLANTED_SCREEN),
        withLaunchPayload ? QStringList{QString::fromUtf8(launchPayload)} : QStringList{});
    return _process->waitForStarted(10000);
}

// Asks politely first and kills after 10 seconds. Does nothing when no screen is running.
void SoakScreen::stop() {
    if (!running()) return;
    _process->terminate();
    if (!_process->waitForFinished(10000)) {
        _process->kill();
        _process->waitForFinished(5000);
    }
}

QString SoakScreen::exitText() const {
    if (!_process) return QStringLiteral("never started");
    // Death by a signal counts as a crash here, so a screen that stop() had to kill is reported as
    // one too.
    if (_process->exitStatus() == QProcess::CrashExit)
        return QStringLiteral("crash (%1)").arg(_process->errorString());
    return QStringLiteral("exit %1").arg(_process->exitCode());
}

QString SoakScreen::documentsPath() const {
    return _home.filePath(QStringLiteral("Documents"));
}

QString SoakScreen::logPath() const {
    return documentsPath() + QStringLiteral("/app_logs.txt");
}

QString SoakScreen::settingsPath() const {
    return _home.filePath(QStringLiteral("config/GuestScreen/guest-screen.ini"));
}

void SoakScreen::poll(const QElapsedTimer& clock) {
    QFile log(logPath());
    if (!log.open(QIODevice::ReadOnly)) return;
    static const QRegularExpression applied(
        QStringLiteral("Применяем app context [^\\n]*orderNumber\\[(\\d+)\\]"));
    const QString text = QString::fromUtf8(log.readAll());
    for (auto match = applied.globalMatch(text); match.hasNext();) {
        const int number = match.next().captured(1).toInt();
        // The first sighting wins: a number seen by a poll at 1200 ms keeps 1200 when the poll at
        // 1700 ms reads the same line again. Times are therefore as fine as the polling interval,
        // and since entries outlive restarts, a reused order number keeps its old time.
        if (!_applied.contains(number)) _applied.insert(number, clock.elapsed());
    }
}

std::optional<qint64> SoakScreen::appliedAt(int orderNumber) const {
    const auto found = _applied.constFind(orderNumber);
    return found == _applied.constEnd() ? std::nullopt : std::optional(*found);
}

int SoakScreen::logLines(const QString& text) const {
    QFile log(logPath());
    return log.open(QIODevice::ReadOnly) ? int(QString::fromUtf8(log.readAll()).count(text)) : 0;
}

QJsonObject numberedContext(int orderNumber) {
    return QJsonObject{{"terminalId", "pos-terminal-7"},
                       {"orderOpened", true},
                       {"currentIikoScreen", "OrderEditScreen"},
                       {"order", QJsonObject{{"id", "soak-order"},
                                             {"number", QString::number(orderNumber)},
                                             {"status", "New"},
                                             {"orderItems", QJsonArray()}}}};
}

bool setBrokerCut(BenchStand& stand, bool cut) {
    const QJsonObject answer =
        stand.control("POST", QStringLiteral("broker"), QJsonObject{{"cut", cut}}).toObject();
    // Both conditions count: an answer that is not an object reads as empty, where "cut" is false
    // and would match a request to restore the link, but the missing "relay" still makes the
    // result false.
    return answer.value("cut").toBool() == cut && answer.value("relay").toBool();
}
