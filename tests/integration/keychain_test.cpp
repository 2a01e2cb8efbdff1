#include <gtest/gtest.h>
#include <QCoreApplication>
#include <QCoroTask>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>
#include <QUuid>

#include "common/test_support.h"
#include "support/di/registry.h"
#include "support/storage/keychain_secret_store.h"
#include "support/storage/tools_storage.h"

namespace {

// Needs a Secret Service on the session bus (scripts/test starts gnome-keyring).
TEST(KeychainIntegration, SecretRoundTripsThroughTheKeyringAndNeverReachesTheFile) {
    auto capture = resetRegistryWithCapturingLogger();
    QTemporaryDir folder;
    const QString ini = folder.filePath("prefs.ini");
    const QString service =
        "guest-screen-test-" + QUuid::createUuid().toString(QUuid::WithoutBraces);
    const QString secret = "broker-pass-" + QUuid::createUuid().toString(QUuid::WithoutBraces);
    const QString key = "ServiceTerminals.keyStorage";
    auto store = std::make_shared<KeychainSecretStore>(service);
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
        syncWait(storage->flush());
    }
    ASSERT_EQ(capture->lines.filter("protected store").size(), 0)
        << capture->lines.join('\n').toStdString();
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

}  // namespace
