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
// there, between two characters as drawn (never inside an emoji or a letter with its marks),
// and ended with an ellipsis that counts in the limit, so that a cut text that happens to fit
// still shows it goes on. A label lays its whole text out, and a fitted one at every size it
// tries: a name of thousands of characters would hold the screen for a second (a colour emoji
// is decoded afresh at every layout); what is cut never fits on it anyway.
QString shownPart(const QString& text, qsizetype limit);
// How many characters one line of the widest panel can show at the smallest size a fitted
// text takes: some 70 letters of an average width there, so with room to spare; a line of
// only the narrowest letters could hold more, and ends in the cut's ellipsis.
inline constexpr qsizetype charactersPerShownLine = 120;
// More characters than one line shows at the smallest size a fitted text takes, in letters of
// an average width.
inline constexpr qsizetype charactersBeyondFitPerLine = 100;
// Whether a text of `characters` may fit its `lines` (none or fewer: any number) at a size
// above the smallest. A longer one (texts cut by shownPart among them) ends at that size, cut,
// whatever sizes a fit tries, each of them a layout of the whole text: it can take it at once.
bool mayFitAboveTheSmallestSize(qsizetype characters, qsizetype lines);
