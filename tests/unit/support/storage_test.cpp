/*
 * Exercises ToolsStorage, which keeps plain preferences in an INI file and secret keys in a
 * protected store, here MemorySecretStore. Plain writes are gathered and reach the file a moment
 * later; secret writes run as tasks, and flush waits for both. init waits until the secrets are
 * read, while open returns at once and secretsLoaded tells when the answers are in. The fixture
 * holds the folder and the secrets, so a second storage opened on them stands for a restart.
 * SlowKeyring delays or withholds answers to try how reads, changes, closing and exit can overlap.
 */
#include <gtest/gtest.h>
#include <QCoroTask>
#include <QDir>
#include <QFile>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>
#include <functional>

#include <QCoroTimer>
#include <QElapsedTimer>

#include "common/test_support.h"
#include "link/service_auth.h"
#include "link/service_terminals.h"
#include "support/app_support.h"
#include "support/async/unhandled.h"
#include "support/di/registry.h"
#include "support/storage/stored_json.h"
#include "support/storage/tools_storage.h"

namespace {

// Two of the keys whose values go to the protected store and not to the INI file.
const QString authKey = QStringLiteral("ServiceAuth.keyStorageAuthData");
const QString connectKey = QStringLiteral("ServiceTerminals.keyStorage");

class StorageTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(folder.isValid());
        capture = resetRegistryWithCapturingLogger();
        secrets = std::make_shared<MemorySecretStore>();
    }
    void TearDown() override { di.reset(); }

    QString iniPath() const { return folder.filePath("prefs.ini"); }
    // Each call makes a new store over the same file and the same secrets, with init already
    // finished when it is returned.
    std::unique_ptr<ToolsStorage> open() {
        auto storage = std::make_unique<ToolsStorage>(secrets, [this] {
            return std::make_unique<QSettings>(iniPath(), QSettings::IniFormat);
        });
        syncWait(storage->init());
        return storage;
    }
    // Reads the raw bytes past QSettings, so it shows what is on disk and not what is still held
    // back. A file that cannot be opened counts as empty.
    QByteArray iniContent() const {
        QFile file(iniPath());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    // Keeps what follows the first " [I] " of each line. A line of another level gives an empty
    // text and so still takes a place in the list.
    QStringList messages() const {
        QStringList result;
        for (const QString& line : capture->lines)
            result << line.section(QStringLiteral(" [I] "), 1);
        return result;
    }

    QTemporaryDir folder;
    std::shared_ptr<CapturingOutput> capture;
    std::shared_ptr<MemorySecretStore> secrets;
};

TEST_F(StorageTest, OperationsAndTheirLogLines) {
    auto storage = open();
    // Drops whatever opening logged, as the whole list is compared below.
    capture->lines.clear();
    EXPECT_EQ(storage->getString("ServiceDevice.keyDeviceName"), "");
    EXPECT_EQ(storage->getStringNullable("ServiceDevice.keyDeviceName"), std::nullopt);
    EXPECT_FALSE(storage->getBool("ToolsFigma.figmaEnabledKey"));
    storage->putBool("ToolsFigma.figmaEnabledKey", true);
    EXPECT_TRUE(storage->getBool("ToolsFigma.figmaEnabledKey"));
    // The false keeps this read out of the log: the list below has one [true] read for the two
    // calls.
    EXPECT_TRUE(storage->getBool("ToolsFigma.figmaEnabledKey", false));
    storage->putString("ToolsFigma.figmaUrlKey", "https://example/frame");
    EXPECT_EQ(storage->getString("ToolsFigma.figmaUrlKey"), "https://example/frame");
    storage->remove("ToolsFigma.figmaUrlKey");
    EXPECT_EQ(storage->getStringNullable("ToolsFigma.figmaUrlKey"), std::nullopt);

    // Booleans are logged under the same names as strings. An absent string is logged as null even
    // where getString returned an empty text, while an absent boolean is logged as false.
    EXPECT_EQ(messages(),
              QStringList({
                  "ToolsStorage getString[ServiceDevice.keyDeviceName][null]",
                  "ToolsStorage getString[ServiceDevice.keyDeviceName][null]",
                  "ToolsStorage getString[ToolsFigma.figmaEnabledKey][false]",
                  "ToolsStorage putString[ToolsFigma.figmaEnabledKey][true]",
                  "ToolsStorage getString[ToolsFigma.figmaEnabledKey][true]",
                  "ToolsStorage putString[ToolsFigma.figmaUrlKey][https://example/frame]",
                  "ToolsStorage getString[ToolsFigma.figmaUrlKey][https://example/frame]",
                  "ToolsStorage remove[ToolsFigma.figmaUrlKey]",
                  "ToolsStorage getString[ToolsFigma.figmaUrlKey][null]",
              }));
}

