#pragma once

#include <QFile>
#include <QString>
#include <QStringList>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "support/logging/log_event.h"

class LogOutput {
public:
    virtual ~LogOutput() = default;
    virtual void output(const OutputEvent& event) = 0;
};

// The in-memory ring of recent lines shown by the logs screen: the printed lines of each
// event, with its level and time.
class LimitedConsoleOutput : public LogOutput {
public:
    static constexpr std::size_t maxEvents = 1000;
    static constexpr std::size_t keptAfterTrim = 900;
    // Characters of all kept lines together: a run of cut 16 K lines (whole contexts at
    // debug level) would otherwise hold tens of megabytes. Thirty or so of them fit.
    static constexpr qsizetype maxKeptChars = 512 * 1024;

    void output(const OutputEvent& event) override;
    std::vector<OutputEvent> getCash() const { return {_events.begin(), _events.end()}; }

private:
    static qsizetype charsOf(const OutputEvent& event);

    std::deque<OutputEvent> _events;
    qsizetype _keptChars = 0;
};

// The log file and a counter of its rows.
class FileSource {
public:
    explicit FileSource(QString path);

    const QString& path() const { return _path; }
    int rowsCount() const { return _rowsCount; }
    bool isExist() const;
    QStringList readLines() const;
    void addLines(const QStringList& rows);
    void setLines(const QStringList& rows);
    void updateRowsCount();

private:
    QString _path;
    int _rowsCount = 0;
};

struct FileLimits {
    int maxRows = 500;
    int maxLineLength = 5000;
    double percentToRemove = 0.2;
};

// Appends every line to "app_logs.txt" in the documents folder, trimmed to a bound. The disk is
// written by a worker thread: logging never waits for it.
class LimitedFileOutput : public LogOutput {
public:
    static constexpr auto fileName = "app_logs.txt";
    // Lines waiting for the disk beyond this many drop the oldest (and say so in the file).
    static constexpr std::size_t maxQueuedLines = 20000;
    using DirectoryProvider = std::function<QString()>;

    explicit LimitedFileOutput(FileLimits limits = {}, DirectoryProvider documentsDirectory = {});
    ~LimitedFileOutput() override;

    void output(const OutputEvent& event) override;
    const FileLimits& limits() const { return _limits; }

    // Waits until the queued lines are on disk.
    void flush();
    // After a flush: whether the file could be used, its rows and their number.
    bool isLocated();
    QStringList readLines();
    int rowsCount();

private:
    void run();
    void writeBatch(std::deque<QString> lines);
    void waitForFileIfNeed();

    FileLimits _limits;
    DirectoryProvider _documentsDirectory;
    bool _located = false;
    bool _writeFailing = false;         // the worker's
    std::optional<FileSource> _source;  // the worker's, or under _mutex while it is idle

    std::mutex _mutex;
    std::condition_variable _wake;
    std::condition_variable _idle;
    std::deque<QString> _queue;
    std::size_t _dropped = 0;
    bool _writing = false;
    bool _stopping = false;
    std::thread _worker;
};
