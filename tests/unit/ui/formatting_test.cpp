/*
 * Pins down the exact text of amounts: digit grouping, cents, rounding, currency, counters and the
 * plural word. Most tests walk a table of inputs and expected strings, with d() parsing the
 * decimals and nb() putting in the no-break spaces. ToolsMapperDecimal works on exact decimals,
 * while ToolsMapper takes doubles and has to hide their binary error. The plural word comes from a
 * function set at run time, which the test that sets it clears again.
 */
#include <gtest/gtest.h>

#include <limits>

#include "ui/order/formats_bridge.h"
#include "ui/order/tools_mapper.h"
#include "ui/order/tools_mapper_decimal.h"

namespace {

// Throws on text that doesn't parse, so a typo in a table fails the test instead of comparing some
// other value.
Decimal d(const char* text) {
    auto value = Decimal::parse(QString::fromLatin1(text));
    if (!value) throw std::invalid_argument(text);
    return *value;
}

// "␣" in the expectations stands for the no-break space.
QString nb(const char* text) {
    return QString::fromUtf8(text).replace(QStringLiteral("␣"), QString(QChar(0x00A0)));
}

TEST(ToolsMapperDecimal, FormatsMoneyWithGroupingAndOptionalCents) {
    struct Case {
        const char* value;
        const char* twoAfterDot;
        const char* optionalDot;
    };
    // Groups are counted from the right and short cents are padded, so 1234.5 gives 1␣234.50. The
    // optional form drops the cents only when they are all zero: 2.000 becomes 2, but 0.5 becomes
    // 0.50. The 30-digit values exceed both a 64-bit integer and a double's precision, so they
    // fail if the code goes through either.
    const std::vector<Case> cases = {
        {"0", "0.00", "0"},
        {"0.000", "0.00", "0"},
        {"0.5", "0.50", "0.50"},
        {"2.000", "2.00", "2"},
        {"12.345", "12.345", "12.345"},  // never rounded
        {"123", "123.00", "123"},
        {"1234", "1␣234.00", "1␣234"},
        {"1234.5", "1␣234.50", "1␣234.50"},
        {"1500", "1␣500.00", "1␣500"},
        {"999999.99", "999␣999.99", "999␣999.99"},
        {"1000000", "1␣000␣000.00", "1␣000␣000"},
        // The minus sign stays at the digits and never starts a group of its own.
        {"-123", "-123.00", "-123"},
        {"-1234", "-1␣234.00", "-1␣234"},
        {"-0.5", "-0.50", "-0.50"},
        {"-123456.70", "-123␣456.70", "-123␣456.70"},
        {"123456789012345678901234567890.5", "123␣456␣789␣012␣345␣678␣901␣234␣567␣890.50",
         "123␣456␣789␣012␣345␣678␣901␣234␣567␣890.50"},
        {"-123456789012345678901234567890", "-123␣456␣789␣012␣345␣678␣901␣234␣567␣890.00",
         "-123␣456␣789␣012␣345␣678␣901␣234␣567␣890"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ToolsMapperDecimal::roundPrice_twoAfterDot(d(c.value)), nb(c.twoAfterDot))
            << c.value;
        EXPECT_EQ(ToolsMapperDecimal::roundPrice_optionalDot(d(c.value)), nb(c.optionalDot))
            << c.value;
    }
}

TEST(ToolsMapperDecimal, RoundsToWholeUnitsByTheContextRule) {
    struct Case {
        const char* value;
        RoundingRule rule;
        const char* rounded;
    };
    // down goes towards minus infinity and up towards plus infinity, not to and from zero: -0.5
    // becomes -1 or 0, and that 0 carries no minus sign. Whole values stay as they are, and none
    // keeps even the trailing zero of 1234.40.
    const std::vector<Case> cases = {
        {"1234.40", RoundingRule::none, "1234.40"},
        {"1234.40", RoundingRule::down, "1234"},
        {"1234.40", RoundingRule::up, "1235"},
        {"1234.00", RoundingRule::up, "1234"},
        {"-0.5", RoundingRule::down, "-1"},
        {"-0.5", RoundingRule::up, "0"},
        {"-2", RoundingRule::down, "-2"},
        {"0", RoundingRule::up, "0"},
        {"0.01", RoundingRule::up, "1"},
        {"123456789012345678901234567890.01", RoundingRule::up, "123456789012345678901234567891"},
    };
    for (const auto& c : cases) {
        const Decimal rounded = ToolsMapperDecimal::roundByRule(d(c.value), c.rule);
        EXPECT_EQ(rounded.toString(), QString::fromLatin1(c.rounded)) << c.value;
    }
    // The scale has to drop to 0 as well, or the result would print with decimals again.
    EXPECT_EQ(ToolsMapperDecimal::roundByRule(d("1.5"), RoundingRule::down).scale(), 0);
}

TEST(ToolsMapperDecimal, ShowsCentsOnlyWhenTheyAreThere) {
    // The choice is made on the amount rounded to cents: 0.004 rounds to 0.00 and shows none,
    // 0.005 rounds to 0.01 and shows two.
    const std::vector<std::pair<const char*, int>> cases = {
        {"0", 0}, {"150", 0}, {"150.00", 0}, {"12.5", 2}, {"0.004", 0}, {"0.005", 2}, {"-0.01", 2},
    };
    for (const auto& [value, places] : cases)
        EXPECT_EQ(ToolsMapperDecimal::decimalPlaces(d(value)), places) << value;
    // Unlike the roundPrice functions above, fixed() does round, with halves going away from zero:
    // 1234.5 to 1235 and -1234.405 to -1234.41.
    EXPECT_EQ(ToolsMapperDecimal::fixed(d("1234.4"), 0), nb("1␣234"));
    EXPECT_EQ(ToolsMapperDecimal::fixed(d("1234.5"), 0), nb("1␣235"));
    EXPECT_EQ(ToolsMapperDecimal::fixed(d("-1234.405"), 2), nb("-1␣234.41"));
}

TEST(ToolsMapperDecimal, CurrencyFollowsTheAmountAfterAPlainSpace) {
    EXPECT_EQ(ToolsMapperDecimal::currencySuffix(QStringLiteral("₽"), true),
              QStringLiteral(" ₽"));
    // The flag asks for upper case; the ₽ sign has no case and comes out unchanged.
    EXPECT_EQ(ToolsMapperDecimal::currencySuffix(QStringLiteral("руб."), true),
              QStringLiteral(" РУБ."));
    EXPECT_EQ(ToolsMapperDecimal::currencySuffix(QStringLiteral("руб."), false),
              QStringLiteral(" руб."));
}

TEST(ToolsMapper, PointsRoundFromTheirShortestTextHalvesAwayFromZero) {
    // The double nearest 1.005 lies slightly below it, so rounding the binary value would give
    // 1.00. Its shortest text is "1.005", which rounds to 1.01. NaN and infinity have no digits to
    // show and print as zero.
    const std::vector<std::tuple<double, const char*, const char*>> cases = {
        {0.0, "0.00", "0"},
        {150.0, "150.00", "150"},
        {12.5, "12.50", "12.50"},
        {1.15, "1.15", "1.15"},  // not a truncated 1.14
        {1.155, "1.16", "1.16"},
        {1.005, "1.01", "1.01"},
        {-2.345, "-2.35", "-2.35"},
        {0.001, "0.00", "0"},
        {1234567.891, "1␣234␣567.89", "1␣234␣567.89"},
        {-1234.0, "-1␣234.00", "-1␣234"},
        {std::numeric_limits<double>::quiet_NaN(), "0.00", "0"},
        {std::numeric_limits<double>::infinity(), "0.00", "0"},
    };
    for (const auto& [value, two, optional] : cases) {
        EXPECT_EQ(ToolsMapper::roundPrice_twoAfterDot(value), nb(two)) << value;
        EXPECT_EQ(ToolsMapper::roundPrice_optionalDot(value), nb(optional)) << value;
    }
    // This one doesn't group the thousands.
    EXPECT_EQ(ToolsMapper::twoAfterDot(1234.5), QStringLiteral("1234.50"));
}

TEST(ToolsMapper, CounterFramesGroupLikeEveryOtherAmount) {
    EXPECT_EQ(FormatsBridge::counterText(1500, 0), nb("1␣500"));
    EXPECT_EQ(FormatsBridge::counterText(1500, 2), nb("1␣500.00"));
    // The value is rounded to the given places, here 1234.5 to 1235, and then set between prefix
    // and suffix. Those are added as they are, so the space before ₽ stays a plain one.
    EXPECT_EQ(FormatsBridge::counterText(1234.5, 0, {}, QStringLiteral(" ₽")), nb("1␣235 ₽"));
    EXPECT_EQ(FormatsBridge::counterText(150, 0, QStringLiteral("\u2014")), nb("\u2014150"));
    EXPECT_EQ(FormatsBridge::counterText(-1234.4, 0), nb("-1␣234"));
    EXPECT_EQ(FormatsBridge::counterText(63, 0, QStringLiteral("+ ")), QStringLiteral("+ 63"));
}

TEST(ToolsMapper, PluralWordComesFromTheWiredTranslations) {
    // With no function set the word is empty, so this check has to come before setPluralBonus.
    EXPECT_EQ(ToolsMapper::pluralBonus(5), QString());
    ToolsMapper::setPluralBonus([](qint64 n) {
        return n % 10 == 1 && n % 100 != 11 ? QStringLiteral("Балл") : QStringLiteral("Баллов");
    });
    // 21 ends in 1 and takes the singular; 11 does too, but is excluded by its remainder of 11
    // modulo 100.
    EXPECT_EQ(ToolsMapper::pluralBonus(21), QStringLiteral("Балл"));
    EXPECT_EQ(ToolsMapper::pluralBonus(11), QStringLiteral("Баллов"));
    // The function is static state shared by the whole test program; clearing it keeps other tests
    // independent of this one.
    ToolsMapper::setPluralBonus({});
}

TEST(FormatsBridge, FillTakesTheValueLiterally) {
    // Just the first %s is filled. "$&" would stand for the matched text in some replacement
    // syntaxes, but has to appear here unchanged. A text without %s comes back as it was and the
    // value is dropped.
    EXPECT_EQ(FormatsBridge::fill(QStringLiteral("Спасибо, %s! %s"), QStringLiteral("$& Анна")),
              QStringLiteral("Спасибо, $& Анна! %s"));
    EXPECT_EQ(FormatsBridge::fill(QStringLiteral("Спасибо!"), QStringLiteral("Анна")),
              QStringLiteral("Спасибо!"));
}

}  // namespace
