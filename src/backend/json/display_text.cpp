#include "backend/json/display_text.h"

namespace {

bool isBidiControl(char16_t unit) {
    return (unit >= 0x202A && unit <= 0x202E) || (unit >= 0x2066 && unit <= 0x2069);
}

}  // namespace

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
        // C0, DEL and C1: Unicode's category Cc. Surrogates are kept as they are.
        if (unit.category() == QChar::Other_Control || isBidiControl(unit.unicode())) continue;
        cleaned += unit;
    }
    return cleaned;
}

QString singleLineText(QStringView text) {
    QString line = displayText(text);
    line.replace(u'\n', u' ');
    return line;
}
