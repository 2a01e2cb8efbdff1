/*
 * Keeps printed log lines in two places: a bounded list in memory and a bounded text file. The
 * memory side works directly in the caller's thread and takes no lock. The file side only queues
 * rows under a mutex; one worker thread takes them in batches, finds the file with the first
 * batch, appends, and trims when there are too many rows. Readers of the file first flush, which
 * waits until the queue is empty and the worker idle.
 */
#include "support/logging/log_outputs.h"

#include <QDir>
#include <QRegularExpression>
#include <QSaveFile>
#include <QStandardPaths>
#include <QStringDecoder>
#include <cmath>
#include <cstdio>
#include <stdexcept>

namespace {

// Writes straight to stderr, past the log outputs, so that a failing log file does not queue
// further lines for itself.
void printToConsole(const QString& text) {
    std::fprintf(stderr, "%s\n", qUtf8Printable(text));
}

QString defaultDocumentsDirectory() {
    return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
}

}  // namespace

void LimitedConsoleOutput::output(const OutputEvent& event) {
    // Its readers (the logs screen, the start-up failure file, a new file output's replay)
    // read the printed lines: the event's own texts would hold the same words twice.
    OutputEvent kept{{}, {event.origin.level, {}, std::nullopt, event.origin.time}};
    for (const QString& line : event.lines) kept.lines << keptLogText(line);
    // Counted after the cut, with the same function that dropOldest subtracts by; a stored event
    // must not change afterwards or the total drifts.
    _keptChars += charsOf(kept);
    _events.push_back(std::move(kept));
    const auto dropOldest = [this] {
        _keptChars -= charsOf(_events.front());
        _events.pop_front();
    };
    // The 1001st event trims the list to 900, so the next trim by count comes only after another
    // 101 events.
    if (_events.size() > maxEvents)
        while (_events.size() > keptAfterTrim) dropOldest();
    // The newest event stays, whatever its size.
    while (_keptChars > maxKeptChars && _events.size() > 1) dropOldest();
}

qsizetype LimitedConsoleOutput::charsOf(const OutputEvent& event) {
    qsizetype chars = 0;
    for (const QString& line : event.lines) chars += line.size();
    return chars;
}

FileSource::FileSource(QString path) : _path(std::move(path)) {}

bool FileSource::isExist() const {
    return QFile::exists(_path);
}

// A file that is missing or cannot be opened gives an empty list, not an exception.
QStringList FileSource::readLines() const {
    if (!isExist()) return {};
    QFile file(_path);
    if (!file.open(QIODevice::ReadOnly)) {
        printToConsole(QStringLiteral("Error while reading file: ") + file.errorString());
        return {};
    }
    QStringDecoder decoder(QStringDecoder::Utf8);  // replaces malformed bytes
    const QString text = decoder.decode(file.readAll());
    static const QRegularExpression rowEnd(QStringLiteral("\r\n|\n|\r"));
    QStringList rows = text.split(rowEnd);
    // "a\nb\n" splits into "a", "b" and "", and an empty file into a single ""; without this step
    // both would count one row too many.
    if (!rows.isEmpty() && rows.last().isEmpty()) rows.removeLast();  // the final "\n" ends a row
    return rows;
}

void FileSource::addLines(const QStringList& rows) {
    QFile file(_path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append))
        throw std::runtime_error(file.errorString().toStdString());
    QByteArray content;
    for (const QString& row : rows) content += (row + QLatin1Char('\n')).toUtf8();
    // A full disk shows only here: rows that did not reach it are not counted.
    if (file.write(content) != content.size() || !file.flush())
        throw std::runtime_error(file.errorString().toStdString());
    _rowsCount += static_cast<int>(rows.size());
}

void FileSource::setLines(const QStringList& rows) {
    // Trimming rewrites the whole file: aside and renamed, so a crash midway loses nothing.
    QSaveFile file(_path);
    QByteArray content;
    for (const QString& row : rows) content += (row + QLatin1Char('\n')).toUtf8();
    if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size() || !file.commit())
        throw std::runtime_error(file.errorString().toStdString());
    // Reached only after the commit: when the rewrite fails, the old file and the old count both
    // stay, and the next batch tries the trim again.
    _rowsCount = static_cast<int>(rows.size());
}

void FileSource::updateRowsCount() {
    if (isExist()) _rowsCount = static_cast<int>(readLines().size());
}

// The thread starts inside the initializer list and uses the mutex, conditions and queue at once,
// so _worker must stay the last declared member.
LimitedFileOutput::LimitedFileOutput(FileLimits limits, DirectoryProvider documentsDirectory)
    : _limits(limits),
      _documentsDirectory(documentsDirectory ? std::move(documentsDirectory)
                                             : defaultDocumentsDirectory),
      _worker([this] { run(); }) {}

