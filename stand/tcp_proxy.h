#pragma once

#include <QThread>
#include <memory>

class ProxyWorker;

// A TCP proxy on loopback, on a thread of its own, between the screen and a real server.
// It can hold the server's bytes in the middle of a stream, drip them slowly, or cut
// every connection, to show what the screen does with a slow or stalled peer.
class TcpProxy {
public:
    explicit TcpProxy(quint16 targetPort);
    ~TcpProxy();
    TcpProxy(const TcpProxy&) = delete;
    TcpProxy& operator=(const TcpProxy&) = delete;

    quint16 port() const { return _port; }
    // Passes `bytes` more from the server, then holds the rest for `ms`.
    void holdAfter(qint64 bytes, int ms);
    // Server bytes go in chunks of `chunk` bytes every `intervalMs`; 0 turns it off.
    void drip(int chunk, int intervalMs);
    void cutConnections();
    // Closed, it cuts every connection and refuses new ones until opened again.
    void setOpen(bool open);
    bool isOpen() const;
    // Server bytes passed to clients so far.
    qint64 forwarded() const;

private:
    QThread _thread;
    ProxyWorker* _worker = nullptr;
    quint16 _port = 0;
};
