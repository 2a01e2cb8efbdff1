#pragma once

#include <QDir>
#include <QProcess>
#include <QString>
#include <QStringList>

// One run of the real guest-screen-preview: its exit code, what it printed, its output folder.
struct PreviewRun {
    QString out;
    int exitCode = -1;
    QString stdoutText;
    QString stderrText;

    // Starts the program; `finish` waits for it. Two runs may go side by side.
    void start(const QStringList& arguments) {
        process = std::make_unique<QProcess>();
        process->setProgram(QStringLiteral(GS_PREVIEW_EXECUTABLE));
        process->setArguments(arguments);
        process->start();
    }
    void finish(int timeoutMs = 120000) {
        if (!process->waitForFinished(timeoutMs)) process->kill();
        exitCode = process->exitStatus() == QProcess::NormalExit ? process->exitCode() : -1;
        stdoutText = QString::fromUtf8(process->readAllStandardOutput());
        stderrText = QString::fromUtf8(process->readAllStandardError());
    }
    void run(const QStringList& arguments) {
        start(arguments);
        finish();
    }

    std::unique_ptr<QProcess> process;
};

// The arguments for drawing `config` into `out`, with the given filters.
inline QStringList previewArguments(const QString& config, const QString& out,
                                    const QStringList& more = {}) {
    return QStringList{"--config", config, "--out", out} + more;
}

inline QString sourcePath(const char* relative) {
    return QDir(QStringLiteral(GS_SOURCE_DIR)).filePath(QString::fromLatin1(relative));
}
