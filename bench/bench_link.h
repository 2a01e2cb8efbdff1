#pragma once

#include <amqp.h>
#include <qcoro/qcorotask.h>
#include <QByteArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <chrono>
#include <functional>
#include <vector>

// Shared by the benchmarks of the live link: the stand, a paired and connected screen,
// a publisher on the broker and the figures.

qint64 nowNs();
// Runs the event loop for `ms`.
void wait(int ms);
double percentile(std::vector<double> values, double p);

// The broker's AMQP port on 127.0.0.1: GS_BROKER_PORT (as scripts/broker), else 5672.
int brokerPort();

// The local stand on a free port, its broker on brokerPort(); it exits with the benchmark.
class BenchStand {
public:
    explicit BenchStand(const QStringList& extraArguments = {});
    QString port() const { return _port; }
    void stop();
    // A call of its control API, e.g. ("POST", "faults", rule); waits up to `limitMs` for the
    // answer, a null value when none came.
    QJsonValue control(const QByteArray& method, const QString& name, const QJsonObject& body = {},
                       int limitMs = 10000);

private:
    QProcess _process;
    QString _port;
};

// The product configuration with every address on the stand's port.
QJsonObject standConfig(const QString& standPort);

// The launch argument that pairs a screen with the stand's terminal 7.
extern const char* const launchPayload;

// Starts the screen against the stand, paired with its terminal 7 and connected.
// False (with a line naming the benchmark) when it did not connect within a minute.
bool startPairedScreen(const QString& standPort, const char* benchName);

amqp_connection_state_t openBroker();
void publish(amqp_connection_state_t state, const QByteArray& queue, const QByteArray& body);
// A gs_update_context message carrying `context` to the screen of `terminal`.
QByteArray message(const QString& terminal, const QJsonObject& context);
// The message of a 100-line order whose greeting text is `stamp`.
QByteArray message(const QString& terminal, qint64 stamp);

// Line `i` of a live order: a dish with a sauce; every tenth name carries an emoji.
QJsonObject orderLine(int i);
// Four dishes and two promotions with the stand's pictures: the promo bar turns its three
// pages beside the order.
QJsonObject loyalty(const QString& standPort);
// An open order of `lines` lines beside that promo bar, for the screen of `screenTerminal`.
QByteArray contextMessage(const QString& screenTerminal, const QString& standPort, int lines);

// A field of /proc/<pid>/smaps_rollup (pid 0: this process) in MiB, 0 when unreadable.
double smapsMiB(qint64 pid, const QString& field);
// The proportional set size.
double pssMiB(qint64 pid = 0);

// Waits on the running event loop until `done` or the limit; true when done.
QCoro::Task<bool> waitFor(std::function<bool()> done, std::chrono::milliseconds limit);
