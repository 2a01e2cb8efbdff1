#include "support/storage/tools_storage.h"

#include <QEvent>
#include <QFile>
#include <QTimer>
#include <array>
#include <chrono>
#include <vector>

#include "support/async/unhandled.h"
#include "support/logging/logger.h"
#include "support/secret_mask.h"

namespace {

const auto tag = QStringLiteral("ToolsStorage");

// Holds back QSettings' own write at the next turn of the loop for a moment: writes that
// follow each other (a start makes several) reach the disk as one, and no frame of the start
// waits for the disk, which every write syncs twice (the file and its lock). Whatever is still
// held back is written when the settings close; flush() writes at once.
class SettingsWriteDelay : public QObject {
public:
    static constexpr std::chrono::milliseconds delay{500};

    explicit SettingsWriteDelay(QSettings* settings) : QObject(settings), _settings(settings) {
        _timer.setSingleShot(true);
        _timer.setInterval(delay);
        connect(&_timer, &QTimer::timeout, this, [this] { _settings->sync(); });
        settings->installEventFilter(this);
    }

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched != _settings || event->type() != QEvent::UpdateRequest) return false;
        // Started by the first write only: a stream of writes cannot hold them back forever.
        if (!_timer.isActive()) _timer.start();
        return true;
    }

private:
    QSettings* _settings;
    QTimer _timer;
};

// Texts under these exact, case-sensitive keys go to the protected store and are masked in the
// log.
constexpr std::array secretKeys{
    "ServiceAuth.keyStorageAuthData",
    "ServiceTerminals.keyStorage",
    "ServiceTavlenAdapter.keyDebugSecret",
};

std::unique_ptr<QSettings> openDefaultSettings() {
    return std::make_unique<QSettings>(QSettings::IniFormat, QSettings::UserScope,
                                       QStringLiteral("GuestScreen"),
                                       QStringLiteral("guest-screen"));
}

QString boolText(bool value) {
    return value ? QStringLiteral("true") : QStringLiteral("false");
}

// QSettings ends every row with a newline; a file that does not was cut short while written.
bool endsMidRow(const QString& path) {
    QFile file(path);
    // A missing, unreadable or empty file does not count as damaged, so a first run reports
    // nothing.
    if (!file.open(QIODevice::ReadOnly) || file.size() == 0 || !file.seek(file.size() - 1))
        return false;
    return file.read(1) != "\n";
}

}  // namespace

bool ToolsStorage::isSecretKey(const QString& key) {
    for (const char* secret : secretKeys)
        if (key == QLatin1String(secret)) return true;
    return false;
}

ToolsStorage::ToolsStorage(std::shared_ptr<SecretStore> secretStore, SettingsFactory openSettings)
    : _secretStore(std::move(secretStore)),
      _openSettings(openSettings ? std::move(openSettings) : openDefaultSettings) {}

void ToolsStorage::open() {
    if (_settings) return;
    _settings = _openSettings();
    new SettingsWriteDelay(_settings.get());
    reportSettingsFailure();
    _secretsLoaded = std::make_shared<AsyncEvent>();
    runDetached(loadSecrets(_secretsLoaded));
}

QCoro::Task<void> ToolsStorage::secretsLoaded() {
    if (!_secretsLoaded) throw std::logic_error("ToolsStorage used before open");
    // The local copy keeps the event alive through the wait, even if this object is destroyed.
    const auto loaded = _secretsLoaded;
    co_await loaded->wait();
}

QCoro::Task<void> ToolsStorage::init() {
    open();
    co_await secretsLoaded();
}

QCoro::Task<void> ToolsStorage::loadSecrets(std::shared_ptr<AsyncEvent> loaded) {
    const std::weak_ptr<int> alive = _lifetime.watch();
    // All at once: a keyring that does not answer costs one time limit, not one per key.
    std::vector<QCoro::Task<void>> reads;
    // A QCoro task starts running when it is created, so the reads are under way before the first
    // one is awaited below.
    for (const char* key : secretKeys) reads.push_back(restoreSecret(QString::fromLatin1(key)));
    for (auto& read : reads) co_await std::move(read);
    // Gone meanwhile: whoever waits for the secrets is gone with it.
    if (alive.expired()) co_return;
    // Cleared only after the reads are done, because restoreSecret consults it to drop outdated
    // answers.
    _changedWhileLoading.clear();
    loaded->set();
}

