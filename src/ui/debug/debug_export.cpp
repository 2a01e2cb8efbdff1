/*
 * Writes debug text to a file or the clipboard, masking it at the last step so that callers pass
 * it raw. saveToDocuments reports failure by throwing; saveWithToast wraps it and turns either
 * outcome into a toast, so views can call it without handling errors.
 */
#include "ui/debug/debug_export.h"

#include <QClipboard>
#include <QDir>
#include <QGuiApplication>
#include <QSaveFile>
#include <QStandardPaths>
#include <stdexcept>

#include "support/di/registry.h"
#include "support/logging/log.h"
#include "support/secret_mask.h"
#include "support/tools/tools_flushbar.h"

QString DebugExport::saveToDocuments(const QString& fileName, const QStringList& lines) {
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    // mkpath also succeeds when the folder already exists.
    if (folder.isEmpty() || !QDir().mkpath(folder)) throw std::runtime_error("no documents folder");
    const QString path = QDir(folder).filePath(fileName);
    // QSaveFile writes to a temporary file and replaces the target on commit, so a failure on the
    // way leaves an earlier export untouched.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        throw std::runtime_error(file.errorString().toStdString());
    // The results of write need no check here: QSaveFile remembers a write error and commit then
    // returns false.
    for (const QString& line : lines) file.write((SecretMask::maskText(line) + u'\n').toUtf8());
    if (!file.commit()) throw std::runtime_error(file.errorString().toStdString());
    return path;
}

void DebugExport::saveWithToast(const QString& fileName, const QStringList& lines) {
    const auto toasts = di.get<ToolsFlushbar>();
    try {
        const QString path = saveToDocuments(fileName, lines);
        toasts->showMessage(QStringLiteral("Saved\n") + path);
    } catch (const std::exception& error) {
        logE(QStringLiteral("Export failed"), error);
        toasts->showError(QStringLiteral("Не удалось сохранить: ") +
                          QString::fromStdString(error.what()));
    }
}

void DebugExport::copyToClipboard(const QString& text) {
    if (auto* clipboard = QGuiApplication::clipboard())
        clipboard->setText(SecretMask::maskText(text));
    di.get<ToolsFlushbar>()->showMessage(QStringLiteral("Скопировано"));
}
