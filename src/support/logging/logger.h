#pragma once

#include <qcoro/qcorotask.h>
#include <QString>
#include <memory>
#include <optional>
#include <vector>

#include "support/logging/log_event.h"
#include "support/logging/log_outputs.h"

// One filter (accepts all), one printer, the ring, the file (when on), then the
// additional outputs (log shipping). Rebuilt only by registerLogger.
class Logger {
public:
    Logger(std::vector<std::shared_ptr<LogOutput>> outputs,
           std::vector<std::shared_ptr<LogOutput>> additionalOutputs);

    void log(LogLevel level, const QString& message, std::optional<QString> error = std::nullopt);
    // Replayed lines stay local: the additional outputs have already had them.
    void logLocally(LogLevel level, const QString& message);

    const std::vector<std::shared_ptr<LogOutput>>& additionalOutputs() const {
        return _additionalOutputs;
    }

private:
    void dispatch(LogEvent event, bool includeAdditional);

    SupportPrinter _printer;
    std::vector<std::shared_ptr<LogOutput>> _outputs;
    std::vector<std::shared_ptr<LogOutput>> _additionalOutputs;
};

// Messages without a caller part, tagged for the storage and the request log.
struct TaggedLogger {
    static void info(const QString& tag, const QString& text);
    static void error(const QString& tag, const QString& text);
};

QCoro::Task<void> registerLogger(
    bool isFileOutput, std::optional<FileLimits> fileLimits = std::nullopt,
    std::vector<std::shared_ptr<LogOutput>> additionalListLogOutput = {});

// Switches file logging, keeping the additional outputs and replaying the ring.
QCoro::Task<void> updateLogger(bool isFileOutput);
