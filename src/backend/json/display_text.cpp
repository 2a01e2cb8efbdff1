/*
 * Prepares text for display by removing control and bidirectional formatting characters, unifying
 * line breaks and shortening long texts. The single-line form builds on the cleaned form, while
 * the length check and the shortening work on whatever text or count they are given. Lengths are
 * UTF-16 units.
 */
#include "backend/json/display_text.h"

#include <QTextBoundaryFinder>
#include <algorithm>

namespace {

bool isBidiControl(char16_t unit) {
    return (unit >= 0x202A && unit <= 0x202E) || (unit >= 0x2066 && unit <= 0x2069);
}

// C0, DEL and C1: Unicode's category Cc, which is fixed to these ranges.
bool isControl(char16_t unit) {
    return unit < 0x20 || (unit >= 0x7F && unit <= 0x9F);
}

bool needsCleaning(QStringView text) {
    return std::any_of(text.begin(), text.end(), [](QChar unit) {
        return isControl(unit.unicode()) || isBidiControl(unit.unicode());
    });
}

}  // namespace

// Text with nothing to remove is returned as a shared copy without a new buffer. A line feed
// counts as a control here, so multi-line text takes the loop even when it comes out unchanged.
QString displayText(const QString& text) {
    return needsCleaning(text) ? displayText(QStringView(text)) : text;
}

QString displayText(QStringView text) {
    QString cleaned;
    cleaned.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar unit = text[i];
        if (unit == u'\r') {
            // "\r\n" and a lone "\r" are one line break.
            cleaned += u'\n';
            if (i + 1 < text.size() && text[i + 1] == u'\n') ++i;
            continue;
        }
        if (unit == u'\n' || unit == u'\u0085') {  // NEL is a line break too
            cleaned += u'\n';
            continue;
        }
        // Surrogates are kept as they are.
        if (isControl(unit.unicode()) || isBidiControl(unit.unicode())) continue;
        cleaned += unit;
    }
    return cleaned;
}

QString singleLineText(const QString& text) {
    QString line = displayText(text);
    // displayText has already turned "\r\n" into one line feed, so such a break becomes one blank,
    // not two.
    line.replace(u'\n', u' ');
    return line;
}

bool mayFitAboveTheSmallestSize(qsizetype characters, qsizetype lines) {
    // A line count of zero or less sets no bound.
    return lines <= 0 || characters <= lines * charactersBeyondFitPerLine;
}

// The limit includes the ellipsis. "Cheese pizza" at limit 8 keeps 7 units, loses the trailing
// blank and gives "Cheese…".
QString shownPart(const QString& text, qsizetype limit) {
    if (text.size() <= limit) return text;
    if (limit <= 0) return QString();
    static const QString ellipsis = QStringLiteral("\u2026");
    const qsizetype room = limit - ellipsis.size();
    QTextBoundaryFinder characters(QTextBoundaryFinder::Grapheme, text);
    characters.setPosition(room);
    // Moves back to a grapheme boundary, so a surrogate pair or a letter with its combining marks
    // is not split.
    const qsizetype cut = characters.isAtBoundary() ? room : characters.toPreviousBoundary();
    QString kept = text.left(std::max<qsizetype>(cut, 0));
    while (!kept.isEmpty() && kept.back().isSpace()) kept.chop(1);
    return kept + ellipsis;
}
