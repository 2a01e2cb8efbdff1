#include "support/storage/keychain_secret_store.h"

#include <qt6keychain/keychain.h>
#include <QCoreApplication>
#include <QCoroSignal>
#include <QPointer>
#include <QThread>
#include <functional>
#include <memory>

using namespace std::chrono_literals;

namespace {

// A locked keyring may wait for an unlock prompt nobody answers at a guest screen.
constexpr auto jobTimeout = 10s;

struct JobResult {
    QKeychain::Error error = QKeychain::OtherError;
    QString errorString;
    QString text;
};

// The keyring is asked on a thread of its own: an answer takes several round trips to the
// Secret Service, each of which would otherwise wait for a turn of the screen's loop while it
// loads its views and draws its first frame, and the stored pairing is needed right after.
// Only the jobs live there; their outcomes come back to the caller's loop as values. The
// thread ends with the application object, after the writes pending at exit were made.
QObject* keychainContext() {
    static QObject* const context = [] {
        auto* thread = new QThread;
        thread->setObjectName(QStringLiteral("keychain"));
        thread->start();
        auto* object = new QObject;
        object->moveToThread(thread);
        qAddPostRoutine([] {
            keychainContext()->thread()->quit();
            keychainContext()->thread()->wait(2000);
        });
        return object;
    }();
    return context;
}

// Receives one job's outcome on the caller's loop.
class JobWaiter : public QObject {
    Q_OBJECT
public:
    void finish(const JobResult& outcome) {
        result = outcome;
        emit finished();
    }
    std::optional<JobResult> result;
signals:
    void finished();
};

// The job is made and started on the keychain thread; jobs delete themselves once finished,
// so a timed-out job may outlive this call safely.
QCoro::Task<JobResult> run(std::function<QKeychain::Job*()> makeJob) {
    auto waiter = std::make_unique<JobWaiter>();
    const QPointer<JobWaiter> target(waiter.get());
    QMetaObject::invokeMethod(keychainContext(), [makeJob, target] {
        QKeychain::Job* job = makeJob();
        QObject::connect(job, &QKeychain::Job::finished, job, [target](QKeychain::Job* done) {
            JobResult outcome{done->error(), done->errorString(), {}};
            if (auto* read = qobject_cast<QKeychain::ReadPasswordJob*>(done))
                outcome.text = read->textData();
            // A waiter that gave up is gone by then: the outcome is dropped on its loop.
            QMetaObject::invokeMethod(qApp, [target, outcome] {
                if (target) target->finish(outcome);
            });
        });
        job->setAutoDelete(true);
        job->setInsecureFallback(false);
        job->start();
    });
    if (!waiter->result) co_await qCoro(waiter.get(), &JobWaiter::finished, jobTimeout);
    if (!waiter->result) throw SecretStore::Unavailable("protected store did not answer in time");
    co_return *waiter->result;
}

}  // namespace

KeychainSecretStore::KeychainSecretStore(QString service) : _service(std::move(service)) {}

QCoro::Task<std::optional<QString>> KeychainSecretStore::read(QString key) {
    // Named, not a temporary of the awaited expression: g++ 12 may drop those too early.
    std::function<QKeychain::Job*()> makeJob = [service = _service, key] {
        auto* job = new QKeychain::ReadPasswordJob(service);
        job->setKey(key);
        return job;
    };
    const JobResult result = co_await run(std::move(makeJob));
    if (result.error == QKeychain::EntryNotFound) co_return std::nullopt;
    if (result.error != QKeychain::NoError) throw Unavailable(result.errorString.toStdString());
    co_return result.text;
}

QCoro::Task<void> KeychainSecretStore::write(QString key, QString value) {
    std::function<QKeychain::Job*()> makeJob = [service = _service, key, value] {
        auto* job = new QKeychain::WritePasswordJob(service);
        job->setKey(key);
        job->setTextData(value);
        return job;
    };
    const JobResult result = co_await run(std::move(makeJob));
    if (result.error != QKeychain::NoError) throw Unavailable(result.errorString.toStdString());
}

QCoro::Task<void> KeychainSecretStore::remove(QString key) {
    std::function<QKeychain::Job*()> makeJob = [service = _service, key] {
        auto* job = new QKeychain::DeletePasswordJob(service);
        job->setKey(key);
        return job;
    };
    const JobResult result = co_await run(std::move(makeJob));
    if (result.error != QKeychain::NoError && result.error != QKeychain::EntryNotFound)
        throw Unavailable(result.errorString.toStdString());
}

#include "keychain_secret_store.moc"