TEST_F(StorageTest, ValuesSurviveReopening) {
    {
        auto storage = open();
        storage->putString("ServiceTerminals.keyTerminalId", "6f1c-uuid");
        storage->putBool("ServiceDebug.keySlowRequests", true);
        storage->putString(authKey, R"({"access_token":"A"})");
        // Finishes both kinds of write before the first store goes away and the second one reads
        // them.
        syncWait(storage->flush());
    }
    auto storage = open();
    EXPECT_EQ(storage->getString("ServiceTerminals.keyTerminalId"), "6f1c-uuid");
    EXPECT_TRUE(storage->getBool("ServiceDebug.keySlowRequests"));
    EXPECT_EQ(storage->getString(authKey), R"({"access_token":"A"})");
}

// Writes that follow each other reach the file together, a moment after the first; whatever
// is still held back is written when the storage closes.
TEST_F(StorageTest, WritesReachTheFileTogetherAMomentAfterTheFirst) {
    {
        auto storage = open();
        storage->putBool("ServiceTavlenDebug.keyDebugEnabled", true);
        QTest::qWait(50);
        storage->putBool("ServiceTavlenDebug.keyDebugEnabled", false);
        storage->putString("ServiceTerminals.keyTerminalId", "6f1c-uuid");
        // The two waits add up to 100 ms, still short of the delay that the first write started.
        QTest::qWait(50);
        EXPECT_FALSE(iniContent().contains("keyDebugEnabled")) << "written at once";
        // qWaitFor runs the event loop, which the delayed write needs in order to happen.
        EXPECT_TRUE(QTest::qWaitFor([&] { return iniContent().contains("6f1c-uuid"); }, 2000));
        // The true put first was replaced while it was held back, so the file has the last value.
        EXPECT_TRUE(iniContent().contains("keyDebugEnabled=false"));

        // Closed before the moment has passed: written all the same.
        storage->putString("ServiceTerminals.keyTerminalId", "7a2d-uuid");
    }
    // No event loop ran after the last putString, so it was the closing that wrote the value.
    EXPECT_TRUE(iniContent().contains("7a2d-uuid"));
}

TEST_F(StorageTest, SecretsGoToTheProtectedStoreAndAreMaskedInLogs) {
    auto storage = open();
    const QString secret = R"({"access_token":"tok-123","refresh_token":"ref-456"})";
    storage->putString(authKey, secret);
    EXPECT_EQ(storage->getString(authKey), secret);
    syncWait(storage->flush());

    EXPECT_EQ(secrets->values.value(authKey), secret);
    // Looks for a piece of the token itself, which would be found however the INI file quotes the
    // text around it.
    EXPECT_FALSE(iniContent().contains("tok-123"));
    EXPECT_FALSE(capture->lines.join('\n').contains("tok-123"));
    EXPECT_TRUE(messages().contains("ToolsStorage putString[ServiceAuth.keyStorageAuthData][***]"));

    storage->remove(authKey);
    syncWait(storage->flush());
    EXPECT_FALSE(secrets->values.contains(authKey));
    // This line comes from the getString above: reads are masked like writes.
    EXPECT_TRUE(messages().contains("ToolsStorage getString[ServiceAuth.keyStorageAuthData][***]"));
}

