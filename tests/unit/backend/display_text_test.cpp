/*
 * Texts are cleaned of characters that would disturb their drawing, cut to a length, and judged
 * for whether a larger font size is worth trying. The first three tests call these functions
 * directly with small inputs. The last one sends a whole context through `AppContext::fromBytes`
 * and shows which fields are cleaned on reading, and which of them become a single line. Lengths
 * are counted in UTF-16 units, so one drawn character may take several.
 */
#include <gtest/gtest.h>

#include <limits>

#include "backend/json/display_text.h"
#include "backend/models/app_context.h"

namespace {

TEST(DisplayText, ControlAndDirectionCharactersGoTheRestStaysAsSent) {
    const QString longName(5000, u'Щ');
    // Each case is a label, the input and the expected text. U+0085 lies among the C1 controls but
    // counts as a line break, so it becomes "\n" instead of vanishing. The joiners inside the
    // family emoji must stay, or it would fall apart into separate people. The zero character is
    // added as a `QChar`, since it would end a plain literal.
    const std::vector<std::tuple<const char*, QString, QString>> cases = {
        {"C0 controls", QStringLiteral("A") + QChar(0) + "B\u0007C\u001b", "ABC"},
        {"only controls", QString(QChar(0)) + "\u0007\u0001\u007f", ""},
        {"C1 controls and DEL", "x\u0080\u009fy\u007f", "xy"},
        {"tab", "a\tb", "ab"},
        {"line breaks", "a\r\nb\rc\nd\u0085e", "a\nb\nc\nd\ne"},
        {"LRE", "a\u202Ab", "ab"},
        {"RLE", "a\u202Bb", "ab"},
        {"PDF", "a\u202Cb", "ab"},
        {"LRO", "a\u202Db", "ab"},
        {"RLO", "Пицца \u202Eаззип", "Пицца аззип"},
        {"LRI", "a\u2066b", "ab"},
        {"RLI", "a\u2067b", "ab"},
        {"FSI", "a\u2068b", "ab"},
        {"PDI", "a\u2069b", "ab"},
        {"marks stay", "a\u200Eb\u200Fc", "a\u200Eb\u200Fc"},
        {"family emoji", "Семья 👨‍👩‍👧‍👦",
         "Семья 👨‍👩‍👧‍👦"},
        {"flag", "🇷🇺 Борщ 🍕", "🇷🇺 Борщ 🍕"},
        {"combining marks", QStringLiteral("и\u0306 е\u0308 Zalgo z\u0351\u0358"),
         QStringLiteral("и\u0306 е\u0308 Zalgo z\u0351\u0358")},
        {"line and paragraph separators", "a\u2028b\u2029c", "a\u2028b\u2029c"},
        {"5 000 characters", longName, longName},
    };
    for (const auto& [name, input, expected] : cases)
        EXPECT_EQ(displayText(input), expected) << name;
    // The pair "\r\n" is one break, so it leaves one space, not two.
    EXPECT_EQ(singleLineText(QStringLiteral("Анна\r\nМария\u202E")), "Анна Мария");
}

TEST(DisplayText, AShownPartEndsBetweenTwoDrawnCharactersWithAnEllipsis) {
    const QString pizza = QStringLiteral("\U0001F355");  // two UTF-16 units
    // Eight UTF-16 units: three pairs and two joiners.
    const QString family =
        QStringLiteral("👨‍👩‍👧");  // one character of five code points
    // The ellipsis counts towards the limit. "Анна Мария" at 5 keeps four letters; at 6 it keeps
    // "Анна " and drops the blank. "ab🍕cd" at 4 has room for three units, which would split the
    // emoji's pair, so the cut moves back to "ab". A limit of 0 has no room even for the ellipsis.
    const std::vector<std::tuple<const char*, QString, qsizetype, QString>> cases = {
        {"shorter", "Анна", 10, "Анна"},
        {"exactly the limit", "Анна", 4, "Анна"},
        {"longer", "Анна Мария", 5, "Анна…"},
        {"the blank before the cut goes", "Анна Мария", 6, "Анна…"},
        {"an emoji across the limit", "ab" + pizza + "cd", 4, "ab…"},
        {"an emoji before the limit", "ab" + pizza + "cd", 5, "ab" + pizza + "…"},
        {"a joined emoji across the limit", "a" + family + "b", 5, "a…"},
        {"a letter with its mark", QStringLiteral("ай\u0306к"), 3, QStringLiteral("а…")},
        {"nothing fits", pizza + "x", 2, "…"},
        {"no room at all", "Анна", 0, ""},
        {"empty", "", 5, ""},
    };
    for (const auto& [name, text, limit, expected] : cases)
        EXPECT_EQ(shownPart(text, limit), expected) << name;
    const QString giant = QString(" очень длинное").repeated(400);
    // 401 units and the ellipsis make 402. The 401st falls inside a word, so no blank is dropped
    // at the cut, and the leading blank stays.
    EXPECT_EQ(shownPart(giant, 402), giant.left(401) + "…");
}

// A text cut for its lines never fits above the smallest size; one without a line limit may.
TEST(DisplayText, OnlyTextsThatMayFitAboveTheSmallestSizeAreFitted) {
    const QString giant = QString("очень длинное ").repeated(100);
    // The second argument is the number of lines. A text already cut to the room of its lines
    // fills them at the smallest size, so trying larger ones would be wasted work.
    EXPECT_FALSE(mayFitAboveTheSmallestSize(shownPart(giant, charactersPerShownLine).size(), 1));
    EXPECT_FALSE(
        mayFitAboveTheSmallestSize(shownPart(giant, 4 * charactersPerShownLine).size(), 4));
    EXPECT_TRUE(mayFitAboveTheSmallestSize(QString("Анна Смирнова").size(), 1));
    // Zero and the largest int both stand for no line limit, so even these 1400 characters may
    // fit.
    EXPECT_TRUE(mayFitAboveTheSmallestSize(giant.size(), 0));
    EXPECT_TRUE(mayFitAboveTheSmallestSize(giant.size(), std::numeric_limits<int>::max()));
}

TEST(DisplayText, ContextTextsAreCleanedWhenReadIdsAndAddressesAreNot) {
    const AppContext context = AppContext::fromBytes(QStringLiteral(R"({
        "terminalId": "pos-7", "greetingText": "Привет\u202E!",
        "order": {"id": "o\u0007", "number": "\u0000\u0007",
                  "orderItems": [{"primary": {"name": "Пицца 🍕\u202E", "quantity": 1, "price": 1,
                                              "cost": 1, "modifiers": [{"name": "Сыр\u0000",
                                              "quantity": 1, "price": 0, "cost": 0}]}}],
                  "client": {"name": "Анна\n💐", "imageUrl": "http://x/\u0007a.png"},
                  "loyalty": {"anonymousQrData": "data\u0007", "clientGreetingMessage": "a\r\nb",
                              "promotions": [{"name": "Скидка\u2066", "tags": ["a\nb"]}]}}})")
                                                         .toUtf8());
    EXPECT_EQ(context.greetingText, "Привет!");
    // Stops here if the order was not read, since the next line dereferences it.
    ASSERT_TRUE(context.order.has_value());
    const Order& order = *context.order;
    EXPECT_EQ(order.number, "");  // a number of control characters is an empty number
    EXPECT_EQ(order.orderItems[0].primary.name, "Пицца 🍕");
    EXPECT_EQ(order.orderItems[0].primary.modifiers[0].name, "Сыр");
    // A name is kept to one line, so its break becomes a space; the greeting message below keeps
    // its break.
    EXPECT_EQ(order.client->name, "Анна 💐");
    EXPECT_EQ(order.loyalty.clientGreetingMessage, "a\nb");
    EXPECT_EQ(order.loyalty.promotions[0].name, "Скидка");
    EXPECT_EQ(order.loyalty.promotions[0].tags, QStringList({"a b"}));
    // Data that is not drawn as text stays exactly as sent.
    EXPECT_EQ(order.id, "o\u0007");
    // Removing a character here would make it a different address, and the same goes for the id
    // and the QR data.
    EXPECT_EQ(order.client->imageUrl, "http://x/\u0007a.png");
    EXPECT_EQ(order.loyalty.anonymousQrData, "data\u0007");
}

}  // namespace
