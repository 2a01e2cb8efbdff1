#pragma once

#include <qcoro/qcorotask.h>
#include <QHash>
#include <QSet>
#include <QSettings>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

#include "support/async/async_primitives.h"
#include "support/storage/secret_store.h"

// The program's persistent texts and booleans. Keys holding credentials live in the
// protected store, mirrored in memory so reads stay synchronous.
class ToolsStorage {
public:
    using SettingsFactory = std::function<std::unique_ptr<QSettings>()>;

    static bool isSecretKey(const QString& key);

    explicit ToolsStorage(std::shared_ptr<SecretStore> secretStore,
                          SettingsFactory openSettings = {});

    // Opens the preferences once and starts reading the secrets (moving any left
    // unprotected) without waiting for them: a keyring is a D-Bus round trip or
    // more, and the first frame must not wait on it.
    void open();
    // Completes once every secret has been read or its read has failed.
    QCoro::Task<void> secretsLoaded();
    // open() and secretsLoaded() in one.
    QCoro::Task<void> init();

    std::optional<QString> getStringNullable(const QString& key);
    QString getString(const QString& key);
    void putString(const QString& key, const QString& value);
    bool getBool(const QString& key, bool withLogs = true);
    void putBool(const QString& key, bool value);
    void remove(const QString& key);
    // Removes a secret whose stored value could not be decoded, logging the first of a run.
    void discardUnreadableSecret(const QString& key, const QString& failure);

    // Completes when every protected write so far has been attempted, and the
    // preferences file is synced.
    QCoro::Task<void> flush();

private:
    QSettings& settings();
    QCoro::Task<void> loadSecrets(std::shared_ptr<AsyncEvent> loaded);
    QCoro::Task<void> restoreSecret(QString key);
    void queueSecret(const QString& key, std::optional<QString> value);
    QCoro::Task<void> drainSecretWrites();
    void logValue(const char* label, const QString& key, const QString& value) const;
    void reportStoreFailure(const QString& action, const std::exception& error);
    void reportSettingsFailure();

    std::shared_ptr<SecretStore> _secretStore;
    SettingsFactory _openSettings;
    std::unique_ptr<QSettings> _settings;
    QHash<QString, QString> _secrets;
    std::shared_ptr<AsyncEvent> _secretsLoaded;
    QSet<QString> _changedWhileLoading;  // newer than what the store will answer
    QHash<QString, std::optional<QString>> _pendingSecretWrites;
    std::shared_ptr<AsyncEvent> _drained;  // set while protected writes are pending
    bool _storeFailureLogged = false;
    bool _unreadableSecretLogged = false;
    // Keyring answers may come after this store is gone: the detached readers and writers
    // check it before touching anything.
    LifetimeWatch _lifetime;
};