TEST_F(StorageTest, UnprotectedSecretFromAnEarlierInstallationIsReadAndMoved) {
    {
        QSettings old(iniPath(), QSettings::IniFormat);
        // The secret lies readable in the INI file. The end of the scope closes QSettings, which
        // puts it on disk before the store opens.
        old.setValue(connectKey, R"({"password":"broker-pw"})");
    }
    auto storage = open();
    syncWait(storage->flush());
    // After the move the value is in the protected store and out of the INI file, and a reader
    // notices no difference.
    EXPECT_EQ(storage->getString(connectKey), R"({"password":"broker-pw"})");
    EXPECT_EQ(secrets->values.value(connectKey), R"({"password":"broker-pw"})");
    EXPECT_FALSE(iniContent().contains("broker-pw"));
}

TEST_F(StorageTest, WithoutAProtectedStoreSecretsStayInMemoryOnly) {
    secrets->available = false;
    auto storage = open();
    // Both values contain the word secret, so the one search of the file below covers the two.
    storage->putString(authKey, "secret-value");
    storage->putString(connectKey, "other-secret");
    syncWait(storage->flush());
    EXPECT_EQ(storage->getString(authKey), "secret-value");
    EXPECT_FALSE(iniContent().contains("secret"));
    // Two secrets are written to a store that is not there, yet one error line is expected.
    EXPECT_EQ(capture->lines.filter(" [E] ToolsStorage protected store").size(), 1);
}

TEST_F(StorageTest, LatestSecretWinsWhenWritesQueueUp) {
    auto storage = open();
    // The remove in the middle must not take effect after the last write, or the key would end up
    // absent instead of "three".
    storage->putString(authKey, "one");
    storage->putString(authKey, "two");
    storage->remove(authKey);
    storage->putString(authKey, "three");
    syncWait(storage->flush());
    EXPECT_EQ(secrets->values.value(authKey), "three");
}

TEST_F(StorageTest, UseBeforeInitIsAProgrammingError) {
    ToolsStorage storage(
        secrets, [this] { return std::make_unique<QSettings>(iniPath(), QSettings::IniFormat); });
    // Before init nothing is loaded, and an empty answer would look like a value that was never
    // stored, so the call throws.
    EXPECT_THROW(storage.getString("ServiceDevice.keyDeviceName"), std::logic_error);
}

TEST_F(StorageTest, StoredJsonThatCannotBeDecodedIsRemovedAndTreatedAsAbsent) {
    auto storage = open();
    // Throws for a wrong type. readStoredJson treats that like broken JSON: no value returned, the
    // key removed, one error logged.
    const auto decodeName = [](const QJsonObject& object) {
        if (!object.value("name").isString()) throw std::runtime_error("name must be a text");
        return object.value("name").toString();
    };
    // The three failing rows stop at different stages: text that is not JSON, JSON that is not an
    // object, and an object the decoder rejects.
    const std::vector<std::pair<QString, std::optional<QString>>> cases = {
        {R"({"name":"till 2"})", QStringLiteral("till 2")},
        {"{not json", std::nullopt},
        {"[1,2]", std::nullopt},
        {R"({"name":5})", std::nullopt},
    };
    for (const auto& [stored, expected] : cases) {
        storage->putString("ServicePayloads.keyPayload", stored);
        // Cleared after the write, so that the error count covers the read alone.
        capture->lines.clear();
        EXPECT_EQ(readStoredJson(*storage, "ServicePayloads.keyPayload", decodeName), expected)
            << stored.toStdString();
        if (!expected) {
            EXPECT_EQ(storage->getStringNullable("ServicePayloads.keyPayload"), std::nullopt);
            EXPECT_EQ(capture->lines.filter(" [E] ").size(), 1)
                << capture->lines.join('\n').toStdString();
        }
    }
    writeStoredJson(*storage, "ServicePayloads.keyPayload", QJsonObject{{"name", "x"}});
    EXPECT_EQ(storage->getString("ServicePayloads.keyPayload"), R"({"name":"x"})");
    // Writing no value removes the key, so a later read finds it absent rather than empty.
    writeStoredJson(*storage, "ServicePayloads.keyPayload", std::nullopt);
    EXPECT_EQ(storage->getStringNullable("ServicePayloads.keyPayload"), std::nullopt);
}

