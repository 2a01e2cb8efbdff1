#include <gtest/gtest.h>
#include <signal.h>
#include <QCoreApplication>
#include <QCoroTask>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <QUuid>

#include "common/test_support.h"
#include "support/di/registry.h"
#include "support/storage/keychain_secret_store.h"
#include "support/storage/keyring_wire.h"
#include "support/storage/tools_storage.h"

namespace {

// Needs a Secret Service on the session bus (scripts/test starts gnome-keyring).
TEST(KeychainIntegration, SecretRoundTripsThroughTheKeyringAndNeverReachesTheFile) {
    auto capture = resetRegistryWithCapturingLogger();
    QTemporaryDir folder;
    const QString ini = folder.filePath("prefs.ini");
    // A random service name keeps this run's entries apart from those of other runs.
    const QString service =
        "guest-screen-test-" + QUuid::createUuid().toString(QUuid::WithoutBraces);
    const QString secret = "broker-pass-" + QUuid::createUuid().toString(QUuid::WithoutBraces);
    const QString key = "ServiceTerminals.keyStorage";
    auto store = std::make_shared<KeychainSecretStore>(service);
    // Each call builds a new storage over the same file and store, so the second cannot answer
    // from the first one's memory.
    const auto openStorage = [&] {
        auto storage = std::make_unique<ToolsStorage>(
            store, [&] { return std::make_unique<QSettings>(ini, QSettings::IniFormat); });
        syncWait(storage->init());
        return storage;
    };

    {
        auto storage = openStorage();
        storage->putString(key, R"({"rabbit_mq_config":{"password":")" + secret + R"("}})");
        storage->putString("ServiceTerminals.keyTerminalId", "plain-id");
        // Flushed inside the scope, so the writes are finished before the storage is destroyed.
        syncWait(storage->flush());
    }
    ASSERT_EQ(capture->lines.filter("protected store").size(), 0)
        << capture->lines.join('\n').toStdString();
    // Read past ToolsStorage, to show that the secret really is in the keyring.
    EXPECT_EQ(syncWait(store->read(key)).value_or(QString()).contains(secret), true);

    auto reopened = openStorage();
    EXPECT_TRUE(reopened->getString(key).contains(secret));
    EXPECT_EQ(reopened->getString("ServiceTerminals.keyTerminalId"), "plain-id");

    // Nowhere in the preferences folder, nowhere in the log.
    QDirIterator files(folder.path(), QDir::Files, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        QFile file(files.next());
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_FALSE(file.readAll().contains(secret.toUtf8())) << file.fileName().toStdString();
    }
    EXPECT_FALSE(capture->lines.join('\n').contains(secret));

    // Removal has to reach the keyring too, which also clears this run's entry.
    reopened->remove(key);
    syncWait(reopened->flush());
    EXPECT_EQ(syncWait(store->read(key)), std::nullopt);
    di.reset();
}

// The screen's loop is busy for a while at start (its views load, its first frame is drawn):
// the keyring must answer meanwhile, so that the stored pairing is known the moment the loop
// is free, not after as many more turns as the Secret Service needs round trips.
TEST(KeychainIntegration, TheKeyringAnswersWhileTheCallersLoopIsBusy) {
    const QString service =
        "guest-screen-test-" + QUuid::createUuid().toString(QUuid::WithoutBraces);
    KeychainSecretStore store(service);
    syncWait(store.write("ServiceAuth.keyStorageAuthData", "a stored pair"));

    for (int round = 0; round < 3; ++round) {
        std::optional<QString> answer;
        bool answered = false;
        auto reading = [](KeychainSecretStore& from, std::optional<QString>& into,
                          bool& done) -> QCoro::Task<void> {
            into = co_await from.read("ServiceAuth.keyStorageAuthData");
            done = true;
        }(store, answer, answered);
        // Busy as when loading views: no event is handled.
        QThread::msleep(400);
        // One turn hands over what arrived meanwhile.
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        EXPECT_TRUE(answered) << "round " << round;
        syncWait(std::move(reading));
        EXPECT_EQ(answer.value_or(QString()), "a stored pair");
    }
    syncWait(store.remove("ServiceAuth.keyStorageAuthData"));
}

#ifdef Q_OS_LINUX
// The keyring's libraries are loaded by its helper alone: in the screen they would stay
// mapped, several MiB, long after the pairing was read.
TEST(KeychainIntegration, TheCallersProcessLoadsNoKeyringLibrary) {
    const QString service =
        "guest-screen-test-" + QUuid::createUuid().toString(QUuid::WithoutBraces);
    KeychainSecretStore store(service);
    syncWait(store.write("ServiceAuth.keyStorageAuthData", "a stored pair"));
    EXPECT_EQ(syncWait(store.read("ServiceAuth.keyStorageAuthData")), "a stored pair");
    syncWait(store.remove("ServiceAuth.keyStorageAuthData"));

    QFile maps("/proc/self/maps");
    ASSERT_TRUE(maps.open(QIODevice::ReadOnly));
    const QByteArray mapped = maps.readAll();
    for (const char* library : {"libqt6keychain", "libsecret-1", "libgio-2.0"})
        EXPECT_FALSE(mapped.contains(library)) << library;
}

// Gone and reaped: no process left behind, not even a zombie.
bool processGone(qint64 pid) {
    return waitUntil([pid] { return !QFile::exists(QStringLiteral("/proc/%1").arg(pid)); }, 2000);
}

// The program starts the helper before its application object; the first requests go to
// that one, which leaves once they are answered.
TEST(KeychainIntegration, AHelperStartedAheadServesTheFirstRequestsAndLeaves) {
    const QString service =
        "guest-screen-test-" + QUuid::createUuid().toString(QUuid::WithoutBraces);
    const qint64 pid = KeychainSecretStore::launchAhead();
    ASSERT_GT(pid, 0);
    KeychainSecretStore store(service);
    syncWait(store.write("ServiceAuth.keyStorageAuthData", "a pair read early"));
    EXPECT_EQ(syncWait(store.read("ServiceAuth.keyStorageAuthData")), "a pair read early");
    syncWait(store.remove("ServiceAuth.keyStorageAuthData"));
    // Had the store started a helper of its own, this one would still wait for requests.
    EXPECT_TRUE(processGone(pid));
}

// One that died before it was asked fails what it was asked; the next request starts another.
TEST(KeychainIntegration, AHelperStartedAheadThatDiedIsReplaced) {
    const QString service =
        "guest-screen-test-" + QUuid::createUuid().toString(QUuid::WithoutBraces);
    const qint64 pid = KeychainSecretStore::launchAhead();
    ASSERT_GT(pid, 0);
    ::kill(pid_t(pid), SIGKILL);
    KeychainSecretStore store(service);
    EXPECT_THROW(syncWait(store.read("ServiceAuth.keyStorageAuthData")), SecretStore::Unavailable);
    EXPECT_TRUE(processGone(pid));
    EXPECT_EQ(syncWait(store.read("ServiceAuth.keyStorageAuthData")), std::nullopt);
}
#endif

// The helper answers in the order asked, keeps going after a refusal and leaves once its
// input is closed; a stream that is not ours ends it without touching the keyring.
TEST(KeychainIntegration, TheHelperAnswersInOrderAndLeavesWhenItsInputCloses) {
    using namespace KeyringWire;
    const QString service =
        "guest-screen-test-" + QUuid::createUuid().toString(QUuid::WithoutBraces);
    const QString secret = "pass-" + QUuid::createUuid().toString(QUuid::WithoutBraces);
    const auto exchange = [](const QByteArray& input) {
        QProcess helper;
        helper.start(GS_KEYRING_HELPER, {});
        EXPECT_TRUE(helper.waitForStarted(5000));
        helper.write(input);
        helper.closeWriteChannel();
        EXPECT_TRUE(helper.waitForFinished(15000));
        EXPECT_EQ(helper.exitStatus(), QProcess::NormalExit);
        QByteArray output = helper.readAllStandardOutput();
        std::vector<Reply> replies;
        while (std::optional<Reply> reply = takeReply(output)) replies.push_back(*reply);
        EXPECT_TRUE(output.isEmpty());
        return replies;
    };

    const std::vector<Reply> replies =
        exchange(encode(Request{Operation::Read, service, "k", {}}) +
                 encode(Request{Operation::Write, service, "k", secret}) +
                 encode(Request{Operation::Read, service, "k", {}}) +
                 encode(Request{Operation::Remove, service, "k", {}}) +
                 encode(Request{Operation::Read, service, "k", {}}));
    const std::vector<std::pair<Status, QString>> expected = {
        {Status::Missing, {}}, {Status::Done, {}},    {Status::Done, secret},
        {Status::Done, {}},    {Status::Missing, {}},
    };
    ASSERT_EQ(replies.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(replies[i].status, expected[i].first) << i;
        EXPECT_EQ(replies[i].text, expected[i].second) << i;
    }

    // Garbage after a whole request: the request is answered, the rest is not read.
    QByteArray garbled = encode(Request{Operation::Write, service, "k", secret});
    garbled +=
        QByteArray("\xff\xff\xff\xff", 4) + encode(Request{Operation::Read, service, "k", {}});
    const std::vector<Reply> cut = exchange(garbled);
    ASSERT_EQ(cut.size(), 1u);
    EXPECT_EQ(cut[0].status, Status::Done);
    EXPECT_EQ(exchange(encode(Request{Operation::Remove, service, "k", {}})).size(), 1u);
}

}  // namespace
