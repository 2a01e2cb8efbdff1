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

// For a label that can show at most `limit` characters whatever its font size: the text cut
// there, between two characters as drawn (never inside an emoji or a letter with its marks).
// A fitted label lays its whole text out at every size it tries, so a name of thousands of
// characters would hold the screen for a second; what is cut never fits on it anyway.
QString shownPart(const QString& text, qsizetype limit);
// How many characters one line of the widest panel can show at the smallest size a fitted
// text takes (some 250 narrow letters), with room to spare.
inline constexpr qsizetype charactersPerShownLine = 400;
