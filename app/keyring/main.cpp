// The keyring helper: the guest screen's keyring requests, made through QtKeychain in a
// process of their own. Requests come on standard input, answers go to standard output in
// the same order; it leaves once its input is closed and the last answer is written.

#include <qt6keychain/keychain.h>
#include <QCoreApplication>
#include <QFile>
#include <cstdio>
#include <deque>
#include <thread>

#include "standard_streams.h"
#include "support/storage/keyring_wire.h"

using KeyringWire::Operation;
using KeyringWire::Reply;
using KeyringWire::Request;
using KeyringWire::Status;

namespace {

QKeychain::Job* makeJob(const Request& request) {
    switch (request.operation) {
        case Operation::Read: {
            auto* job = new QKeychain::ReadPasswordJob(request.service);
            job->setKey(request.key);
            return job;
        }
        case Operation::Write: {
            auto* job = new QKeychain::WritePasswordJob(request.service);
            job->setKey(request.key);
            job->setTextData(request.value);
            return job;
        }
        case Operation::Remove:
            break;
    }
    auto* job = new QKeychain::DeletePasswordJob(request.service);
    job->setKey(request.key);
    return job;
}

Reply replyOf(QKeychain::Job* done) {
    if (done->error() == QKeychain::EntryNotFound) return {Status::Missing, {}};
    if (done->error() != QKeychain::NoError) return {Status::Failed, done->errorString()};
    if (auto* read = qobject_cast<QKeychain::ReadPasswordJob*>(done))
        return {Status::Done, read->textData()};
    return {Status::Done, {}};
}

// Runs the requests one at a time, in the order they came.
class RequestRunner : public QObject {
public:
    RequestRunner() {
        _out.open(1, QIODevice::WriteOnly | QIODevice::Unbuffered, QFileDevice::DontCloseHandle);
    }

    void add(Request request) {
        _queue.push_back(std::move(request));
        if (!_busy) startNext();
    }

    // The keyring's libraries load and its session opens with the first job: that is done
    // now, while the screen is still starting, not once its first request has come. The
    // probe is a read of an entry nobody stores; its answer goes nowhere.
    void warmUp() {
        _busy = true;
        auto* probe = new QKeychain::ReadPasswordJob(QStringLiteral("guest-screen-keyring"));
        probe->setKey(QStringLiteral("warm-up"));
        connect(probe, &QKeychain::Job::finished, this, [this] { startNext(); });
        start(probe);
    }

    void endInput() {
        _inputEnded = true;
        if (!_busy) QCoreApplication::quit();
    }

private:
    void startNext() {
        if (_queue.empty()) {
            _busy = false;
            if (_inputEnded) QCoreApplication::quit();
            return;
        }
        _busy = true;
        QKeychain::Job* job = makeJob(_queue.front());
        _queue.pop_front();
        connect(job, &QKeychain::Job::finished, this, [this](QKeychain::Job* done) {
            // The screen gone, the answer has nowhere to go; the next requests still run.
            _out.write(KeyringWire::encode(replyOf(done)));
            startNext();
        });
        start(job);
    }

    static void start(QKeychain::Job* job) {
        job->setAutoDelete(true);
        job->setInsecureFallback(false);
        job->start();
    }

    QFile _out;
    std::deque<Request> _queue;
    bool _busy = false;
    bool _inputEnded = false;
};

// Blocking reads of whole frames, handed to the loop as requests; a broken frame ends the input.
void readRequests(RequestRunner* runner) {
    QByteArray buffer;
    try {
        for (;;) {
            const qsizetype missing = KeyringWire::bytesMissing(buffer);
            if (missing > 0) {
                const qsizetype had = buffer.size();
                buffer.resize(had + missing);
                if (std::fread(buffer.data() + had, 1, size_t(missing), stdin) != size_t(missing))
                    break;
                continue;
            }
            const std::optional<Request> request = KeyringWire::takeRequest(buffer);
            QMetaObject::invokeMethod(runner, [runner, request] { runner->add(*request); });
        }
    } catch (const KeyringWire::Malformed&) {
    }
    QMetaObject::invokeMethod(runner, [runner] { runner->endInput(); });
}

}  // namespace

int main(int argc, char* argv[]) {
    prepareStandardStreams();
    QCoreApplication app(argc, argv);
    RequestRunner runner;
    runner.warmUp();
    std::thread(readRequests, &runner).detach();
    return app.exec();
}
