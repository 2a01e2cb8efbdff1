#pragma once

#include <QFile>
#include <QString>
#include <QStringList>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "support/logging/log_event.h"

class LogOutput {
public:
    virtual ~LogOutput() = default;
    virtual void output(const OutputEvent& event) = 0;
};

// The in-memory ring of recent lines shown by the logs screen.
class LimitedConsoleOutput : public LogOutput {
public:
    static constexpr std::size_t maxEvents = 1000;
    static constexpr std::size_t keptAfterTrim = 900;

    void output(const OutputEvent& event) override;
    std::vector<OutputEvent> getCash() const { return {_events.begin(), _events.end()}; }

private:
    std::deque<OutputEvent> _events;
};

// The log file and a counter of its rows.
class FileSource {
public:
    explicit FileSource(QString path);

    const QString& path() const { return _path; }
    int rowsCount() const { return _rowsCount; }
    bool isExist() const;
    QStringList readLines() const;
    void addLine(const QString& text);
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

// Appends every line to "app_logs.txt" in the documents folder, trimmed to a bound.
class LimitedFileOutput : public LogOutput {
public:
    static constexpr auto fileName = "app_logs.txt";
    using DirectoryProvider = std::function<QString()>;

    explicit LimitedFileOutput(FileLimits limits = {}, DirectoryProvider documentsDirectory = {});

    void output(const OutputEvent& event) override;
    const FileSource* source() const { return _source ? &*_source : nullptr; }

private:
    void waitForFileIfNeed();

    FileLimits _limits;
    DirectoryProvider _documentsDirectory;
    bool _located = false;
    std::optional<FileSource> _source;
};
