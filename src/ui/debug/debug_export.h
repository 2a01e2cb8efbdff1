#pragma once

#include <QString>
#include <QStringList>

// How the debug views hand text out on a desktop: files in the documents folder and the
// clipboard. Everything passes the secret mask on the way out.
namespace DebugExport {

// Writes the masked lines to `fileName` in the documents folder; returns the file's path.
// Throws when it cannot be written.
QString saveToDocuments(const QString& fileName, const QStringList& lines);
// Saves and tells the staff where it went (or why not) with a toast.
void saveWithToast(const QString& fileName, const QStringList& lines);
void copyToClipboard(const QString& text);

}  // namespace DebugExport
