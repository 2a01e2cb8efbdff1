/*
 * Decimal texts and doubles are turned into `Decimal` values, then added, compared, hashed and
 * rescaled, and the results are checked mostly as text. Text is the stricter check: `toString`
 * shows the trailing zeros, while `==` holds for 2 and 2.00 alike. Most tests build their values
 * through `d`, so they rely on the parsing that the first two tests pin down. Several inputs sit
 * on either side of the 64-bit range, where the arithmetic changes its representation and must
 * still give the same answers.
 */
#include <gtest/gtest.h>

#include <QHash>

#include "backend/decimal.h"

namespace {

// Throws on a refused text, so a mistyped literal fails its test with that text in the message
// instead of reading an empty optional.
Decimal d(const char* text) {
    auto value = Decimal::parse(QString::fromLatin1(text));
    if (!value) throw std::invalid_argument(text);
    return *value;
}

TEST(Decimal, ParsesPlainAndExponentTextsKeepingScale) {
    // The scale is the count of fraction digits less the exponent, and not below 0: "1.5e-2" has 1
    // + 2 = 3, "2.50E+1" has 2 - 1 = 1, and "1e3" writes its zeros out at scale 0.
    const std::vector<std::tuple<const char*, QString, int>> cases = {
        {"12.50", "12.50", 2},
        {"-3", "-3", 0},
        {"+7.0", "7.0", 1},
        {"0012.5", "12.5", 1},  // leading zeros are not octal
        {"010", "10", 0},
        {"0.000", "0.000", 3},
        {"-0.05", "-0.05", 2},
        {"1.5e-2", "0.015", 3},
        {"1e3", "1000", 0},
        {"2.50E+1", "25.0", 1},
        {"123456789012345678901234567890.5", "123456789012345678901234567890.5", 1},
        {"999999999999999999", "999999999999999999", 0},      // the last that fits 64 bits
        {"-9999999999999999999", "-9999999999999999999", 0},  // the first that does not
        {"0e5", "0", 0},
        {"000.10e1", "1.0", 1},
    };
    for (const auto& [text, expected, scale] : cases) {
        const Decimal value = d(text);
        EXPECT_EQ(value.toString(), expected) << text;
        EXPECT_EQ(value.scale(), scale) << text;
    }
}

TEST(Decimal, RefusesWhatIsNotADecimalNumber) {
    // The last two are well formed and refused for the size of their exponent, before a short text
    // can ask for a huge number of digits.
    for (const char* text : {"", "-", "abc", "12.", ".5", "1,5", "1.2.3", " 1", "1 ", "1e", "1e+",
                             "0x10", "NaN", "Infinity", "1e999999999", "1e-500"})
        EXPECT_EQ(Decimal::parse(QString::fromLatin1(text)), std::nullopt) << text;
    EXPECT_EQ(Decimal::parse(QString(Decimal::maxDigits + 1, QLatin1Char('9'))), std::nullopt);
}

TEST(Decimal, DoublesGoThroughTheirShortestText) {
    EXPECT_EQ(Decimal::fromDouble(10.1)->toString(), "10.1");
    // The sum of these doubles is not the double nearest 0.3, and its shortest text that reads
    // back the same shows that.
    EXPECT_EQ(Decimal::fromDouble(0.1 + 0.2)->toString(), "0.30000000000000004");
    EXPECT_EQ(Decimal::fromDouble(1e21)->toString(), "1000000000000000000000");
    EXPECT_EQ(Decimal::fromDouble(-2.5)->toString(), "-2.5");
    EXPECT_EQ(Decimal::fromDouble(1.5e-7)->toString(), "0.00000015");
    EXPECT_EQ(Decimal::fromDouble(100.0)->toString(), "100");
    // The smallest positive double: one digit in the 324th place after the point.
    EXPECT_EQ(Decimal::fromDouble(5e-324)->scale(), 324);
    EXPECT_EQ(Decimal::fromDouble(std::numeric_limits<double>::infinity()), std::nullopt);
}

TEST(Decimal, SumsAreExactWithTheLargerScale) {
    EXPECT_EQ((d("1.5") + d("2.25")).toString(), "3.75");
    // 200 and 50 hundredths make 250, so the zero stays in "2.50".
    EXPECT_EQ((d("2") + d("0.50")).toString(), "2.50");
    EXPECT_EQ((d("0.1") + d("0.2")).toString(), "0.3");
    EXPECT_EQ((d("10") - d("0.01")).toString(), "9.99");
    EXPECT_EQ((-d("3.10")).toString(), "-3.10");
    // Past 64 bits the fast path hands over to big integers, both ways.
    EXPECT_EQ((d("9223372036854775807") + d("1")).toString(), "9223372036854775808");
    EXPECT_EQ((d("9223372036854775808") - d("1")).toString(), "9223372036854775807");
    // Without its point the first number is 9223372036854775807, the last that fits. Bringing it
    // to three places multiplies it by ten, so it overflows before anything is added.
    EXPECT_EQ((d("92233720368547758.07") + d("0.001")).toString(), "92233720368547758.071");
    EXPECT_EQ((d("-9223372036854775808") - d("1")).toString(), "-9223372036854775809");
}

TEST(Decimal, ComparesValuesAcrossScales) {
    EXPECT_EQ(d("2"), d("2.00"));
    EXPECT_LT(d("1.99"), d("2"));
    EXPECT_GT(d("-1"), d("-1.5"));
    EXPECT_LT(d("99999999999999999999"), d("100000000000000000000.0"));
    EXPECT_TRUE(d("0.000").isZero());
    EXPECT_EQ(Decimal(), d("0"));
}

// Equal values are one key whatever their scale, beyond 64 bits too; a value stripped of
// its trailing zeros stays that value.
TEST(Decimal, EqualValuesAreOneKey) {
    const struct {
        const char *a, *b;
    } equal[] = {{"2.5", "2.50"},
                 {"0", "0.000"},
                 {"-120", "-120.0"},
                 {"100", "1e2"},
                 {"123456789012345678901234567890", "123456789012345678901234567890.00"},
                 {"9223372036854775807", "9223372036854775807.0"}};
    for (const auto& [a, b] : equal) {
        // `QHash` finds a key by its hash first, so equal values with different hashes would
        // become separate keys.
        EXPECT_EQ(qHash(d(a)), qHash(d(b))) << a << " " << b;
        // `a` is the shortest form of each pair. Stripping stops at the point: "-120.0" becomes
        // "-120", and the zero of the tens stays.
        EXPECT_EQ(d(b).stripped().toString(), QString::fromLatin1(a)) << b;
    }
    QHash<Decimal, int> keys;
    // "1.50", "1.5" and "150e-2" count up one key to 3; the other three texts are a key each,
    // which makes 4.
    for (const char* text : {"1.50", "1.5", "15", "0.15", "-1.5", "150e-2"}) ++keys[d(text)];
    EXPECT_EQ(keys.size(), 4);
    EXPECT_EQ(keys.value(d("1.5")), 3);
}

TEST(Decimal, ChangesScaleWithTheChosenRounding) {
    using R = Decimal::Rounding;
    // `awayFromZero` moves on any dropped digit that is not zero: 1.01 becomes 2, while 2.00 stays
    // 2. A larger scale just adds zeros, whatever the rounding.
    const std::vector<std::tuple<const char*, int, R, QString>> cases = {
        {"1.15", 1, R::halfAwayFromZero, "1.2"},
        {"-1.15", 1, R::halfAwayFromZero, "-1.2"},
        {"1.149", 1, R::halfAwayFromZero, "1.1"},
        {"1.19", 1, R::towardZero, "1.1"},
        {"-1.19", 1, R::towardZero, "-1.1"},
        {"1.01", 0, R::awayFromZero, "2"},
        {"-1.01", 0, R::awayFromZero, "-2"},
        {"2.00", 0, R::awayFromZero, "2"},
        {"2.5", 3, R::towardZero, "2.500"},
        {"12345678901234567890.5", 0, R::halfAwayFromZero, "12345678901234567891"},
    };
    for (const auto& [text, scale, rounding, expected] : cases)
        EXPECT_EQ(d(text).withScale(scale, rounding).toString(), expected) << text;
    EXPECT_EQ(d("2.500").stripped().toString(), "2.5");
    EXPECT_EQ(d("3.00").stripped().toString(), "3");
}

}  // namespace
