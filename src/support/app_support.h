#pragma once

#include <qcoro/qcorotask.h>
#include <QColor>
#include <chrono>
#include <memory>
#include <vector>

#include "support/logging/log_outputs.h"

// The support library's process-wide values and set-up.
class AppSupport {
public:
    static inline QColor color_flushbar_message{0x3C, 0xB6, 0x70};
    static inline QColor color_flushbar_error{0xE7, 0x4C, 0x3C};

    // Opens the preferences; the secrets arrive beside the first frame.
    static void init();
    // Writes what the storage still holds (pending keyring writes, the preferences
    // file) at exit, waiting at most `bound`. False when the bound ran out.
    static QCoro::Task<bool> flushStorage(std::chrono::milliseconds bound);
};

QCoro::Task<void> setupSupportDI(std::vector<std::shared_ptr<LogOutput>> additionalListLogOutput);