// Each damage of the storage is logged once, by a line that names it, and the start goes on.
TEST_F(StorageTest, EachStorageFaultIsLoggedOnce) {
    const auto decodeAny = [](const QJsonObject& object) { return object; };
    // ASSERT_TRUE needs a function that returns nothing; a failure in here ends the lambda but not
    // the test.
    const auto writeIni = [this](const QByteArray& bytes) {
        QFile file(iniPath());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
    };
    // logged is a piece of the one expected error line, or null when the case must log no error.
    struct Case {
        const char* name;
        std::function<void()> damage;
        const char* logged;
    };
    // For the not writable case a folder is made at the path of the INI file, which no access
    // right can turn into a file.
    const std::vector<Case> cases{
        {"intact", [&] { writeIni("[General]\nServiceDevice.keyDeviceName=till\n"); }, nullptr},
        {"cut inside a row",
         [&] { writeIni("[General]\nServiceDevice.keyDeviceName=till\nServiceDebug.keySl"); },
         "settings file"},
        {"not an INI file", [&] { writeIni(QByteArray("\x01\xfe[[\n\x00\x00garbage", 15)); },
         "settings file"},
        {"not writable", [&] { QDir().mkpath(iniPath()); }, "settings file"},
        {"keyring absent", [&] { secrets->available = false; }, "protected store"},
        {"keyring answering garbage",
         [&] {
             // Both stored records are damaged, which still has to give one line.
             secrets->values = {{authKey, "{\"cut\":\u0001"}, {connectKey, "[1"}};
         },
         "protected store"},
    };
    for (const Case& fault : cases) {
        SCOPED_TRACE(fault.name);
        // The case before may have left a file or, after the not writable one, a folder. One of
        // these two calls clears it, and the other finds nothing to do.
        QFile::remove(iniPath());
        QDir(iniPath()).removeRecursively();
        // Replaced before the damage is done, because the keyring cases alter the very store that
        // open will pass on.
        secrets = std::make_shared<MemorySecretStore>();
        fault.damage();
        capture->lines.clear();
        auto storage = open();
        // What the services do at a start: read their records and store new ones.
        EXPECT_EQ(readStoredJson(*storage, authKey, decodeAny), std::nullopt);
        EXPECT_EQ(readStoredJson(*storage, connectKey, decodeAny), std::nullopt);
        storage->putString(authKey, R"({"access_token":"A"})");
        storage->putString(connectKey, R"({"password":"B"})");
        storage->putString("ServiceDevice.keyDeviceName", "till 3");
        syncWait(storage->flush());
        // Whatever was damaged, a value stored in this run can be read back.
        EXPECT_EQ(storage->getString(authKey), R"({"access_token":"A"})");

        const QStringList errors = capture->lines.filter(QStringLiteral(" [E] "));
        EXPECT_EQ(errors.size(), fault.logged ? 1 : 0) << errors.join('\n').toStdString();
        if (fault.logged && !errors.isEmpty()) {
            EXPECT_TRUE(errors.first().contains(QLatin1String(fault.logged)))
                << errors.first().toStdString();
        }
    }
}

}  // namespace

