#pragma once

#include "support/storage/secret_store.h"

// Secret Service on Linux, Credential Manager on Windows, through QtKeychain in the keyring
// helper (app/keyring). The plain-text fallback of QtKeychain is never used.
class KeychainSecretStore : public SecretStore {
public:
    explicit KeychainSecretStore(QString service);

    // Starts the keyring helper now, for the reads the start-up is about to make: before the
    // application object where the platform allows, else on the store's own thread.
    static void startAhead();
    // The part of it that needs no application object: the helper's process id, or 0 where
    // the platform cannot start it so (or one started so is still waiting).
    static qint64 launchAhead();

    QCoro::Task<std::optional<QString>> read(QString key) override;
    QCoro::Task<void> write(QString key, QString value) override;
    QCoro::Task<void> remove(QString key) override;

private:
    QString _service;
};
