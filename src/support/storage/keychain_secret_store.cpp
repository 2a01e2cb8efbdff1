#include "support/storage/keychain_secret_store.h"

#include <QCoreApplication>
#include <QCoroSignal>
#include <QDir>
#include <QLocalSocket>
#include <QPointer>
#include <QProcess>
#include <QStandardPaths>
#include <QThread>
#include <QTimer>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>

#include "support/storage/keyring_helper_launch.h"
#include "support/storage/keyring_wire.h"

using namespace std::chrono_literals;

namespace {

// A locked keyring may wait for an unlock prompt nobody answers at a guest screen.
constexpr auto jobTimeout = 10s;
// Writes asked for just before exit still reach the keyring.
constexpr auto exitBound = 2s;
// A helper started ahead for requests that never came leaves after this.
constexpr auto standByLimit = 10s;

using KeyringWire::Reply;
using KeyringWire::Request;
using KeyringWire::Status;

QString helperPath(const QString& programFolder) {
    if (programFolder.isEmpty()) return {};
    return QStandardPaths::findExecutable(
        QString::fromLatin1(KeyringWire::helperName),
        {programFolder, QDir(programFolder).filePath(QStringLiteral("../libexec/guest-screen"))});
}

QString helperPath() {
    return helperPath(QCoreApplication::applicationDirPath());
}

// One running helper, however it was started. Its answers come as `received`; `gone` tells
// it left or failed, once.
class HelperLink : public QObject {
    Q_OBJECT
public:
    virtual void send(const QByteArray& bytes) = 0;
    virtual QByteArray takeReceived() = 0;
    // It answers what it was asked and leaves.
    virtual void endInput() = 0;
    // Given up on: stopped at once.
    virtual void stop() = 0;
    // After endInput, waits up to `bound` for it to leave.
    virtual void waitGone(std::chrono::milliseconds bound) = 0;

signals:
    void received();
    void gone(const QString& why);
};

QString stoppedWith(std::optional<int> code) {
    return code ? QStringLiteral("protected store helper stopped with code ") +
                      QString::number(*code)
                : QStringLiteral("protected store helper stopped");
}

// A helper started by QProcess, once the application runs.
class ProcessLink final : public HelperLink {
public:
    explicit ProcessLink(const QString& path) {
        _process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        connect(_process, &QProcess::readyReadStandardOutput, this, &HelperLink::received);
        connect(_process, &QProcess::errorOccurred, this, [this](QProcess::ProcessError error) {
            emit gone(QStringLiteral("protected store helper failed: ") + _process->errorString());
            // No finished signal follows a helper that never ran.
            if (error == QProcess::FailedToStart) deleteLater();
        });
        connect(_process, &QProcess::finished, this, [this] {
            emit gone(stoppedWith(_process->exitCode()));
            deleteLater();
        });
        _process->start(path, {});
    }

    void send(const QByteArray& bytes) override { _process->write(bytes); }
    QByteArray takeReceived() override { return _process->readAllStandardOutput(); }
    void endInput() override { _process->closeWriteChannel(); }
    void stop() override {
        if (_process->state() != QProcess::NotRunning) _process->kill();
    }
    void waitGone(std::chrono::milliseconds bound) override {
        _process->waitForFinished(int(bound.count()));
    }

private:
    QProcess* _process = new QProcess(this);
};

// A helper started before the application object, spoken to over its socket.
class SocketLink final : public HelperLink {
public:
    explicit SocketLink(const KeyringHelperLaunch::Launched& launched) : _pid(launched.pid) {
        connect(_socket, &QLocalSocket::readyRead, this, &HelperLink::received);
        // Its end of the socket closes as it leaves.
        connect(_socket, &QLocalSocket::disconnected, this, [this] { leave(false); });
        if (!_socket->setSocketDescriptor(launched.socket))
            QTimer::singleShot(0, this, [this] { leave(true); });
    }

