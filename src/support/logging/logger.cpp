/*
 * Fans log events out to the outputs and sets up the Logger in the registry. log() and
 * logLocally() stamp the time and meet in dispatch(), which prints the event once and passes the
 * same result to the outputs; only log() reaches the additional ones. registerLogger() builds the
 * outputs, and updateLogger() rebuilds them with the file on or off, then replays the ring into
 * them.
 */
#include "support/logging/logger.h"

#include <QCoroTimer>
#include <cstdio>

#include "support/di/registry.h"
#include "support/logging/log.h"

using namespace std::chrono_literals;

Logger::Logger(std::vector<std::shared_ptr<LogOutput>> outputs,
               std::vector<std::shared_ptr<LogOutput>> additionalOutputs)
    : _outputs(std::move(outputs)), _additionalOutputs(std::move(additionalOutputs)) {}

void Logger::log(LogLevel level, const QString& message, std::optional<QString> error) {
    dispatch({level, message, std::move(error), std::chrono::system_clock::now()}, true);
}

void Logger::logLocally(LogLevel level, const QString& message) {
    dispatch({level, message, std::nullopt, std::chrono::system_clock::now()}, false);
}

void Logger::dispatch(LogEvent event, bool includeAdditional) {
    // An output may log in turn (a failing file, the shipping); those lines are dropped
    // rather than recursing without bound.
    static bool dispatching = false;
    if (dispatching) return;
    dispatching = true;
    // Braced initializers are evaluated left to right, so the printer still reads the full event
    // before it is moved.
    OutputEvent output{_printer.log(event), std::move(event)};
    try {
        for (const auto& each : _outputs) each->output(output);
        if (includeAdditional)
            for (const auto& each : _additionalOutputs) each->output(output);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "Log output failed: %s\n", error.what());
    } catch (...) {
        std::fprintf(stderr, "Log output failed\n");
    }
    // Reached after an output throws as well, since both catches swallow the exception; otherwise
    // one failing output would mute all later logging.
    dispatching = false;
}

void TaggedLogger::info(const QString& tag, const QString& text) {
    logMessage(LogLevel::info, tag + QLatin1Char(' ') + text);
}

void TaggedLogger::error(const QString& tag, const QString& text) {
    logMessage(LogLevel::error, tag + QLatin1Char(' ') + text);
}

QCoro::Task<void> registerLogger(bool isFileOutput, std::optional<FileLimits> fileLimits,
                                 std::vector<std::shared_ptr<LogOutput>> additionalListLogOutput) {
    if (di.isRegistered<Logger>()) di.unregister<Logger>();
    auto console = std::make_shared<LimitedConsoleOutput>();
    // The factory returns the instance already made, so the registry and the Logger share one
    // ring; a new one made here would stay empty.
    di.registerLazySingleton<LimitedConsoleOutput>([console] { return console; });
    std::vector<std::shared_ptr<LogOutput>> outputs{console};
    if (isFileOutput) {
        auto file = std::make_shared<LimitedFileOutput>(fileLimits.value_or(FileLimits{}));
        di.registerLazySingleton<LimitedFileOutput>([file] { return file; });
        outputs.push_back(file);
    }
    di.registerLazySingleton<Logger>([outputs, additional = std::move(additionalListLogOutput)] {
        return std::make_shared<Logger>(outputs, additional);
    });
    co_return;
}

QCoro::Task<void> updateLogger(bool isFileOutput) {
    if (isFileOutput == di.isRegistered<LimitedFileOutput>()) co_return;
    // The ring's lines and the additional outputs are collected first, because the steps below
    // unregister what holds them.
    QStringList replay;
    if (di.isRegistered<LimitedConsoleOutput>())
        for (const auto& event : di.get<LimitedConsoleOutput>()->getCash())
            replay << event.lines.join(QString());
    std::vector<std::shared_ptr<LogOutput>> additional;
    if (di.isRegistered<Logger>()) additional = di.get<Logger>()->additionalOutputs();
    if (di.isRegistered<LimitedFileOutput>()) di.unregister<LimitedFileOutput>();
    if (di.isRegistered<LimitedConsoleOutput>()) di.unregister<LimitedConsoleOutput>();
    co_await registerLogger(isFileOutput, std::nullopt, std::move(additional));
    for (const QString& line : replay) {
        // The line is already printed text, so it gets a new time and [I] in front of its own.
        di.get<Logger>()->logLocally(LogLevel::info, line);
        // Hands control back to the event loop between lines; a replay of 500 lines thus takes
        // about 5 seconds or more.
        co_await QCoro::sleepFor(10ms);
    }
}
