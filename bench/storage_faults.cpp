#include "storage_faults.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QProcess>
#include <QRandomGenerator>
#include <array>
#include <memory>

#include "link/service_auth.h"
#include "link/service_terminals.h"
#include "support/async/unhandled.h"
#include "support/storage/keychain_secret_store.h"

namespace {

constexpr int stayUpMs = 5000;

void writeFile(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate)) file.write(bytes);
}

QByteArray readFile(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Cut inside a row, as a write torn midway leaves it.
void truncateSettings(SoakScreen& screen) {
    const QByteArray settings = readFile(screen.settingsPath());
    qsizetype cut = settings.size() / 2;
    while (cut > 1 && settings[cut - 1] == '\n') --cut;
    writeFile(screen.settingsPath(), settings.left(cut));
}

void garbleSettings(SoakScreen& screen) {
    QByteArray noise(4096, '\0');
    for (char& byte : noise) byte = char(QRandomGenerator::global()->bounded(256));
    writeFile(screen.settingsPath(), noise);
}

// A folder in its place: as root, file modes alone do not stop a write.
void blockSettings(SoakScreen& screen) {
    QFile::remove(screen.settingsPath());
    QDir().mkpath(screen.settingsPath());
}

void dropKeyring(SoakScreen& screen) {
    screen.overrideEnvironment(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"),
                               QStringLiteral("unix:path=/nonexistent/gs-soak-bus"));
}

void garbleKeyring(SoakScreen&) {
    auto keyring = std::make_shared<KeychainSecretStore>(QStringLiteral("guest-screen"));
    for (const QString& key : {ServiceAuth::keyStorageAuthData, ServiceTerminals::keyStorage}) {
        auto written = std::make_shared<bool>(false);
        runDetached([](std::shared_ptr<KeychainSecretStore> store, QString key,
                       std::shared_ptr<bool> written) -> QCoro::Task<void> {
            const QString garbage = QStringLiteral("{\"cut\":\u0001 not json");
            co_await store->write(key, garbage);
            *written = true;
        }(keyring, key, written));
        for (int i = 0; i < 250 && !*written; ++i) wait(20);
    }
}

void lockKeyring(SoakScreen&) {
    QProcess::execute(QStringLiteral("dbus-send"),
                      {"--session", "--print-reply", "--dest=org.freedesktop.secrets",
                       "/org/freedesktop/secrets", "org.freedesktop.Secret.Service.Lock",
                       "array:objpath:/org/freedesktop/secrets/collection/login"});
}

struct Case {
    const char* name;
    void (*damage)(SoakScreen&);
    const char* logged;  // what the line about it holds
};

// The locked keyring comes last: nothing unlocks it again without a person.
constexpr std::array<Case, 6> cases{{
    {"settings file truncated", truncateSettings, "settings file"},
    {"settings file not an INI file", garbleSettings, "settings file"},
    {"settings file not writable", blockSettings, "settings file"},
    {"keyring absent", dropKeyring, "protected store"},
    {"keyring answering garbage", garbleKeyring, "protected store"},
    {"keyring locked", lockKeyring, "protected store"},
}};

}  // namespace

StorageFaultCases::StorageFaultCases(SoakScreen& screen, LinkProbe& probe, int linkLimitMs)
    : _screen(screen), _probe(probe), _linkLimitMs(linkLimitMs) {}

int StorageFaultCases::count() {
    return int(cases.size());
}

StorageFaultCases::Outcome StorageFaultCases::run(int index) {
    const Case& fault = cases[size_t(index)];
    Outcome outcome{QString::fromLatin1(fault.name), false, {}, {}};
    _screen.stop();
    const QByteArray settings = readFile(_screen.settingsPath());
    fault.damage(_screen);
    // Linked is seen from the stand: a ping came over the broker and was answered, which needs
    // no log file (a damaged settings file may have switched it off).
    _probe.clearJournal();
    _screen.start(true);
    outcome.linked = _probe.pingAnswered(_linkLimitMs);
    wait(stayUpMs);
    if (!_screen.running()) outcome.crash = _screen.exitText();
    const QString log = QString::fromUtf8(readFile(_screen.logPath()));
    if (!log.isEmpty())
        outcome.faultLines = log.split(QLatin1Char('\n')).filter(QLatin1String(fault.logged));
    // Repaired for the next case: the settings as they were, the keyring rewritten by the
    // pairing of this start.
    _screen.stop();
    _screen.clearOverrides();
    QDir(_screen.settingsPath()).removeRecursively();
    writeFile(_screen.settingsPath(), settings);
    QFile::remove(_screen.logPath());
    return outcome;
}