    void send(const QByteArray& bytes) override { _socket->write(bytes); }
    QByteArray takeReceived() override { return _socket->readAll(); }
    void endInput() override {
        _socket->flush();
        KeyringHelperLaunch::endInput(_socket->socketDescriptor());
    }
    void stop() override { leave(true); }
    void waitGone(std::chrono::milliseconds bound) override {
        if (_pid) _socket->waitForDisconnected(int(bound.count()));
    }

private:
    void leave(bool kill) {
        if (!_pid) return;
        const std::optional<int> code = KeyringHelperLaunch::reap(std::exchange(_pid, 0), kill);
        _socket->abort();
        emit gone(stoppedWith(code));
        deleteLater();
    }

    QLocalSocket* _socket = new QLocalSocket(this);
    qint64 _pid;
};

// A helper started before the application object, until the client's thread takes it.
std::mutex launchedAheadMutex;
std::optional<KeyringHelperLaunch::Launched> launchedAhead;

std::optional<KeyringHelperLaunch::Launched> takeLaunchedAhead() {
    const std::lock_guard lock(launchedAheadMutex);
    return std::exchange(launchedAhead, std::nullopt);
}

// Talks to the keyring helper, a process of its own: the keyring's libraries (GLib's D-Bus,
// libsecret, libgcrypt) would otherwise stay mapped into the screen for good, several MiB
// for what is read once at start. One helper runs while requests are unanswered; it gets
// them in order and leaves once its input is closed.
class HelperClient : public QObject {
public:
    using Answer = std::function<void(const Reply&)>;

    HelperClient() {
        _silence->setSingleShot(true);
        _silence->setInterval(jobTimeout);
        connect(_silence, &QTimer::timeout, this,
                [this] { stopHelper(QStringLiteral("protected store did not answer in time")); });
        _standBy->setSingleShot(true);
        _standBy->setInterval(standByLimit);
        connect(_standBy, &QTimer::timeout, this, [this] {
            if (_link && _waiting.empty()) letGo();
        });
    }

    // Takes the helper started ahead, or starts one, for requests about to come.
    void standBy() {
        if (!_link && startHelper()) _standBy->start();
    }

    void ask(const Request& request, Answer answer) {
        _standBy->stop();
        if (!_link && !startHelper()) {
            answer(failure(QStringLiteral("protected store helper is missing beside the program")));
            return;
        }
        _waiting.push_back(std::move(answer));
        _link->send(KeyringWire::encode(request));
        if (!_silence->isActive()) _silence->start();
    }

    void finishBeforeExit() {
        if (!_link) return;
        _link->endInput();
        _link->waitGone(exitBound);
        // Left running if it is still busy: a stopped helper would leave a write half done.
        _link = nullptr;
    }

private:
    static Reply failure(const QString& why) { return {Status::Failed, why}; }

    bool startHelper() {
        HelperLink* link = nullptr;
        if (const auto ahead = takeLaunchedAhead()) {
            link = new SocketLink(*ahead);
        } else {
            const QString path = helperPath();
            if (path.isEmpty()) return false;
            link = new ProcessLink(path);
        }
        link->setParent(this);
        connect(link, &HelperLink::received, this, [this, link] {
            if (link == _link) takeReplies();
        });
        connect(link, &HelperLink::gone, this, [this, link](const QString& why) {
            if (link == _link) stopHelper(why);
        });
        _link = link;
        _incoming.clear();
        return true;
    }

    void takeReplies() {
        _incoming += _link->takeReceived();
        try {
            while (std::optional<Reply> reply = KeyringWire::takeReply(_incoming)) {
                if (_waiting.empty()) throw KeyringWire::Malformed("unasked keyring reply");
                const Answer answer = std::move(_waiting.front());
                _waiting.pop_front();
                answer(*reply);
            }
        } catch (const KeyringWire::Malformed& error) {
            stopHelper(QStringLiteral("protected store helper: ") +
                       QString::fromUtf8(error.what()));
            return;
        }
        if (_waiting.empty()) {
            _silence->stop();
            letGo();
        } else {
            _silence->start();
        }
    }

    // Done with this helper: it leaves, and the next request starts another.
    void letGo() { std::exchange(_link, nullptr)->endInput(); }