// The flag is set under the mutex so that the worker cannot miss it between testing its condition
// and falling asleep. The join lasts until the rows still queued have been handled.
LimitedFileOutput::~LimitedFileOutput() {
    {
        const std::lock_guard lock(_mutex);
        _stopping = true;
    }
    _wake.notify_all();
    _worker.join();
}

void LimitedFileOutput::output(const OutputEvent& event) {
    {
        const std::lock_guard lock(_mutex);
        // A multi-line message is several rows of the file; each counts and is cut alone.
        static const QRegularExpression rowEnd(QStringLiteral("\r\n|\n|\r"));
        for (const QString& line : event.lines)
            for (const QString& row : line.split(rowEnd)) {
                // At the bound each new row pushes out the oldest one; the number lost is reported
                // at the head of the next batch.
                if (_queue.size() >= maxQueuedLines) {
                    _queue.pop_front();
                    ++_dropped;
                }
                _queue.push_back(row.left(_limits.maxLineLength));
            }
    }
    _wake.notify_one();
}

void LimitedFileOutput::run() {
    std::unique_lock lock(_mutex);
    for (;;) {
        _wake.wait(lock, [this] { return _stopping || !_queue.empty(); });
        if (_queue.empty()) return;  // stopping with nothing left
        // Swapping empties the queue in one step, so the lock is free during the slow disk work
        // and callers of output can go on queueing.
        std::deque<QString> batch;
        batch.swap(_queue);
        if (_dropped > 0) {
            batch.push_front(
                QStringLiteral("[log file] %1 lines dropped: the disk was behind").arg(_dropped));
            _dropped = 0;
        }
        // Set before unlocking: the queue is already empty here, and flush would otherwise return
        // while the batch is still being written.
        _writing = true;
        lock.unlock();
        writeBatch(std::move(batch));
        lock.lock();
        _writing = false;
        _idle.notify_all();
    }
}

// Must not be called on the worker thread, for example from the directory provider: it would wait
// for its own batch to end.
void LimitedFileOutput::flush() {
    std::unique_lock lock(_mutex);
    _idle.wait(lock, [this] { return _queue.empty() && !_writing; });
}

// The file is looked up with the first batch, so before any output the answer is false even where
// the file could be written.
bool LimitedFileOutput::isLocated() {
    flush();
    const std::lock_guard lock(_mutex);
    return _source.has_value();
}

QStringList LimitedFileOutput::readLines() {
    flush();
    const std::lock_guard lock(_mutex);
    return _source ? _source->readLines() : QStringList();
}

int LimitedFileOutput::rowsCount() {
    flush();
    const std::lock_guard lock(_mutex);
    return _source ? _source->rowsCount() : 0;
}

// Runs on the worker, and so does the directory provider. After a failure _source stays empty and
// writeBatch discards every later batch.
void LimitedFileOutput::waitForFileIfNeed() {
    if (_located) return;
    _located = true;  // one attempt per run, successful or not
    try {
        const QString directory = _documentsDirectory();
        if (directory.isEmpty()) throw std::runtime_error("no documents directory");
        if (!QDir().mkpath(directory))
            throw std::runtime_error("cannot create " + directory.toStdString());
        FileSource source(QDir(directory).filePath(QLatin1String(fileName)));
        // Prove the file can be written before lines are routed to it.
        QFile probe(source.path());
        if (!probe.open(QIODevice::WriteOnly | QIODevice::Append))
            throw std::runtime_error(probe.errorString().toStdString());
        probe.close();
        // Rows left by earlier runs count towards maxRows too.
        source.updateRowsCount();
        _source = std::move(source);
    } catch (const std::exception& error) {
        printToConsole(QStringLiteral("Error while wait for file ") +
                       QString::fromStdString(error.what()));
    }
}

void LimitedFileOutput::writeBatch(std::deque<QString> lines) {
    waitForFileIfNeed();
    if (!_source) return;
    // Nothing may escape from here: an exception leaving the thread's function would end the
    // program.
    try {
        _source->addLines({lines.begin(), lines.end()});
        // With the defaults, 501 rows exceed 500 and the newest lround(500 * 0.8) = 400 are kept,
        // which leaves room for 100 more before the file is rewritten again.
        if (_source->rowsCount() > _limits.maxRows) {
            const auto keep = static_cast<qsizetype>(
                std::lround(_limits.maxRows * (1.0 - _limits.percentToRemove)));
            QStringList rows = _source->readLines();
            if (rows.size() > keep) rows = rows.mid(rows.size() - keep);
            _source->setLines(rows);
        }
    } catch (const std::exception& error) {
        // A full disk fails every batch alike: said once until a batch gets through again.
        if (!_writeFailing)
            printToConsole(QStringLiteral("Error while writing file ") +
                           QString::fromStdString(error.what()));
        _writeFailing = true;
        return;
    }
    _writeFailing = false;
}