// Settles one key: a value in the protected store wins, otherwise a plain copy in the settings is
// taken into memory and moved over. With neither, the key stays absent.
QCoro::Task<void> ToolsStorage::restoreSecret(QString key) {
    const std::weak_ptr<int> alive = _lifetime.watch();
    // Holds the store itself, since this object may be gone while the call is still running.
    const std::shared_ptr<SecretStore> store = _secretStore;
    std::optional<QString> stored;
    try {
        stored = co_await store->read(key);
    } catch (const std::exception& error) {
        if (alive.expired()) co_return;
        reportStoreFailure(QStringLiteral("read"), error);
        if (_changedWhileLoading.contains(key)) co_return;
        // An earlier installation may have left the value unprotected; still use it.
        if (_settings->contains(key)) _secrets.insert(key, _settings->value(key).toString());
        // The plain copy stays in the settings, so a later run can try the move again.
        co_return;
    }
    if (alive.expired()) co_return;
    // A value put or removed meanwhile is newer than the stored one; its write is queued.
    if (_changedWhileLoading.contains(key)) co_return;
    if (stored) {
        _secrets.insert(key, *stored);
        if (_settings->contains(key)) _settings->remove(key);  // a stale plain copy
        co_return;
    }
    if (!_settings->contains(key)) co_return;
    const QString plain = _settings->value(key).toString();
    // Put in memory before the write, so it can be read meanwhile and stays usable if the write
    // fails.
    _secrets.insert(key, plain);
    try {
        co_await store->write(key, plain);
        if (alive.expired()) co_return;
        // Removed only once the protected write has succeeded; until then this is the only lasting
        // copy.
        _settings->remove(key);
        _settings->sync();
        TaggedLogger::info(
            tag, QStringLiteral("moved[") + key + QStringLiteral("] to the protected store"));
    } catch (const std::exception& error) {
        if (!alive.expired()) reportStoreFailure(QStringLiteral("write"), error);
    }
}

QSettings& ToolsStorage::settings() {
    if (!_settings) throw std::logic_error("ToolsStorage used before init");
    return *_settings;
}

void ToolsStorage::logValue(const char* label, const QString& key, const QString& value) const {
    // A missing secret is logged as null instead of the mask, so the log still tells absent from
    // present.
    const QString shown = isSecretKey(key) && value != QLatin1String("null")
                              ? QString::fromLatin1(SecretMask::mask)
                              : value;
    TaggedLogger::info(tag, QLatin1String(label) + QLatin1Char('[') + key + QStringLiteral("][") +
                                shown + QLatin1Char(']'));
}

std::optional<QString> ToolsStorage::getStringNullable(const QString& key) {
    std::optional<QString> value;
    if (isSecretKey(key)) {
        // Called only for its check: it throws before open, when the event tested next would be
        // null.
        settings();
        if (!_secretsLoaded->isSet())
            TaggedLogger::error(tag, QStringLiteral("getString[") + key +
                                         QStringLiteral("] before the protected store answered"));
        if (auto it = _secrets.constFind(key); it != _secrets.constEnd()) value = *it;
    } else {
        // An invalid variant means the key is absent, which differs from a stored empty text.
        const QVariant stored = settings().value(key);
        if (stored.isValid()) value = stored.toString();
    }
    logValue("getString", key, value.value_or(QStringLiteral("null")));
    return value;
}

// Absent and empty look the same here; use getStringNullable to tell them apart.
QString ToolsStorage::getString(const QString& key) {
    return getStringNullable(key).value_or(QString());
}

void ToolsStorage::putString(const QString& key, const QString& value) {
    logValue("putString", key, value);
    if (isSecretKey(key)) {
        settings();
        _secrets.insert(key, value);
        queueSecret(key, value);
    } else {
        settings().setValue(key, value);
    }
}

bool ToolsStorage::getBool(const QString& key, bool withLogs) {
    // A value put in this run is still a boolean, while one loaded from the file is the text
    // "true" or "false". A missing key or another text, such as "1", reads as false.
    const QVariant stored = settings().value(key);
    // INI files give booleans back as texts.
    const bool value =
        stored.isValid() &&
        (stored.typeId() == QMetaType::Bool
             ? stored.toBool()
             : stored.toString().compare(QLatin1String("true"), Qt::CaseInsensitive) == 0);
    if (withLogs) logValue("getString", key, boolText(value));
    return value;
}

