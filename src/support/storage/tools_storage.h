#pragma once

#include <qcoro/qcorotask.h>
#include <QHash>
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

    // Opens the store once; reads the secrets and moves any left unprotected.
    QCoro::Task<void> init();

    std::optional<QString> getStringNullable(const QString& key);
    QString getString(const QString& key);
    void putString(const QString& key, const QString& value);
    bool getBool(const QString& key, bool withLogs = true);
    void putBool(const QString& key, bool value);
    void remove(const QString& key);

    // Completes when every protected write so far has been attempted, and the
    // preferences file is synced.
    QCoro::Task<void> flush();

private:
    QSettings& settings();
    QCoro::Task<void> restoreSecret(QString key);
    void queueSecret(const QString& key, std::optional<QString> value);
    QCoro::Task<void> drainSecretWrites();
    void logValue(const char* label, const QString& key, const QString& value) const;
    void reportStoreFailure(const QString& action, const std::exception& error);

    std::shared_ptr<SecretStore> _secretStore;
    SettingsFactory _openSettings;
    std::unique_ptr<QSettings> _settings;
    QHash<QString, QString> _secrets;
    QHash<QString, std::optional<QString>> _pendingSecretWrites;
    std::shared_ptr<AsyncEvent> _drained;  // set while protected writes are pending
    bool _storeFailureLogged = false;
};
