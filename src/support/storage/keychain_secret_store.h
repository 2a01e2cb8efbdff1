#pragma once

#include "support/storage/secret_store.h"

// Secret Service on Linux, Credential Manager on Windows, through QtKeychain in the keyring
// helper (app/keyring). The plain-text fallback of QtKeychain is never used.
class KeychainSecretStore : public SecretStore {
public:
    explicit KeychainSecretStore(QString service);

    QCoro::Task<std::optional<QString>> read(QString key) override;
    QCoro::Task<void> write(QString key, QString value) override;
    QCoro::Task<void> remove(QString key) override;

private:
    QString _service;
};
