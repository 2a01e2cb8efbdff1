/*
 * Turns the markup of a promotion name into typed items and then into styled runs. prepareText
 * makes a list of one text item, the split steps cut that list in place, and buildSpans maps each
 * item to one run. A split touches only items still typed as text, so whichever split runs first
 * decides the type of a part that carries several marks. prepareDishName stands apart and only
 * fixes the spaces in prices.
 */
#include "backend/models/tools_rich_text.h"

#include <QRegularExpression>

QList<TextItem> ToolsRichText::prepareText(const QString& text) {
    // Line breaks travel as backslash + "n" so a hidden part may span lines.
    QString flat = text;
    flat.replace(QLatin1Char('\n'), QLatin1String("\\n"));
    // Non-greedy: each pair hides only what it encloses, the text between pairs stays.
    static const QRegularExpression hidden(QStringLiteral("!hide!.*?!hide!"),
                                           QRegularExpression::DotMatchesEverythingOption);
    // "a!hide!b!hide!c!hide!d" becomes "ac!hide!d": the first pair goes with its content, and the
    // mark left without a partner stays.
    flat.remove(hidden);
    // A backslash + "n" that was already in the input becomes a real line break here too.
    flat.replace(QLatin1String("\\n"), QLatin1String("\n"));
    // The list has one item even when the text is empty or wholly hidden.
    return {TextItem{flat, TextItemType::text, QString()}};
}

void ToolsRichText::splitByPromocode(QList<TextItem>& items) {
    splitByDoubleTag(items, QStringLiteral("!code!"), TextItemType::promocode);
}

const QList<std::pair<QString, TextItemType>>& ToolsRichText::colorTags() {
    static const QList<std::pair<QString, TextItemType>> tags = {
        {QStringLiteral("@PLAIN_1@"), TextItemType::plain_1},
        {QStringLiteral("@PLAIN_2@"), TextItemType::plain_2},
        {QStringLiteral("@BASIC_1@"), TextItemType::basic_1},
        {QStringLiteral("@BASIC_2@"), TextItemType::basic_2},
        {QStringLiteral("@BASIC_3@"), TextItemType::basic_3},
        {QStringLiteral("@DARK_1@"), TextItemType::dark_1},
        {QStringLiteral("@DARK_2@"), TextItemType::dark_2},
        {QStringLiteral("@SUPERDARK@"), TextItemType::superdark},
        {QStringLiteral("@LIGHT@"), TextItemType::light},
        {QStringLiteral("@GENERAL@"), TextItemType::general},
        {QStringLiteral("@GENERAL_V2@"), TextItemType::generalV2},
        {QStringLiteral("@SECONDARY@"), TextItemType::secondary},
        {QStringLiteral("@SECONDARY_V2@"), TextItemType::secondaryV2},
        {QStringLiteral("@TERTIARY@"), TextItemType::tertiary},
        {QStringLiteral("@GREEN@"), TextItemType::green},
        {QStringLiteral("@ERROR@"), TextItemType::error},
        {QStringLiteral("@SUCCESS@"), TextItemType::success},
        {QStringLiteral("@HINT@"), TextItemType::hint},
    };
    return tags;
}

void ToolsRichText::splitByColors(QList<TextItem>& items) {
    // An earlier mark in the list wins: in "@GREEN@a@HINT@b@HINT@@GREEN@" the green pass types the
    // whole inside, so the later hint pass skips it and its marks stay in the text.
    for (const auto& [tag, type] : colorTags()) splitByDoubleTag(items, tag, type);
}

void ToolsRichText::splitByDoubleTag(QList<TextItem>& items, const QString& tag,
                                     TextItemType type) {
    for (qsizetype index = 0; index < items.size(); ++index) {
        // Typed parts are final: colours do not nest and codes are not recoloured.
        if (items[index].type != TextItemType::text) continue;
        // Empty parts are kept because the type depends on the position: "!code!B!code!" splits
        // into "", "B", "", which leaves B at the odd index 1.
        const QStringList pieces =
            items[index].text.split(tag, Qt::KeepEmptyParts, Qt::CaseInsensitive);
        QList<TextItem> parsed;
        // Odd pieces lie between an opening and a closing tag.
        for (qsizetype number = 0; number < pieces.size(); ++number) {
            // Dropped only after counting, so number still refers to the position in pieces.
            if (pieces[number].isEmpty()) continue;
            parsed << TextItem{pieces[number], number % 2 == 1 ? type : TextItemType::text,
                               QString()};
        }
        // A text without a usable pair keeps its tags as written.
        if (parsed.isEmpty() || (parsed.size() == 1 && parsed.first().type == TextItemType::text))
            continue;
        items.removeAt(index);
        for (qsizetype offset = 0; offset < parsed.size(); ++offset)
            items.insert(index + offset, parsed[offset]);
        // Steps over the new items: three put in at index 0 make index 2, and the loop's ++ goes
        // on to 3, the next old item.
        index += parsed.size() - 1;
    }
}

QList<RichTextRun> ToolsRichText::buildSpans(const QList<TextItem>& items,
                                             const QString& baseColorKey, bool upperCase) {
    const QString general = QStringLiteral("general");
    QList<RichTextRun> runs;
    runs.reserve(items.size());
    for (const TextItem& item : items) {
        // Each run starts in the base colour; the switch overrides it only for codes, accents and
        // links.
        RichTextRun run{upperCase ? item.text.toUpper() : item.text, baseColorKey, item.type,
                        false};
        switch (item.type) {
            case TextItemType::promocode:
            case TextItemType::accent:
                run.colorKey = general;
                break;
            case TextItemType::url:
            case TextItemType::email:
                run.colorKey = general;
                run.tappable = true;
                break;
            default:
                // Plain text, and colour members whose colour shows as the stroke behind.
                break;
        }
        runs << run;
    }
    return runs;
}

QString ToolsRichText::prepareDishName(const QString& text) {
    // Plain ASCII digits and spaces, as the POS writes prices.
    static const QRegularExpression grouped(QStringLiteral("([0-9]+) ([0-9]+) ₽"));
    static const QRegularExpression simple(QStringLiteral("([0-9]+) ₽"));
    QString result = text;
    // Grouped prices go first. The simple pattern alone would bind only "200 ₽" in "1 200 ₽" and
    // leave a breakable space after the 1. Once replaced, the price has no plain space before ₽,
    // so the second pass leaves it alone.
    result.replace(grouped, QStringLiteral("\\1\u00A0\\2\u00A0₽"));
    result.replace(simple, QStringLiteral("\\1\u00A0₽"));
    return result;
}
