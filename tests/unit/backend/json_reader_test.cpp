/*
 * JSON texts are parsed into a `JsonReader` and their fields read back by key as integers,
 * decimals, doubles, texts, lists and objects. Conversion problems show up when a field is read,
 * whereas a malformed text is refused at parsing, before any field can be reached. The later tests
 * are about the parsers kept between messages: trees alive together must not disturb each other,
 * and a very large message must neither spoil the next one nor leave its memory behind.
 */
#include <gtest/gtest.h>

#include <QJsonDocument>

#include "backend/json/json_reader.h"

namespace {

// The byte array is gone once this returns, so the tests depend on a reader that does not need the
// caller's bytes to stay alive.
JsonReader read(const char* json) {
    return JsonReader::parse(QByteArray(json));
}

TEST(JsonReader, NumbersReadAsTheyWereWritten) {
    const JsonReader json = read(
        R"({"two":2.0,"exact":9007199254740993,"max":9223372036854775807,"huge":18446744073709551615,)"
        R"("half":-0.5,"tiny":1e-7,"text":"12.50"})");
    EXPECT_EQ(json.integer(QLatin1String("two")), 2);
    EXPECT_EQ(json.decimal(QLatin1String("two")).toString(), "2");
    // This is 2^53 + 1, which a double cannot hold; read through one, it would come back as
    // 9007199254740992.
    EXPECT_EQ(json.integer(QLatin1String("exact")), 9007199254740993);
    EXPECT_EQ(json.integer(QLatin1String("max")), std::numeric_limits<qint64>::max());
    EXPECT_EQ(json.integer(QLatin1String("half")), 0);  // toward zero
    EXPECT_EQ(json.decimal(QLatin1String("half")).toString(), "-0.5");
    // A decimal sent as text keeps its scale, while the number 2.0 above loses its zero.
    EXPECT_EQ(json.decimal(QLatin1String("text")).toString(), "12.50");
    EXPECT_DOUBLE_EQ(json.real(QLatin1String("tiny")), 1e-7);
    // 2^64 - 1 parses as a number but is too large for a signed 64-bit integer. Reading it as one
    // throws instead of wrapping to -1, and as a double it is rounded.
    EXPECT_THROW(json.integer(QLatin1String("huge")), JsonReadError);  // past 64 bits
    EXPECT_DOUBLE_EQ(json.real(QLatin1String("huge")), 18446744073709551615.0);
}

TEST(JsonReader, AbsentNullAndRepeatedKeys) {
    const JsonReader json = read(R"({"a":1,"n":null,"a":3,"o":{},"p":{"x":[1,"y",null]}})");
    EXPECT_EQ(json.integer(QLatin1String("a")), 3);  // the last of repeated keys
    EXPECT_TRUE(json.isAbsent(QLatin1String("n")));
    EXPECT_TRUE(json.isAbsent(QLatin1String("missing")));
    // An explicit null takes the default just as a missing key would; `value` below still tells
    // the two apart.
    EXPECT_EQ(json.text(QLatin1String("n"), QStringLiteral("default")), "default");
    EXPECT_FALSE(json.isNonEmptyObject(QLatin1String("o")));
    EXPECT_TRUE(json.isNonEmptyObject(QLatin1String("p")));
    EXPECT_TRUE(json.value(QLatin1String("missing")).isUndefined());
    EXPECT_TRUE(json.value(QLatin1String("n")).isNull());
    EXPECT_EQ(QJsonDocument(json.requiredObject(QLatin1String("p"))).toJson(QJsonDocument::Compact),
              R"({"x":[1,"y",null]})");
    EXPECT_THROW(json.requiredText(QLatin1String("n")), JsonReadError);
}

TEST(JsonReader, MalformedTextFailsAsAWhole) {
    // Beyond broken syntax, this refuses a root that is not an object, a byte that is not UTF-8,
    // an integer of 30 digits and 2000 nested arrays. The last must end in an error, not in
    // exhausted stack.
    for (const QByteArray& bytes :
         {QByteArray(), QByteArray("{"), QByteArray("[]"), QByteArray("\"text\""),
          QByteArray(R"({"a":1} trailing)"), QByteArray("{\"a\":\"\xff\"}"),
          QByteArray(R"({"a":123456789012345678901234567890})"), QByteArray(2000, '[')}) {
        // Names the input in a failure, cut to 40 bytes because one of them is 2000 long.
        SCOPED_TRACE(bytes.left(40).toStdString());
        // Caught by hand because the message is checked as well as the type.
        try {
            JsonReader::parse(bytes);
            FAIL() << "accepted";
        } catch (const JsonReadError& error) {
            EXPECT_TRUE(QString(error.what()).startsWith("Malformed JSON")) << error.what();
        }
        EXPECT_THROW(JsonReader::parseObject(bytes), JsonReadError);
    }
}

// Buffers with and without room past their end, one far larger than the kept parsers: each
// reads the same, and a small message after the large one still reads.
TEST(JsonReader, EveryBufferAndSizeReadsTheSame) {
    const QByteArray small = R"({"name":"Борщ","lines":[{"q":1},{"q":2}]})";
    QByteArray roomy = small;
    // `reserve` gives `roomy` a buffer of its own, so `small` does not gain the extra room.
    roomy.reserve(small.size() + 256);
    QByteArray large = "{\"lines\":[";
    for (int i = 0; i < 40000; ++i)
        large += (i ? ",{\"q\":" : "{\"q\":") + QByteArray::number(i) + '}';
    large += "]}";
    // Adds up the "q" of each line through nested readers, so a wrong or missing element changes
    // the total.
    const auto sum = [](const JsonReader& json) {
        qint64 total = 0;
        for (qint64 q : json.list(QLatin1String("lines"), [](const JsonReader& line) {
                 return line.integer(QLatin1String("q"));
             }))
            total += q;
        return total;
    };
    // `fromRawData` wraps the bytes of `small` without copying them, so `small` must outlive the
    // call.
    EXPECT_EQ(sum(JsonReader::parse(QByteArray::fromRawData(small.data(), small.size()))), 3);
    EXPECT_EQ(sum(JsonReader::parse(roomy)), 3);
    // The values run from 0 to 39999, so their sum is 40000 * 39999 / 2 = 799980000.
    EXPECT_EQ(sum(JsonReader::parse(large)), qint64(40000) * 39999 / 2);
    const JsonReader again = JsonReader::parse(small);
    EXPECT_EQ(again.text(QLatin1String("name")), "Борщ");
    // A reader made from a Qt object, with no parser involved, must give the same sum.
    EXPECT_EQ(sum(JsonReader(QJsonDocument::fromJson(small).object())), 3);
}

// Readers of two texts alive at once (a record read while another is being read) keep their
// own trees.
TEST(JsonReader, TwoTreesAtOnce) {
    // All three are parsed before the first is read: were they to share one tree, the first two
    // would also answer "third".
    const JsonReader first = read(R"({"name":"first"})");
    const JsonReader second = read(R"({"name":"second"})");
    const JsonReader third = read(R"({"name":"third"})");
    EXPECT_EQ(first.text(QLatin1String("name")), "first");
    EXPECT_EQ(second.text(QLatin1String("name")), "second");
    EXPECT_EQ(third.text(QLatin1String("name")), "third");
}

// The parsers kept for the next messages: one grown for an order of a few hundred lines
// stays, one grown for thousands of lines is let go with its buffers (about 14 bytes for
// each byte of room).
TEST(JsonReader, KeepsParsersOnlyForOrdinaryMessages) {
    // A line takes about 65 bytes, so 300 lines make some 20 KB and 12000 about 800 KB.
    const auto message = [](int lines) {
        QByteArray items;
        for (int i = 0; i < lines; ++i)
            items += (i ? "," : "") + QByteArray(R"({"productName":"Блюдо )") +
                     QByteArray::number(i) + R"(","amount":1,"resultSum":"100.00"})";
        return "{\"orderItems\":[" + items + "]}";
    };
    const QByteArray ordinary = message(300);
    const QByteArray huge = message(12000);
    // These bounds keep the test meaningful if the message changes: `ordinary` must stay small
    // enough to keep its parser, and `huge` too large for it.
    ASSERT_LT(ordinary.size(), 256 * 1024);
    ASSERT_GT(huge.size(), 600 * 1024);
    ASSERT_LT(huge.size(), 1024 * 1024);
    for (const QByteArray& bytes : {ordinary, huge, ordinary}) {
        // The reader is a temporary that is gone before the next statement, so its parser has been
        // given back or let go when the capacity is measured.
        EXPECT_EQ(JsonReader::parse(bytes).value(QLatin1String("orderItems")).toArray().size(),
                  bytes == huge ? 12000 : 300);
        EXPECT_LE(JsonReader::keptParsersCapacity(), std::size_t(2 * 256 * 1024));
    }
    // Without this lower bound, keeping no parser at all would pass too. The last message was
    // ordinary, so room for at least its size must remain after the huge one.
    EXPECT_GE(JsonReader::keptParsersCapacity(), std::size_t(ordinary.size()));
}

}  // namespace