void ToolsStorage::putBool(const QString& key, bool value) {
    logValue("putString", key, boolText(value));
    settings().setValue(key, value);
}

void ToolsStorage::remove(const QString& key) {
    // Done for secret keys too: it drops a plain copy and throws if the storage is not open.
    settings().remove(key);
    if (isSecretKey(key)) {
        _secrets.remove(key);
        queueSecret(key, std::nullopt);
    }
    TaggedLogger::info(tag, QStringLiteral("remove[") + key + QLatin1Char(']'));
}

// Callers must have gone through settings() first, as the event and the settings are used
// unchecked. An empty value asks for removal from the store.
void ToolsStorage::queueSecret(const QString& key, std::optional<QString> value) {
    if (!_secretsLoaded->isSet()) _changedWhileLoading.insert(key);
    // A plain copy from an earlier installation must not outlive a change.
    if (_settings->contains(key)) _settings->remove(key);
    // Replaces a value still waiting: if "b" and then "c" are put while "a" is being written, only
    // "c" is written next.
    _pendingSecretWrites.insert(key, std::move(value));
    if (!_drained) {
        // Set before the coroutine starts, because that one may run to its end at once and clears
        // this field there.
        _drained = std::make_shared<AsyncEvent>();
        runDetached(drainSecretWrites());
    }
}

QCoro::Task<void> ToolsStorage::drainSecretWrites() {
    // One write at a time and only the latest value per key, so the store ends
    // up holding what memory holds.
    const std::weak_ptr<int> alive = _lifetime.watch();
    const std::shared_ptr<SecretStore> store = _secretStore;
    while (!_pendingSecretWrites.isEmpty()) {
        const QString key = _pendingSecretWrites.begin().key();
        // Taken out before the write, so a change to the same key during the write is queued
        // afresh and gets its own round.
        const std::optional<QString> value = _pendingSecretWrites.take(key);
        try {
            if (value)
                co_await store->write(key, *value);
            else
                co_await store->remove(key);
        } catch (const std::exception& error) {
            if (alive.expired()) co_return;
            // A failed change is not queued again; the loop goes on with the next key.
            reportStoreFailure(value ? QStringLiteral("write") : QStringLiteral("remove"), error);
        }
        if (alive.expired()) co_return;
    }
    // Cleared before the event is set, so a change queued from then on starts a new drain.
    std::exchange(_drained, {})->set();
}

QCoro::Task<void> ToolsStorage::flush() {
    // The copy keeps the event alive after the drain lets go of it. Changes queued during the wait
    // are covered too, as the same drain takes them.
    if (const auto drained = _drained) co_await drained->wait();
    if (_settings) _settings->sync();
}

void ToolsStorage::reportSettingsFailure() {
    const QString path = _settings->fileName();
    // The last byte is checked as well as the status, since a row cut inside its value, like
    // "name=val", can still parse.
    if (!_settings->isWritable())
        TaggedLogger::error(tag, QStringLiteral("settings file ") + path +
                                     QStringLiteral(" cannot be written, changes kept for this "
                                                    "run only"));
    else if (_settings->status() == QSettings::FormatError || endsMidRow(path))
        TaggedLogger::error(tag, QStringLiteral("settings file ") + path +
                                     QStringLiteral(" is damaged, read what could be read"));
}

void ToolsStorage::discardUnreadableSecret(const QString& key, const QString& failure) {
    // A keyring that answers garbage does so for every secret: said once, the rest only show
    // as removed.
    if (!_unreadableSecretLogged)
        TaggedLogger::error(tag, QStringLiteral("protected store gave an unreadable value of ") +
                                     key + QStringLiteral(", removed: ") + failure);
    _unreadableSecretLogged = true;
    // Goes through the normal removal, so the entry is dropped from memory and queued for deletion
    // in the protected store.
    remove(key);
}

void ToolsStorage::reportStoreFailure(const QString& action, const std::exception& error) {
    // Logged once per run: without a protected store every secret write fails alike.
    if (_storeFailureLogged) return;
    // One flag serves reads, writes and removals, so a failed read at start also silences later
    // write failures.
    _storeFailureLogged = true;
    TaggedLogger::error(tag, QStringLiteral("protected store ") + action +
                                 QStringLiteral(" failed, secrets kept in memory only: ") +
                                 QString::fromUtf8(error.what()));
}
