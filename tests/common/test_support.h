#pragma once

#include <QHash>
#include <QStringList>
#include <memory>
#include <optional>

#include "logging/log_outputs.h"
#include "storage/secret_store.h"

// Collects the lines every logged event printed.
class CapturingOutput : public LogOutput {
public:
    void output(const OutputEvent& event) override { lines << event.lines; }
    QStringList lines;
};

// Resets the registry and installs a logger whose only extra output is returned.
std::shared_ptr<CapturingOutput> resetRegistryWithCapturingLogger();

// The protected store in memory; `available` false makes every call fail as with no
// Secret Service.
class MemorySecretStore : public SecretStore {
public:
    QCoro::Task<std::optional<QString>> read(QString key) override;
    QCoro::Task<void> write(QString key, QString value) override;
    QCoro::Task<void> remove(QString key) override;

    QHash<QString, QString> values;
    bool available = true;
};
