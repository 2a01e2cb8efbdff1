#pragma once

#include <QString>
#include <QStringView>

// Every text from the server that a guest may see passes through here when it is read:
// control characters go (line breaks become "\n"), and so do the bidirectional
// embedding, override and isolate characters, which could reverse what follows them on
// the line. Everything else stays as sent: emoji, joiner sequences, combining marks.
QString displayText(QStringView text);
QString displayText(const QString& text);  // the same text, shared, when nothing goes

// For views that draw one line: line breaks become blanks.
QString singleLineText(const QString& text);