    // The helper is given up: every request still unanswered fails.
    void stopHelper(const QString& why) {
        _silence->stop();
        if (HelperLink* link = std::exchange(_link, nullptr)) link->stop();
        for (const Answer& answer : std::exchange(_waiting, {})) answer(failure(why));
    }

    HelperLink* _link = nullptr;
    QByteArray _incoming;
    std::deque<Answer> _waiting;
    QTimer* _silence = new QTimer(this);  // children, so they move to the thread with us
    QTimer* _standBy = new QTimer(this);
};

// The helper is driven from a thread of its own: the screen's loop is busy for a while at
// start (it loads its views and draws its first frame) and the stored pairing is needed
// right after, so the requests and answers must flow meanwhile. Outcomes come back to the
// caller's loop as values. The thread ends with the application object, after the writes
// pending at exit were made.
HelperClient* helperClient() {
    static HelperClient* const client = [] {
        auto* thread = new QThread;
        thread->setObjectName(QStringLiteral("keychain"));
        thread->start();
        auto* made = new HelperClient;
        made->moveToThread(thread);
        qAddPostRoutine([] {
            HelperClient* target = helperClient();
            QMetaObject::invokeMethod(
                target, [target] { target->finishBeforeExit(); }, Qt::BlockingQueuedConnection);
            target->thread()->quit();
            target->thread()->wait(2000);
        });
        return made;
    }();
    return client;
}

// Receives one request's outcome on the caller's loop.
class ReplyWaiter : public QObject {
    Q_OBJECT
public:
    void finish(const Reply& outcome) {
        result = outcome;
        emit finished();
    }
    std::optional<Reply> result;
signals:
    void finished();
};

QCoro::Task<Reply> run(Request request) {
    auto waiter = std::make_unique<ReplyWaiter>();
    const QPointer<ReplyWaiter> target(waiter.get());
    HelperClient* client = helperClient();
    QMetaObject::invokeMethod(client, [client, request, target] {
        client->ask(request, [target](const Reply& outcome) {
            // A waiter that gave up is gone by then: the outcome is dropped on its loop.
            QMetaObject::invokeMethod(qApp, [target, outcome] {
                if (target) target->finish(outcome);
            });
        });
    });
    // Always answered: a helper silent for jobTimeout is given up and its requests fail.
    if (!waiter->result) co_await qCoro(waiter.get(), &ReplyWaiter::finished);
    co_return *waiter->result;
}

}  // namespace

KeychainSecretStore::KeychainSecretStore(QString service) : _service(std::move(service)) {}

void KeychainSecretStore::startAhead() {
    if (!QCoreApplication::instance()) {
        launchAhead();
        return;
    }
    HelperClient* client = helperClient();
    QMetaObject::invokeMethod(client, [client] { client->standBy(); });
}

qint64 KeychainSecretStore::launchAhead() {
    const std::lock_guard lock(launchedAheadMutex);
    if (launchedAhead) return 0;
    const QString path = helperPath(KeyringHelperLaunch::programFolder());
    if (path.isEmpty()) return 0;
    launchedAhead = KeyringHelperLaunch::launch(path);
    return launchedAhead ? launchedAhead->pid : 0;
}

QCoro::Task<std::optional<QString>> KeychainSecretStore::read(QString key) {
    // Named, not a temporary of the awaited expression: g++ 12 may destroy those twice.
    Request request{KeyringWire::Operation::Read, _service, key, {}};
    const Reply reply = co_await run(std::move(request));
    if (reply.status == Status::Missing) co_return std::nullopt;
    if (reply.status != Status::Done) throw Unavailable(reply.text.toStdString());
    co_return reply.text;
}

QCoro::Task<void> KeychainSecretStore::write(QString key, QString value) {
    Request request{KeyringWire::Operation::Write, _service, key, value};
    const Reply reply = co_await run(std::move(request));
    if (reply.status != Status::Done) throw Unavailable(reply.text.toStdString());
}

QCoro::Task<void> KeychainSecretStore::remove(QString key) {
    Request request{KeyringWire::Operation::Remove, _service, key, {}};
    const Reply reply = co_await run(std::move(request));
    if (reply.status == Status::Failed) throw Unavailable(reply.text.toStdString());
}

#include "keychain_secret_store.moc"
