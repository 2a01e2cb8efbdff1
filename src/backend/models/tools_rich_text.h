#pragma once

#include <QList>
#include <QString>

#include "backend/models/text_item.h"

// One styled run of a name: its text, the colour key it is written in (empty: white) and
// the item type it came from, which for a colour member is the highlight behind it.
struct RichTextRun {
    QString text;
    QString colorKey;
    TextItemType type = TextItemType::text;
    bool tappable = false;  // url and email

    bool isHighlight() const { return isColorTextItemType(type); }
    bool operator==(const RichTextRun&) const = default;
};

// The markup of promotion names: hidden parts, promo codes and colour marks.
class ToolsRichText {
public:
    // One text item with every hidden part ("!hide!…!hide!", one pair at a time) removed.
    static QList<TextItem> prepareText(const QString& text);
    // Text items split by the "!code!" pairs.
    static void splitByPromocode(QList<TextItem>& items);
    // Text items split by the colour marks ("@GENERAL@" …), each mark in turn.
    static void splitByColors(QList<TextItem>& items);
    // One run per item; the base colour key is that of the text, empty for white.
    static QList<RichTextRun> buildSpans(const QList<TextItem>& items, const QString& baseColorKey,
                                         bool upperCase);
    // Keeps prices such as "1 200 ₽" on one line.
    static QString prepareDishName(const QString& text);

    // The colour marks in the order they are applied, with their types.
    static const QList<std::pair<QString, TextItemType>>& colorTags();

private:
    static void splitByDoubleTag(QList<TextItem>& items, const QString& tag, TextItemType type);
};
