/*
 * Carries out the reads, writes and removals of a secret store as QtKeychain jobs awaited as
 * coroutines. Each operation builds a job for the service name, sets its key and hands it to one
 * shared runner, which starts it, waits for a bounded time and returns a plain result. The
 * operations then turn that result into a value, an absence or an Unavailable exception.
 */
#include "support/storage/keychain_secret_store.h"

#include <qt6keychain/keychain.h>
#include <QCoroSignal>
#include <QPointer>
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

// Jobs delete themselves once finished, so a timed-out job may outlive this call safely.
QCoro::Task<JobResult> run(QKeychain::Job* job) {
    // Shared with the handler, so a job that finishes after the time limit still has somewhere
    // valid to write.
    auto result = std::make_shared<std::optional<JobResult>>();
    // Connected before the wait below, so the result is filled in by the time the coroutine
    // resumes.
    QObject::connect(job, &QKeychain::Job::finished, job, [result](QKeychain::Job* finished) {
        JobResult outcome{finished->error(), finished->errorString(), {}};
        if (auto* read = qobject_cast<QKeychain::ReadPasswordJob*>(finished))
            outcome.text = read->textData();
        *result = outcome;
    });
    job->setAutoDelete(true);
    job->setInsecureFallback(false);
    QPointer<QKeychain::Job> guard(job);
    job->start();  // may finish at once when no backend exists
    // Waiting for a signal that was already emitted would only run into the time limit.
    if (!*result && guard) co_await qCoro(job, &QKeychain::Job::finished, jobTimeout);
    if (!*result) throw SecretStore::Unavailable("protected store did not answer in time");
    co_return **result;
}

}  // namespace

KeychainSecretStore::KeychainSecretStore(QString service) : _service(std::move(service)) {}

QCoro::Task<std::optional<QString>> KeychainSecretStore::read(QString key) {
    auto* job = new QKeychain::ReadPasswordJob(_service);
    job->setKey(key);
    const JobResult result = co_await run(job);
    if (result.error == QKeychain::EntryNotFound) co_return std::nullopt;
    if (result.error != QKeychain::NoError) throw Unavailable(result.errorString.toStdString());
    co_return result.text;
}

QCoro::Task<void> KeychainSecretStore::write(QString key, QString value) {
    auto* job = new QKeychain::WritePasswordJob(_service);
    job->setKey(key);
    job->setTextData(value);
    const JobResult result = co_await run(job);
    if (result.error != QKeychain::NoError) throw Unavailable(result.errorString.toStdString());
}

QCoro::Task<void> KeychainSecretStore::remove(QString key) {
    auto* job = new QKeychain::DeletePasswordJob(_service);
    job->setKey(key);
    const JobResult result = co_await run(job);
    // Removing a key that was never stored counts as success.
    if (result.error != QKeychain::NoError && result.error != QKeychain::EntryNotFound)
        throw Unavailable(result.errorString.toStdString());
}
