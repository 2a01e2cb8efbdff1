#pragma once

#include <qcoro/qcorotask.h>
#include <QString>
#include <optional>
#include <stdexcept>

// The protected store for secret values (the platform's per-user keyring).
class SecretStore {
public:
    // The store is missing or refused the operation.
    struct Unavailable : std::runtime_error {
        using std::runtime_error::runtime_error;
    };

    virtual ~SecretStore() = default;
    // None when nothing is stored under the key; throws Unavailable.
    virtual QCoro::Task<std::optional<QString>> read(QString key) = 0;
    virtual QCoro::Task<void> write(QString key, QString value) = 0;
    virtual QCoro::Task<void> remove(QString key) = 0;
};
