/*
 * Gives text item types their printable names and defines which of them are colours. Both rest on
 * the declaration order of TextItemType: a name is found by the enum value, and the colours are
 * the range from plain_1 to hint.
 */
#include "backend/models/text_item.h"

#include <array>

namespace {

// Must follow the enum's order; the assert below compares only the count, 22 + 1 = 23.
constexpr std::array typeNames{
    "text",      "promocode", "accent",  "url",       "email",     "plain_1",
    "plain_2",   "basic_1",   "basic_2", "basic_3",   "dark_1",    "dark_2",
    "superdark", "light",     "general", "generalV2", "secondary", "secondaryV2",
    "tertiary",  "green",     "error",   "success",   "hint",
};
static_assert(typeNames.size() == static_cast<size_t>(TextItemType::hint) + 1);

}  // namespace

QString textItemTypeText(TextItemType type) {
    return QStringLiteral("TextItemType.") +
           QString::fromLatin1(typeNames.at(static_cast<size_t>(type)));
}

const QList<TextItemType>& textItemColorTypes() {
    static const QList<TextItemType> colors = [] {
        QList<TextItemType> list;
        for (int each = static_cast<int>(TextItemType::plain_1);
             each <= static_cast<int>(TextItemType::hint); ++each)
            list << static_cast<TextItemType>(each);
        return list;
    }();
    return colors;
}

bool isColorTextItemType(TextItemType type) {
    return type >= TextItemType::plain_1 && type <= TextItemType::hint;
}

QString TextItem::toString() const {
    // One arg() call fills all three places at once, so a "%2" inside text is not replaced.
    return QStringLiteral("TextItem(text[%1] type[%2] args[%3])")
        .arg(text, textItemTypeText(type), args);
}
