#include "support/storage/keyring_helper_launch.h"

// Not supported: QProcess starts the helper with the first request.

QString KeyringHelperLaunch::programFolder() {
    return {};
}

std::optional<KeyringHelperLaunch::Launched> KeyringHelperLaunch::launch(const QString&) {
    return std::nullopt;
}

void KeyringHelperLaunch::endInput(qintptr) {}

std::optional<int> KeyringHelperLaunch::reap(qint64, bool) {
    return std::nullopt;
}
