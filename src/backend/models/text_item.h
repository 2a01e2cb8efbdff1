#pragma once

#include <QList>
#include <QString>

// What one run of a promotion name is. The colour members put a highlighter stroke behind
// their run; url and email are never produced by the name markup.
enum class TextItemType {
    text,
    promocode,
    accent,
    url,
    email,
    plain_1,
    plain_2,
    basic_1,
    basic_2,
    basic_3,
    dark_1,
    dark_2,
    superdark,
    light,
    general,
    generalV2,
    secondary,
    secondaryV2,
    tertiary,
    green,
    error,
    success,
    hint,
};

// "TextItemType.generalV2"
QString textItemTypeText(TextItemType type);
// The colour members, plain_1 to hint, in declaration order.
const QList<TextItemType>& textItemColorTypes();
bool isColorTextItemType(TextItemType type);

// One run of a parsed promotion name, its marks removed.
struct TextItem {
    QString text;
    TextItemType type = TextItemType::text;
    QString args;

    // "TextItem(text[x] type[TextItemType.text] args[])", for logs.
    QString toString() const;
    bool operator==(const TextItem&) const = default;
};
