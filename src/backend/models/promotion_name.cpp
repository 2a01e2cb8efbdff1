/*
 * Cleans the name with plain text edits first and only then hands it to ToolsRichText, whose two
 * split steps run over one shared list, codes before colours.
 */
#include "backend/models/promotion_name.h"

#include <QRegularExpression>

#include "backend/models/tools_rich_text.h"

QList<TextItem> promotionNameTextItems(const QString& name, int maxLines) {
    QString text = name;
    // Goes before the trimming, so that the space behind an empty code is trimmed as well:
    // "!code!!code! Tea" ends up as "Tea".
    text.remove(QStringLiteral("!code!!code!"));
    qsizetype start = 0;
    while (start < text.size() && text.at(start).isSpace()) ++start;
    text.remove(0, start);
    text.replace(QLatin1String("\\n"), QLatin1String("\n"));
    text.replace(QLatin1String("/n"), QLatin1String("\n"));

    // The dot stops at line breaks, so the code's line is the first one.
    static const QRegularExpression leadingCode(QStringLiteral("^(!code!.*!code! )"));
    const QRegularExpressionMatch code = leadingCode.match(text);
    // The captured part includes the space after the code, so "!code!A!code! Tea" gets its break
    // at position 14, right before "Tea".
    if (code.hasMatch()) text.insert(code.capturedEnd(1), QLatin1Char('\n'));

    // Runs after the breaks are in place, so the code's own line counts: with maxLines 2 a name
    // with a leading code keeps that code and one line of text.
    if (maxLines > 0) {
        const QStringList lines = text.split(QLatin1Char('\n'));
        if (lines.size() > maxLines) text = lines.mid(0, maxLines).join(QLatin1Char('\n'));
    }

    QList<TextItem> items = ToolsRichText::prepareText(text);
    ToolsRichText::splitByPromocode(items);
    ToolsRichText::splitByColors(items);
    return items;
}
