#include "test_support.h"

#include <QCoroTask>

#include "di/registry.h"
#include "logging/logger.h"

std::shared_ptr<CapturingOutput> resetRegistryWithCapturingLogger() {
    di.reset();
    auto capture = std::make_shared<CapturingOutput>();
    QCoro::waitFor(registerLogger(false, std::nullopt, {capture}));
    return capture;
}

QCoro::Task<std::optional<QString>> MemorySecretStore::read(QString key) {
    if (!available) throw Unavailable("no secret service");
    if (!values.contains(key)) co_return std::nullopt;
    co_return values.value(key);
}

QCoro::Task<void> MemorySecretStore::write(QString key, QString value) {
    if (!available) throw Unavailable("no secret service");
    values.insert(key, value);
    co_return;
}

QCoro::Task<void> MemorySecretStore::remove(QString key) {
    if (!available) throw Unavailable("no secret service");
    values.remove(key);
    co_return;
}
