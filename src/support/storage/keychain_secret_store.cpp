#include "support/storage/keychain_secret_store.h"

#include <QCoreApplication>
#include <QCoroSignal>
#include <QDir>
#include <QPointer>
#include <QProcess>
#include <QStandardPaths>
#include <QThread>
#include <QTimer>
#include <deque>
#include <functional>
#include <memory>

#include "support/storage/keyring_wire.h"

using namespace std::chrono_literals;

namespace {

// A locked keyring may wait for an unlock prompt nobody answers at a guest screen.
constexpr auto jobTimeout = 10s;
// Writes asked for just before exit still reach the keyring.
constexpr auto exitBound = 2s;

using KeyringWire::Reply;
using KeyringWire::Request;
using KeyringWire::Status;

QString helperPath() {
    const QString home = QCoreApplication::applicationDirPath();
    return QStandardPaths::findExecutable(
        QString::fromLatin1(KeyringWire::helperName),
        {home, QDir(home).filePath(QStringLiteral("../libexec/guest-screen"))});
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
    }

    void ask(const Request& request, Answer answer) {
        if (!_process && !startHelper()) {
            answer(failure(QStringLiteral("protected store helper is missing beside the program")));
            return;
        }
        _waiting.push_back(std::move(answer));
        _process->write(KeyringWire::encode(request));
        if (!_silence->isActive()) _silence->start();
    }

    void finishBeforeExit() {
        if (!_process) return;
        _process->closeWriteChannel();
        _process->waitForFinished(int(std::chrono::milliseconds(exitBound).count()));
        // Left running if it is still busy: a destroyed QProcess would kill it mid-write.
        _process = nullptr;
    }

private:
    static Reply failure(const QString& why) { return {Status::Failed, why}; }

    bool startHelper() {
        const QString path = helperPath();
        if (path.isEmpty()) return false;
        auto* process = new QProcess(this);
        process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        connect(process, &QProcess::readyReadStandardOutput, this, [this, process] {
            if (process == _process) takeReplies();
        });
        connect(process, &QProcess::errorOccurred, this,
                [this, process](QProcess::ProcessError error) {
                    if (process == _process)
                        stopHelper(QStringLiteral("protected store helper failed: ") +
                                   process->errorString());
                    // No finished signal follows a helper that never ran.
                    if (error == QProcess::FailedToStart) process->deleteLater();
                });
        connect(process, &QProcess::finished, this, [this, process] {
            if (process == _process)
                stopHelper(QStringLiteral("protected store helper stopped with code ") +
                           QString::number(process->exitCode()));
            process->deleteLater();
        });
        _process = process;
        _incoming.clear();
        process->start(path, {});
        return true;
    }

    void takeReplies() {
        _incoming += _process->readAllStandardOutput();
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
            // Done with this helper: it leaves, and the next request starts another.
            _process->closeWriteChannel();
            _process = nullptr;
        } else {
            _silence->start();
        }
    }

    // The helper is given up: every request still unanswered fails.
    void stopHelper(const QString& why) {
        _silence->stop();
        if (QProcess* process = std::exchange(_process, nullptr)) {
            if (process->state() != QProcess::NotRunning) process->kill();
        }
        for (const Answer& answer : std::exchange(_waiting, {})) answer(failure(why));
    }

    QProcess* _process = nullptr;
    QByteArray _incoming;
    std::deque<Answer> _waiting;
    QTimer* _silence = new QTimer(this);  // a child, so it moves to the thread with us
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
