/*
 * Relays TCP connections from a loopback port to a target port and can hold, slow down or cut the
 * bytes flowing back. TcpProxy passes each command to ProxyWorker on the proxy's thread and waits
 * until it has run; only the two atomics are read directly. Client bytes go straight to the
 * server, while server bytes collect in toClient and leave through flushAll, which runs on arrival
 * and on a 1 ms timer.
 */
#include "tcp_proxy.h"

#include <QElapsedTimer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <atomic>
#include <list>

class ProxyWorker : public QObject {
public:
    struct Pair {
        QTcpSocket* client = nullptr;
        QTcpSocket* server = nullptr;
        QByteArray toClient;
    };

    explicit ProxyWorker(quint16 target) : _target(target) {}

    // Must run on the worker's thread, since the listener and timer belong to the thread that
    // creates them; that is why the constructor does none of this. Port 0 lets the system pick,
    // and the picked port is returned.
    quint16 listen() {
        _listener = new QTcpServer(this);
        _listener->listen(QHostAddress::LocalHost, 0);
        QObject::connect(_listener, &QTcpServer::newConnection, this, [this] { accept(); });
        _tick = new QTimer(this);
        _tick->setInterval(1);
        // Releases waiting bytes once a hold or drip interval has run out, even if nothing new
        // arrives.
        QObject::connect(_tick, &QTimer::timeout, this, [this] { flushAll(); });
        _tick->start();
        _clock.start();
        return _listener->serverPort();
    }

    void holdAfter(qint64 bytes, int ms) {
        _holdAfter = bytes;
        _holdMs = ms;
    }
    void drip(int chunk, int intervalMs) {
        _dripChunk = chunk;
        _dripIntervalMs = intervalMs;
    }
    void cutConnections() {
        for (Pair& pair : _pairs) {
            pair.client->abort();
            pair.server->abort();
        }
    }

    void setOpen(bool open) {
        // The listener keeps its port while closed; accept aborts newcomers instead.
        this->open = open;
        if (!open) cutConnections();
    }

    std::atomic<qint64> forwarded{0};
    std::atomic<bool> open{true};

private:
    void accept() {
        while (QTcpSocket* client = _listener->nextPendingConnection()) {
            if (!open) {
                client->abort();
                client->deleteLater();
                continue;
            }
            _pairs.push_back({client, new QTcpSocket(this), {}});
            // The lambdas below keep this reference, so entries are not erased; flushAll skips
            // those whose client is no longer connected.
            Pair& pair = _pairs.back();
            client->setParent(this);
            pair.server->connectToHost(QHostAddress::LocalHost, _target);
            QObject::connect(client, &QTcpSocket::readyRead, this,
                             [&pair] { pair.server->write(pair.client->readAll()); });
            QObject::connect(pair.server, &QTcpSocket::readyRead, this, [this, &pair] {
                pair.toClient += pair.server->readAll();
                flushAll();
            });
            // The end of either side closes the other. Disconnecting a closed socket does nothing,
            // so the two handlers do not loop.
            const auto close = [this, &pair] {
                pair.client->disconnectFromHost();
                pair.server->disconnectFromHost();
                Q_UNUSED(this);
            };
            QObject::connect(client, &QTcpSocket::disconnected, this, close);
            QObject::connect(pair.server, &QTcpSocket::disconnected, this, close);
        }
    }

    void flushAll() {
        const qint64 now = _clock.elapsed();
        // The hold, its byte budget and the drip interval are shared by all pairs, not kept per
        // connection.
        if (now < _heldUntil) return;
        if (_dripChunk > 0 && now < _nextDrip) return;
        for (Pair& pair : _pairs) {
            if (pair.toClient.isEmpty() || pair.client->state() != QAbstractSocket::ConnectedState)
                continue;
            // The smallest limit wins. With holdAfter(25, 500), drip(10, 50) and 40 bytes waiting,
            // the passes send 10, 10 and 5, then the hold starts and the last 15 wait at least 500
            // ms.
            qint64 allowed = pair.toClient.size();
            if (_holdAfter >= 0) allowed = std::min(allowed, _holdAfter);
            if (_dripChunk > 0) allowed = std::min<qint64>(allowed, _dripChunk);
            pair.client->write(pair.toClient.left(allowed));
            pair.toClient.remove(0, allowed);
            forwarded += allowed;
            if (_dripChunk > 0) _nextDrip = now + _dripIntervalMs;
            if (_holdAfter >= 0) {
                _holdAfter -= allowed;
                if (_holdAfter == 0) {
                    _heldUntil = now + _holdMs;
                    // -1 means no hold is armed, so each holdAfter call works once. Returning here
                    // makes the remaining pairs wait as well.
                    _holdAfter = -1;
                    return;
                }
            }
        }
    }

    quint16 _target;
    QTcpServer* _listener = nullptr;
    QTimer* _tick = nullptr;
    QElapsedTimer _clock;
    std::list<Pair> _pairs;  // stable addresses for the connections' lambdas
    qint64 _holdAfter = -1;
    int _holdMs = 0;
    qint64 _heldUntil = 0;
    int _dripChunk = 0;
    int _dripIntervalMs = 0;
    qint64 _nextDrip = 0;
};

namespace {

// Blocking keeps the callers' captures valid and lets the worker's plain fields go without locks.
// Called from the worker's own thread it would deadlock.
template <class F>
void onWorker(QObject* worker, F&& call) {
    QMetaObject::invokeMethod(worker, std::forward<F>(call), Qt::BlockingQueuedConnection);
}

}  // namespace

TcpProxy::TcpProxy(quint16 targetPort) {
    _worker = new ProxyWorker(targetPort);
    _worker->moveToThread(&_thread);
    QObject::connect(&_thread, &QThread::finished, _worker, &QObject::deleteLater);
    _thread.start();
    // Returns once the listener is set up, so port() can be read right after construction.
    onWorker(_worker, [this] { _port = _worker->listen(); });
}

TcpProxy::~TcpProxy() {
    // Needs the worker's event loop, so it comes before quit. The wait then keeps _thread from
    // being destroyed while it still runs.
    onWorker(_worker, [this] { _worker->cutConnections(); });
    _thread.quit();
    _thread.wait();
}

void TcpProxy::holdAfter(qint64 bytes, int ms) {
    onWorker(_worker, [this, bytes, ms] { _worker->holdAfter(bytes, ms); });
}

void TcpProxy::drip(int chunk, int intervalMs) {
    onWorker(_worker, [this, chunk, intervalMs] { _worker->drip(chunk, intervalMs); });
}

void TcpProxy::cutConnections() {
    onWorker(_worker, [this] { _worker->cutConnections(); });
}

void TcpProxy::setOpen(bool open) {
    onWorker(_worker, [this, open] { _worker->setOpen(open); });
}

bool TcpProxy::isOpen() const {
    return _worker->open.load();
}

qint64 TcpProxy::forwarded() const {
    return _worker->forwarded.load();
}