namespace {

using namespace std::chrono_literals;

// A keyring that answers every call after a fixed delay, or never.
class SlowSecretStore : public MemorySecretStore {
public:
    // A delay of nullopt means that calls wait until never is set.
    explicit SlowSecretStore(std::optional<std::chrono::milliseconds> delay) : delay(delay) {}
    QCoro::Task<std::optional<QString>> read(QString key) override {
        co_await answerLater();
        co_return co_await MemorySecretStore::read(key);
    }
    // key and value are taken by copy, so they outlive the wait even if the caller's strings are
    // gone. The wait comes first, so nothing is stored until the answer is due.
    QCoro::Task<void> write(QString key, QString value) override {
        co_await answerLater();
        co_await MemorySecretStore::write(key, value);
    }
    QCoro::Task<void> answerLater() {
        if (delay)
            co_await QCoro::sleepFor(*delay);
        else
            co_await never.wait();
    }
    std::optional<std::chrono::milliseconds> delay;
    AsyncEvent never;
};

// Gives the tests below a suite name of their own over the same fixture.
class SlowKeyring : public StorageTest {};

// Reads made together take about 400 ms; the bound of 900 lies between that and the 1200 ms of
// three in turn.
TEST_F(SlowKeyring, SecretsAreReadAtOnceSoASlowKeyringCostsOneDelay) {
    auto slow = std::make_shared<SlowSecretStore>(400ms);
    ToolsStorage storage(
        slow, [this] { return std::make_unique<QSettings>(iniPath(), QSettings::IniFormat); });
    QElapsedTimer took;
    took.start();
    syncWait(storage.init());
    // Three keys one after another would take 1.2 s.
    EXPECT_LT(took.elapsed(), 900);
}

TEST_F(SlowKeyring, OpeningDoesNotWaitAndWhatChangesMeanwhileWins) {
    auto slow = std::make_shared<SlowSecretStore>(300ms);
    slow->values = {{authKey, "stored pair"},
                    {connectKey, "stored answer"},
                    {"ServiceTavlenAdapter.keyDebugSecret", "stored secret"}};
    ToolsStorage storage(
        slow, [this] { return std::make_unique<QSettings>(iniPath(), QSettings::IniFormat); });
    QElapsedTimer took;
    took.start();
    // open is a plain call that starts the reads. The 300 ms are spent later, in secretsLoaded.
    storage.open();
    EXPECT_LT(took.elapsed(), 100);
    // Changed while the keyring is still answering: newer than what it will answer.
    storage.putString(authKey, "new pair");
    // A removal counts as a change too: the stored answer, arriving later, must not bring the key
    // back.
    storage.remove(connectKey);
    syncWait(storage.secretsLoaded());
    // Shows that the keyring was really waited for; 250 leaves some slack under the 300 ms delay.
    EXPECT_GE(took.elapsed(), 250);
    EXPECT_EQ(storage.getString(authKey), "new pair");
    EXPECT_EQ(storage.getStringNullable(connectKey), std::nullopt);
    // This key was left alone, so it takes the keyring's value.
    EXPECT_EQ(storage.getString("ServiceTavlenAdapter.keyDebugSecret"), "stored secret");
    syncWait(storage.flush());
    EXPECT_EQ(slow->values.value(authKey), "new pair");
    EXPECT_FALSE(slow->values.contains(connectKey));
}

// Services are dropped between test cases while the keyring may still be answering; the
// late answers must touch nothing of the dropped store (the sanitizer run sees it).
TEST_F(SlowKeyring, AnswersForADroppedStoreAreLeftAlone) {
    // With no delay given, the reads and the write stay suspended until never is set, which
    // happens after the storage is destroyed.
    auto slow = std::make_shared<SlowSecretStore>(std::nullopt);
    slow->values.insert(authKey, "stored pair");
    {
        ToolsStorage storage(
            slow, [this] { return std::make_unique<QSettings>(iniPath(), QSettings::IniFormat); });
        storage.open();
        storage.putString(connectKey, "new answer");
    }
    slow->never.set();
    // Runs the event loop so that the resumed calls can finish. The test still holds slow, so the
    // write has somewhere to land.
    QTest::qWait(50);
    EXPECT_EQ(slow->values.value(connectKey), "new answer");  // the write itself still lands
}

TEST_F(SlowKeyring, TheStoredSettingsPinIsKnownOnlyOnceTheKeyringAnswered) {
    registerViewServices();
    auto slow = std::make_shared<SlowSecretStore>(std::nullopt);
    slow->values.insert(connectKey, QString::fromUtf8(fixture("connect_answer/paired.json")));
    auto storage = std::make_shared<ToolsStorage>(
        slow, [this] { return std::make_unique<QSettings>(iniPath(), QSettings::IniFormat); });
    // Registered before the services are made, so that they can find this store in the registry.
    di.registerSingleton<ToolsStorage>(storage);
    storage->open();
    ServiceTerminals terminals;
    bool restored = false;
    // The references are passed as parameters, not captured: the lambda is a temporary that is
    // gone while its coroutine is suspended, and captures would go with it.
    runDetached([](ServiceTerminals& terminals, bool& restored) -> QCoro::Task<void> {
        co_await terminals.restore();
        restored = true;
    }(terminals, restored));
    // Gives restore 200 ms in which it could finish too early; with the keyring silent it must
    // still be waiting.
    EXPECT_FALSE(waitUntil([&] { return restored; }, 200));
    EXPECT_FALSE(terminals.connectData());
    EXPECT_FALSE(terminals.terminalId().isEmpty());  // a plain preference, known at once
    // A token pair got meanwhile is newer than what the keyring will answer.
    ServiceAuth auth;
    // Started before setAuthData, so a restore is under way when the newer pair arrives and must
    // not overwrite it.
    runDetached(auth.restore());
    AuthData fresh;
    fresh.access_token = "fresh access";
    fresh.refresh_token = "fresh refresh";
    auth.setAuthData(fresh);
    slow->never.set();
    ASSERT_TRUE(waitUntil([&] { return restored; }));
    EXPECT_EQ(terminals.getSettingsPin(), "4821");  // the connect answer's, not the default
    EXPECT_EQ(auth.accessToken(), "fresh access");
    EXPECT_FALSE(terminals.terminalId().isEmpty());
}

TEST_F(SlowKeyring, PendingWritesAreFlushedAtExitWithinTheBound) {
    auto slow = std::make_shared<SlowSecretStore>(200ms);
    di.registerSingleton<ToolsStorage>(std::make_shared<ToolsStorage>(
        slow, [this] { return std::make_unique<QSettings>(iniPath(), QSettings::IniFormat); }));
    auto storage = di.get<ToolsStorage>();
    syncWait(storage->init());
    storage->putString(authKey, "pair");
    storage->putString(connectKey, "answer");
    storage->putString("ServicePayloads.keyStorage", "payload");
    // The 2 s are a limit, not the time taken: with 200 ms a call the writes finish well inside
    // it, and the result is true.
    EXPECT_TRUE(syncWait(AppSupport::flushStorage(2s)));
    EXPECT_EQ(slow->values.value(authKey), "pair");
    EXPECT_EQ(slow->values.value(connectKey), "answer");
    EXPECT_TRUE(iniContent().contains("payload"));  // the preferences file is synced too
}

TEST_F(SlowKeyring, AKeyringThatNeverAnswersDoesNotHoldTheExit) {
    auto silent = std::make_shared<SlowSecretStore>(std::nullopt);
    di.registerSingleton<ToolsStorage>(std::make_shared<ToolsStorage>(
        silent, [this] { return std::make_unique<QSettings>(iniPath(), QSettings::IniFormat); }));
    auto storage = di.get<ToolsStorage>();
    // Opening does not wait on reads that never end in this fake; the real store bounds them.
    runDetached(storage->init());
    storage->putString(authKey, "pair");
    QElapsedTimer took;
    took.start();
    // The limit runs out while the write is still waiting, so the result is false, and the 1000 ms
    // below show that the call really gave up.
    EXPECT_FALSE(syncWait(AppSupport::flushStorage(300ms)));
    EXPECT_LT(took.elapsed(), 1000);
    // The keyring answers at last, so nothing is left waiting when the test ends.
    silent->never.set();
    // With the answers released, a second flush can get to the end and returns true.
    EXPECT_TRUE(syncWait(AppSupport::flushStorage(2s)));
}

}  // namespace
