/*
 * Checks how promotion names with inline tags turn into typed text items, and how such items
 * become coloured runs for drawing. The markup tests parse a name under a line limit and compare
 * the log form of the resulting items. The rich text tests start from ready items, apply a base
 * colour and upper case, and look at colour, type and tappability; the last one checks where a
 * dish name may break.
 */
#include <gtest/gtest.h>

#include "backend/models/app_context.h"
#include "backend/models/promotion_name.h"
#include "backend/models/tools_rich_text.h"

// Readable runs in failures (found by argument lookup, so outside the unnamed namespace).
static void PrintTo(const RichTextRun& run, std::ostream* out) {
    *out << '[' << run.text.toStdString() << ' ' << run.colorKey.toStdString() << ' '
         << textItemTypeText(run.type).toStdString() << (run.tappable ? " tappable]" : "]");
}

namespace {

using Type = TextItemType;

// Items in their log form: a failure shows every run with its type.
std::string texts(const QList<TextItem>& items) {
    // Joining the log forms lets one string comparison cover the text, type, args and order of the
    // runs.
    QStringList result;
    for (const TextItem& item : items) result << item.toString();
    return result.join(QStringLiteral(" ")).toStdString();
}

std::string expected(std::initializer_list<std::pair<QString, Type>> runs) {
    QList<TextItem> items;
    // Args are left empty, so a parsed item that carries any would not match.
    for (const auto& [text, type] : runs) items << TextItem{text, type, QString()};
    return texts(items);
}

TEST(PromoNameMarkup, NamesBreakIntoTheirRuns) {
    struct Case {
        const char* what;
        QString name;
        // Zero means no limit.
        int maxLines;
        std::string items;
    };
    // Colour tags come in pairs and match in any case. An unpaired one colours what follows it,
    // but stays as plain text when nothing follows, and a name made of tags alone is kept as
    // written. Inside a pair other colour tags are not read. A code at the start pushes the rest
    // to a new line, hence " \nfor all"; elsewhere it stays in line.
    const QList<Case> cases = {
        {"empty code pair vanishes", "!code!!code!Pizza today", 3,
         expected({{"Pizza today", Type::text}})},
        {"leading code stands on its own line", "!code!GIFT10!code! for all", 3,
         expected({{"GIFT10", Type::promocode}, {" \nfor all", Type::text}})},
        {"code inside the text stays in line", "Use !code!GIFT10!code! now", 3,
         expected({{"Use ", Type::text}, {"GIFT10", Type::promocode}, {" now", Type::text}})},
        {"hidden part", "Pizza!hide! secret!hide! today", 3,
         expected({{"Pizza today", Type::text}})},
        {"hidden parts one pair at a time", "a !hide!x!hide! b !hide!y!hide! c", 3,
         expected({{"a  b  c", Type::text}})},
        {"hidden part across lines", "Pizza!hide!\nsecret\n!hide! today", 0,
         expected({{"Pizza today", Type::text}})},
        {"lower-case tags", "@general@x@general@", 3, expected({{"x", Type::general}})},
        {"colour in the middle", "a @GENERAL@b@GENERAL@ c", 3,
         expected({{"a ", Type::text}, {"b", Type::general}, {" c", Type::text}})},
        {"every colour tag", "@GENERAL_V2@a@GENERAL_V2@@SECONDARY_V2@b@SECONDARY_V2@@HINT@c@HINT@",
         3, expected({{"a", Type::generalV2}, {"b", Type::secondaryV2}, {"c", Type::hint}})},
        {"lone opening tag colours the rest", "Sale @DARK_2@today only", 3,
         expected({{"Sale ", Type::text}, {"today only", Type::dark_2}})},
        {"lone tag at the end stays visible", "Sale today@GENERAL@", 3,
         expected({{"Sale today@GENERAL@", Type::text}})},
        {"only tags stay as written", "@GENERAL@@GENERAL@", 3,
         expected({{"@GENERAL@@GENERAL@", Type::text}})},
        {"colours do not nest", "@GENERAL@a @SECONDARY@b@SECONDARY@@GENERAL@", 3,
         expected({{"a @SECONDARY@b@SECONDARY@", Type::general}})},
        {"escaped and slash breaks", "  one\\ntwo/nthree", 0,
         expected({{"one\ntwo\nthree", Type::text}})},
        {"cut to max lines before parsing", "one\ntwo\nthree\n@GENERAL@four@GENERAL@", 3,
         expected({{"one\ntwo\nthree", Type::text}})},
        {"a pair cut by max lines colours the rest", "@GENERAL@one\ntwo\nthree\nfour@GENERAL@", 3,
         expected({{"one\ntwo\nthree", Type::general}})},
        {"no limit", "one\ntwo\nthree\nfour", 0, expected({{"one\ntwo\nthree\nfour", Type::text}})},
    };
    // The line limit is applied before the tags are read. With three lines,
    // "@GENERAL@one\ntwo\nthree\nfour@GENERAL@" loses its closing tag together with "four", so the
    // opening one is unpaired and colours all that is left.
    for (const Case& c : cases) {
        Promotion promotion;
        promotion.name = c.name;
        EXPECT_EQ(texts(promotion.getNameTextItems(c.maxLines)), c.items) << c.what;
    }
}

TEST(PromoNameMarkup, ItemsPrintTheirTextTypeAndArgs) {
    EXPECT_EQ(TextItem({"GIFT10", Type::promocode, ""}).toString(),
              "TextItem(text[GIFT10] type[TextItemType.promocode] args[])");
    // A %1 in the text must come out unchanged, not be taken for a placeholder while the log form
    // is put together.
    EXPECT_EQ(TextItem({"%1 off", Type::generalV2, ""}).toString(),
              "TextItem(text[%1 off] type[TextItemType.generalV2] args[])");
    // Pins the size and both ends of the colour list, so adding or moving a type shows up here.
    EXPECT_EQ(textItemColorTypes().size(), 18);
    EXPECT_EQ(textItemColorTypes().first(), Type::plain_1);
    EXPECT_EQ(textItemColorTypes().last(), Type::hint);
}

TEST(RichText, RunsTakeTheBaseColourExceptCodesAndLinks) {
    // One item of each sort: plain text, a code, a colour and a link. With "plain_1" as the base,
    // even the general item takes that colour, while the code and the link keep the "general" key.
    // The link alone is tappable, and the last argument turns the texts to upper case.
    const QList<TextItem> items = {{"Скидка ", Type::text, ""},
                                   {"gift", Type::promocode, ""},
                                   {" на ", Type::text, ""},
                                   {"всё", Type::general, ""},
                                   {"site.ru", Type::url, ""}};
    const QList<RichTextRun> runs = ToolsRichText::buildSpans(items, "plain_1", true);
    const QList<RichTextRun> want = {{"СКИДКА ", "plain_1", Type::text, false},
                                     {"GIFT", "general", Type::promocode, false},
                                     {" НА ", "plain_1", Type::text, false},
                                     {"ВСЁ", "plain_1", Type::general, false},
                                     {"SITE.RU", "general", Type::url, true}};
    EXPECT_EQ(runs, want);
    // The highlight follows the type, not the colour: this run is drawn in the base colour and
    // still counts, while the code, drawn in "general", does not.
    EXPECT_TRUE(runs[3].isHighlight());
    EXPECT_FALSE(runs[1].isHighlight());
    // Without a base colour the text is white (no key), and kept as written.
    EXPECT_EQ(ToolsRichText::buildSpans({items[0]}, "", false).first().colorKey, "");
    EXPECT_EQ(ToolsRichText::buildSpans({items[0]}, "", false).first().text, "Скидка ");
}

TEST(RichText, DishNamesKeepTheirPricesOnOneLine) {
    const QString nbsp(QChar(0x00A0));
    // The spaces before the ruble sign and between digit groups become non-breaking, so "1 200 ₽"
    // stays whole. The space in front of the price stays ordinary and lets the line break there,
    // as do those around the x in "2 x 350 ₽". A price ending in "руб" is left as it was.
    const std::vector<std::pair<QString, QString>> cases = {
        {"Сет 1 200 ₽", "Сет 1" + nbsp + "200" + nbsp + "₽"},
        {"Суп 350 ₽", "Суп 350" + nbsp + "₽"},
        {"Суп 350 ₽ и хлеб 40 ₽",
         "Суп 350" + nbsp + "₽ и хлеб 40" + nbsp + "₽"},
        {"2 x 350 ₽", "2 x 350" + nbsp + "₽"},
        {"Борщ 350 руб", "Борщ 350 руб"},
    };
    for (const auto& [name, want] : cases) EXPECT_EQ(ToolsRichText::prepareDishName(name), want);
}

}  // namespace
