#include <gtest/gtest.h>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>
#include <QUrl>
#include <QUuid>
#include <algorithm>
#include <csignal>
#include <memory>

#include "common/stand_process.h"
#include "common/test_support.h"
#include "link/service_auth.h"
#include "link/service_terminals.h"
#include "support/storage/keychain_secret_store.h"
#include "tcp_proxy.h"
#include "ui/debug/debug_screen_model.h"

namespace {

struct Planted {
    const char* name;
    QString value;
};

// Values no other text contains by chance; tokens are handed out as "<value>-N".
const QList<Planted> planted{
    {"access token", "PLANTED-ACCESS-7f3a91c4"},
    {"refresh token", "PLANTED-REFRESH-2b8e55d0"},
    {"token password", "PLANTED-TOKENPASS-c3d21e77"},
    {"broker password", "PLANTED-BROKER-9d04e6b2"},
    {"settings PIN", "PLANTED-PIN-51ce08aa"},
    {"settings PIN of a config update", "PLANTED-PINUPD-77aa0e13"},
    {"connect code", "PLANTED-CODE-3e9d0b61"},
    {"debug secret", "PLANTED-DEBUG-e41f9a02"},
    {"log push credentials", "PLANTED-LOGPASS-0c6d3f18"},
    {"crash DSN key", "PLANTED-DSNKEY-a83b7c52"},
    {"figma token", "PLANTED-FIGMA-64d0c1b9"},
    {"debug config secret", "PLANTED-DEBUGCFG-19e7a4f3"},
};

QString value(const char* name) {
    for (const Planted& secret : planted)
        if (QLatin1String(secret.name) == QLatin1String(name)) return secret.value;
    throw std::logic_error(name);
}

// A secret as it may travel: as is, URL-encoded, and base64 (both alphabets) at each of
// the three alignments it can have inside a longer encoded text.
QList<QByteArray> formsOf(const QString& secret) {
    const QByteArray plain = secret.toUtf8();
    QList<QByteArray> forms{plain, QUrl::toPercentEncoding(secret)};
    for (int shift = 0; shift < 3; ++shift) {
        for (const auto alphabet : {QByteArray::Base64Encoding, QByteArray::Base64UrlEncoding}) {
            const QByteArray encoded = (QByteArray(shift, 'x') + plain).toBase64(alphabet);
            // Only the groups made of the secret's bytes alone.
            const qsizetype first = shift == 0 ? 0 : 4;
            const qsizetype whole = (shift + plain.size()) / 3 * 4;
            const QByteArray part = encoded.mid(first, whole - first);
            if (!forms.contains(part)) forms << part;
        }
    }
    return forms;
}

struct Place {
    QString name;
    QByteArray data;
};

// "<secret> found in <place>" for every planted value in any of its forms.
QStringList findings(const QList<Place>& places) {
    QStringList found;
    for (const Planted& secret : planted)
        for (const Place& place : places)
            for (const QByteArray& form : formsOf(secret.value))
                if (place.data.contains(form)) {
                    found << QStringLiteral("%1 found in %2").arg(secret.name, place.name);
                    break;
                }
    return found;
}

// Every file under the folder, by its path inside it.
QList<Place> filesUnder(const QString& folder, const QString& label) {
    QList<Place> places;
    QDirIterator files(folder, QDir::Files | QDir::Hidden | QDir::System,
                       QDirIterator::Subdirectories);
    while (files.hasNext()) {
        QFile file(files.next());
        if (file.open(QIODevice::ReadOnly))
            places << Place{label + QDir(folder).relativeFilePath(file.fileName()), file.readAll()};
    }
    return places;
}

QByteArray json(const QJsonValue& value) {
    return value.isArray() ? QJsonDocument(value.toArray()).toJson()
                           : QJsonDocument(value.toObject()).toJson();
}

// What a sink received, the header that carries the sink's own credential left out (it is
// checked to hold the planted one instead).
QList<Place> sinkEntries(const QJsonArray& entries, const QString& sink,
                         const QString& credentialHeader, QStringList* credentials) {
    QList<Place> places;
    for (qsizetype i = 0; i < entries.size(); ++i) {
        QJsonObject headers = entries[i].toObject().value("headers").toObject();
        for (const QString& name : headers.keys())
            if (name.compare(credentialHeader, Qt::CaseInsensitive) == 0)
                *credentials << headers.take(name).toString();
        const QString place = QStringLiteral("%1 entry %2").arg(sink).arg(i);
        places << Place{place + QStringLiteral(" headers"), json(headers)}
               << Place{place + QStringLiteral(" body"),
                        entries[i].toObject().value("body").toString().toUtf8()};
    }
    return places;
}

class RabbitAccount {
public:
    RabbitAccount(QString user, const QString& password) : _user(std::move(user)) {
        created = ctl({"add_user", _user, password}) &&
                  ctl({"set_permissions", "-p", "/", _user, ".*", ".*", ".*"});
    }
    ~RabbitAccount() { ctl({"delete_user", _user}); }
    bool created = false;

private:
    static bool ctl(const QStringList& arguments) {
        QProcess broker;
        broker.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        broker.start(QStringLiteral(GS_SOURCE_DIR "/scripts/broker"),
                     QStringList{"ctl"} + arguments);
        return broker.waitForFinished(30000) && broker.exitStatus() == QProcess::NormalExit &&
               broker.exitCode() == 0;
    }
    QString _user;
};

// Its appearance in the home folder makes the program export what staff can export.
const QString staffTrigger = QStringLiteral("staff-export");

// The real program in a home of its own, its standard output and error kept.
class Screen {
public:
    Screen(const QTemporaryDir& home, const QString& rcc, const QStringList& arguments) {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("HOME", home.path());
        environment.insert("XDG_CONFIG_HOME", home.filePath("config"));
        environment.insert("XDG_DATA_HOME", home.filePath("data"));
        environment.insert("XDG_CACHE_HOME", home.filePath("cache"));
        environment.insert("GS_PLANTED_PRODUCT_RCC", rcc);
        environment.insert("GS_PLANTED_LOG_PUSH_MS", "1000");
        environment.insert("GS_PLANTED_STAFF_TRIGGER", home.filePath(staffTrigger));
        environment.remove("QT_QPA_PLATFORM");
        _process.setProcessEnvironment(environment);
        _process.start(QStringLiteral(GS_PLANTED_SCREEN), arguments);
    }
    ~Screen() {
        if (_process.state() != QProcess::NotRunning) {
            _process.kill();
            _process.waitForFinished(5000);
        }
    }
    bool running() const { return _process.state() == QProcess::Running; }
    // Ends it with the signal; true when it is gone.
    bool end(int signal) {
        // A program already gone has no id: kill(0) would signal the test's own group.
        const auto pid = static_cast<pid_t>(_process.processId());
        if (pid <= 0) return false;
        ::kill(pid, signal);
        return waitUntil([this] { return _process.state() == QProcess::NotRunning; }, 10000);
    }
    QByteArray output() {
        _out += _process.readAllStandardOutput();
        _err += _process.readAllStandardError();
        return _out + _err;
    }
    QByteArray standardOutput() { return output(), _out; }
    QByteArray standardError() { return output(), _err; }

private:
    QProcess _process;
    QByteArray _out;
    QByteArray _err;
};

// Runs the event loop for a while: the program acts on its own timers meanwhile.
void pause(int ms) {
    waitUntil([] { return false; }, ms);
}

bool xdotool(const QStringList& arguments) {
    return QProcess::execute(QStringLiteral("xdotool"), arguments) == 0;
}

// The program's window, as xdotool names it; empty while there is none.
QString visibleWindow() {
    QProcess search;
    search.start("xdotool", {"search", "--onlyvisible", "--name", "."});
    search.waitForFinished(5000);
    return QString::fromUtf8(search.readAllStandardOutput()).section('\n', 0, 0).trimmed();
}

// A binary resource holding the product file at the path the program reads.
QString productResource(const QTemporaryDir& work, const QJsonObject& config) {
    QFile file(work.filePath("config.json"));
    if (!file.open(QIODevice::WriteOnly)) return {};
    file.write(QJsonDocument(config).toJson());
    file.close();
    QFile qrc(work.filePath("product.qrc"));
    if (!qrc.open(QIODevice::WriteOnly)) return {};
    qrc.write(R"(<RCC><qresource prefix="/product"><file>config.json</file></qresource></RCC>)");
    qrc.close();
    const QString rcc = work.filePath("product.rcc");
    QProcess compiler;
    compiler.setWorkingDirectory(work.path());
    compiler.start(QStringLiteral(GS_RCC), {"-binary", "-o", rcc, qrc.fileName()});
    if (!compiler.waitForFinished(20000) || compiler.exitCode() != 0) return {};
    return rcc;
}

// Plants distinctive secrets into the product file, the stand's answers, the broker account
// and the keyring, drives the real program through pairing by code, live updates, failing
// calls, a lost broker, log shipping, an error report and a crash with the next start, and
// then looks for them in every place data goes. The keyring is the only one allowed.
TEST(SecretLeak, PlantedSecretsStayInTheKeyring) {
    ASSERT_TRUE(brokerListening()) << "no broker on 127.0.0.1:5672 (scripts/broker start)";
    ASSERT_FALSE(qEnvironmentVariableIsEmpty("DISPLAY")) << "needs an X server";

    const QString brokerUser = "gs-planted-" + QUuid::createUuid().toString(QUuid::Id128).left(12);
    RabbitAccount account(brokerUser, value("broker password"));
    ASSERT_TRUE(account.created) << "cannot add a broker user through scripts/broker ctl";
    // The screen reaches the broker through a proxy the test can cut.
    TcpProxy proxy(5672);
    StandProcess stand({"--broker-user", brokerUser, "--broker-password", value("broker password"),
                        "--broker-port", QString::number(proxy.port()), "--token-password",
                        value("token password")});
    stand.post("/_stand/token-prefixes",
               {{"access", value("access token")}, {"refresh", value("refresh token")}});
    stand.post("/_stand/settings-pin", {{"pin", value("settings PIN")}});
    stand.post("/_stand/codes", {{"code", value("connect code")}});

    QJsonObject config = stand.configJson();
    config["tokenPassword"] = value("token password");
    config["logPushCredentials"] = "gs-logs:" + value("log push credentials");
    config["crashReportDsn"] =
        QStringLiteral("http://%1@127.0.0.1:%2/1").arg(value("crash DSN key")).arg(stand.port());
    config["figmaToken"] = value("figma token");
    config["debugConfigSecret"] = "Api-Key " + value("debug config secret");
    // Pings, and with them back-end calls, every few seconds.
    config["subscriptionPeriod"] = 3000;
    QTemporaryDir work;
    const QString rcc = productResource(work, config);
    ASSERT_FALSE(rcc.isEmpty());

    // The keyring starts with the debug secret staff once typed in, and nothing else.
    auto keyring = std::make_shared<KeychainSecretStore>(QStringLiteral("guest-screen"));
    for (const QString& key : {ServiceAuth::keyStorageAuthData, ServiceTerminals::keyStorage})
        syncWait(keyring->remove(key));
    syncWait(keyring->write(DebugScreenModel::keyDebugSecret, value("debug secret")));

    QTemporaryDir home;
    {
        QSettings prefs(home.filePath("config/GuestScreen/guest-screen.ini"), QSettings::IniFormat);
        prefs.setValue("ServiceDebug.keyCachedLogsInFile", true);
    }
    QByteArray firstOutput;
    QString queue;
    {
        // Pairing by code, typed as staff would.
        Screen screen(home, rcc, {});
        ASSERT_TRUE(waitUntil([] { return !visibleWindow().isEmpty(); }, 15000))
            << screen.output().toStdString();
        pause(1500);
        xdotool({"windowfocus", visibleWindow()});
        ASSERT_TRUE(xdotool({"type", "--delay", "40", value("connect code")}));
        ASSERT_TRUE(xdotool({"key", "Return"}));
        ASSERT_TRUE(waitUntil([&] { return !stand.requests("/api/v1/payload/").isEmpty(); }, 10000))
            << screen.output().toStdString();
        pause(1500);  // the confirmation
        ASSERT_TRUE(xdotool({"key", "Return"}));
        ASSERT_TRUE(
            waitUntil([&] { return !stand.get("/_stand/connects").toArray().isEmpty(); }, 10000))
            << screen.output().toStdString();
        const QString terminal =
            stand.get("/_stand/connects").toArray()[0].toObject().value("terminal_id").toString();
        queue = terminal + "-guest-screen-app";
        pause(1500);
        xdotool({"key", "Escape"});  // the status card

        // Live updates: a context and a config with a new PIN.
        pause(1000);
        EXPECT_EQ(stand
                      .post("/_stand/publish-context",
                            {{"queue", queue},
                             {"context", QJsonObject{{"terminalId", "pos-terminal-7"},
                                                     {"greetingText", "planted greeting"}}}})
                      .toObject()
                      .value("ok"),
                  true);
        EXPECT_EQ(stand
                      .post("/_stand/publish-config",
                            {{"queue", queue},
                             {"data", QJsonObject{{"session_timeout_minutes", 15},
                                                  {"settings_pin",
                                                   value("settings PIN of a config update")}}}})
                      .toObject()
                      .value("ok"),
                  true);

        // All at once, while the screen pings every few seconds: the broker connection cut,
        // a 500 on the next ping and expired tokens (401, then a new pair).
        pause(1000);
        stand.post("/_stand/expire-tokens", {});
        stand.addFault({{"path", "/tasks"}, {"status", 500}, {"times", 1}});
        proxy.cutConnections();
        const auto brokerLogins = [&] {
            QFile log(home.filePath("Documents/app_logs.txt"));
            return log.open(QIODevice::ReadOnly) ? log.readAll().count("Подключено к AMQP") : 0;
        };
        EXPECT_TRUE(waitUntil([&] { return brokerLogins() >= 2; }, 30000))
            << "the screen did not log in to the broker again";
        EXPECT_TRUE(screen.running()) << screen.output().toStdString();

        // Support staff export the home's data, the logs, single lines, each request's
        // payload and copy lines to the clipboard, after all of the above was logged.
        {
            QFile trigger(home.filePath(staffTrigger));
            ASSERT_TRUE(trigger.open(QIODevice::WriteOnly));
        }
        const auto staffReport = [&] {
            QFile done(home.filePath(staffTrigger + ".done"));
            return done.open(QIODevice::ReadOnly) ? done.readAll() : QByteArray();
        };
        EXPECT_TRUE(waitUntil([&] { return staffReport().contains("requests exported"); }, 60000))
            << "the staff exports did not finish: " << staffReport().toStdString()
            << screen.output().right(4000).toStdString();

        // A crash, captured into the data folder.
        ASSERT_TRUE(screen.end(SIGSEGV));
        firstOutput = screen.output();
    }
    QList<Place> places = filesUnder(home.path(), "the home folder after the crash: ");
    const auto dump = std::find_if(places.cbegin(), places.cend(), [](const Place& place) {
        return place.name.endsWith("crash.dump");
    });
    EXPECT_NE(dump, places.cend()) << "no crash dump written";

    QByteArray secondOutput;
    {
        // The next start: paired by the launch payload, restored from the keyring, its first
        // connect refused, reporting the crash.
        stand.addFault({{"path", "/connect"}, {"status", 500}, {"times", 1}});
        const QByteArray payload = R"({"connection":{"terminal_id":"pos-terminal-7",)"
                                   R"("component_name":"iiko-front-plugin"},"terminal_info":)"
                                   R"({"terminal":{"id":"term-7","name":"T"},"terminal_group":)"
                                   R"({"id":"g","name":"G"},"restaurant":{"name":"R",)"
                                   R"("company_name":"C","address":"A"}}})";
        Screen screen(home, rcc, {QString::fromUtf8(payload)});
        const auto nativeCrashReported = [&] {
            return json(stand.get("/_stand/envelopes")).contains("NativeCrash");
        };
        EXPECT_TRUE(waitUntil(nativeCrashReported, 20000)) << screen.output().toStdString();
        pause(1500);  // a log push more
        EXPECT_TRUE(screen.end(SIGTERM));
        secondOutput = screen.output();
    }

    // Every place data went.
    places << filesUnder(home.path(), "the home folder: ")
           << Place{"the first run's standard output and error", firstOutput}
           << Place{"the next run's standard output and error", secondOutput};
    QStringList logCredentials;
    QStringList crashCredentials;
    places << sinkEntries(stand.get("/_stand/logs").toArray(), "the log sink", "authorization",
                          &logCredentials)
           << sinkEntries(stand.get("/_stand/envelopes").toArray(), "the crash sink",
                          "x-sentry-auth", &crashCredentials);
    const QStringList found = findings(places);
    EXPECT_TRUE(found.isEmpty()) << found.join('\n').toStdString();

    // The roads were driven: the planted values were in use where they belong.
    EXPECT_FALSE(logCredentials.isEmpty()) << "no logs shipped";
    for (const QString& header : logCredentials)
        EXPECT_EQ(header.toUtf8(),
                  "Basic " + ("gs-logs:" + value("log push credentials")).toUtf8().toBase64());
    EXPECT_FALSE(crashCredentials.isEmpty()) << "no error reports";
    for (const QString& header : crashCredentials)
        EXPECT_TRUE(header.contains("sentry_key=" + value("crash DSN key")))
            << header.toStdString();
    const QByteArray journal = json(stand.requests());
    EXPECT_TRUE(journal.contains("Bearer " + value("access token").toUtf8()));
    // After the 401 the program got a new pair and went on with it.
    EXPECT_TRUE(journal.contains("Bearer " + value("access token").toUtf8() + "-2"));
    // The search finds what it looks for: the values are where they were sent.
    const QStringList sent = findings({{"the requests to the stand", journal}});
    for (const char* name : {"access token", "token password", "connect code"})
        EXPECT_TRUE(
            sent.contains(QStringLiteral("%1 found in the requests to the stand").arg(name)))
            << sent.join('\n').toStdString();
    EXPECT_EQ(findings({{"the log push header", logCredentials.join('\n').toUtf8()}}),
              QStringList{"log push credentials found in the log push header"});
    EXPECT_TRUE(json(stand.get("/_stand/envelopes")).contains("HttpError"));
    // The exports ran and hold what staff look for.
    const auto exported = [&](const QString& name, const QByteArray& content) {
        return std::any_of(places.cbegin(), places.cend(), [&](const Place& place) {
            return place.name.contains("Documents/" + name) && place.data.contains(content);
        });
    };
    EXPECT_TRUE(exported("debug-home.txt", "pos-terminal-7"));
    EXPECT_TRUE(exported("logs-", "planted greeting"));
    EXPECT_TRUE(exported("log-line-", ""));
    EXPECT_TRUE(exported("debug-request-1.txt", "Headers"));
    EXPECT_TRUE(exported("debug-request-", "Authorization: ***")) << "no request was exported";
    const auto clipboard = std::find_if(places.cbegin(), places.cend(), [](const Place& place) {
        return place.name.endsWith(staffTrigger + ".clipboard");
    });
    ASSERT_NE(clipboard, places.cend());
    EXPECT_TRUE(clipboard->data.contains("planted greeting")) << "nothing was copied";
    const auto logFile = std::find_if(places.cbegin(), places.cend(), [](const Place& place) {
        return place.name.endsWith("app_logs.txt");
    });
    ASSERT_NE(logFile, places.cend()) << "no log file";
    EXPECT_TRUE(logFile->data.contains("planted greeting")) << "the live context did not arrive";
    const QString stored =
        syncWait(keyring->read(ServiceAuth::keyStorageAuthData)).value_or(QString());
    EXPECT_TRUE(stored.contains(value("access token"))) << "the token pair is not in the keyring";
    EXPECT_TRUE(syncWait(keyring->read(ServiceTerminals::keyStorage))
                    .value_or(QString())
                    .contains(value("broker password")));

    for (const QString& key : {ServiceAuth::keyStorageAuthData, ServiceTerminals::keyStorage,
                               DebugScreenModel::keyDebugSecret})
        syncWait(keyring->remove(key));
}

}  // namespace
