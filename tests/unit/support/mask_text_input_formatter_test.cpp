/*
 * Tests a formatter that fits text into a mask, where # takes a digit and the other characters are
 * literals. Field plays the text input: it works out what an edit would give, passes the old and
 * the proposed value to the formatter and keeps what comes back. The formatter remembers its
 * masked and unmasked text between edits, so each field owns one, and changes of text have to go
 * through edit() to keep the two in step.
 */
#include <gtest/gtest.h>

#include "support/text/mask_text_input_formatter.h"

namespace {

// Only # has a rule, so other characters in a mask, such as the +7 and brackets used below, stand
// for themselves.
MaskTextInputFormatter digits(const QString& mask = QStringLiteral("####")) {
    return MaskTextInputFormatter({{QChar(u'#'), QRegularExpression(QStringLiteral("\\d"))}}, mask);
}

// A field driven the way a text input drives it: each edit goes through the formatter.
struct Field {
    MaskTextInputFormatter formatter;
    TextEditValue value{QString(), 0, 0};

    void type(const QString& text) {
        // Each character is an edit of its own and starts from the value the formatter last
        // returned, so after a refused letter the next one goes in at the cursor the formatter
        // left.
        for (const QChar c : text) {
            const int at = value.selectionStart;
            QString proposed = value.text;
            proposed.replace(at, value.selectionEnd - at, c);
            edit({proposed, at + 1, at + 1});
        }
    }
    // Unlike type(), this sends the whole text as one edit, so the formatter has to pick the
    // digits out of it.
    void paste(const QString& text) {
        const int at = value.selectionStart;
        QString proposed = value.text;
        proposed.replace(at, value.selectionEnd - at, text);
        edit({proposed, at + int(text.size()), at + int(text.size())});
    }
    // Removes the selection if there is one, otherwise the character before the cursor. At the
    // start of the text no edit is sent.
    void backspace() {
        const int at = value.selectionStart;
        if (value.selectionEnd > at) {
            edit({QString(value.text).remove(at, value.selectionEnd - at), at, at});
        } else if (at > 0) {
            edit({QString(value.text).remove(at - 1, 1), at - 1, at - 1});
        }
    }
    void selectAll() { value.selectionStart = 0, value.selectionEnd = int(value.text.size()); }
    void edit(const TextEditValue& proposed) {
        value = formatter.formatEditUpdate(value, proposed);
    }
};

TEST(MaskTextInputFormatter, FourDigitMask) {
    const struct {
        const char* what;
        std::function<void(Field&)> steps;
        const char* text;
        int cursor;
    } cases[] = {
        {"typing five digits keeps four", [](Field& f) { f.type("12345"); }, "1234", 4},
        {"a letter changes nothing", [](Field& f) { f.type("12a"); }, "12", 2},
        {"a pasted text keeps its digits", [](Field& f) { f.paste("1a2b3c4d5"); }, "1234", 4},
        {"backspace removes the last digit",
         [](Field& f) {
             f.type("1234");
             f.backspace();
         },
         "123", 3},
        {"a digit typed inside goes in place",
         [](Field& f) {
             f.type("134");
             // The cursor is moved without an edit, as a click would do. Typing 2 into "134" then
             // proposes "1234" with the cursor at 2.
             f.value.selectionStart = f.value.selectionEnd = 1;
             f.type("2");
         },
         "1234", 2},
        {"typing over a selection replaces it",
         [](Field& f) {
             f.type("1234");
             f.selectAll();
             f.type("9");
         },
         "9", 1},
        {"cleared and typed again starts afresh",
         [](Field& f) {
             f.type("1234");
             f.selectAll();
             f.backspace();
             f.type("56");
         },
         "56", 2},
    };
    for (const auto& c : cases) {
        Field field{digits()};
        c.steps(field);
        EXPECT_EQ(field.value.text, QString::fromLatin1(c.text)) << c.what;
        EXPECT_EQ(field.value.selectionStart, c.cursor) << c.what;
        EXPECT_EQ(field.value.selectionEnd, c.cursor) << c.what;
        // The mask has no literals here, so the unmasked text equals the visible one.
        EXPECT_EQ(field.formatter.getUnmaskedText(), QString::fromLatin1(c.text)) << c.what;
    }
}

TEST(MaskTextInputFormatter, LiteralsAreWrittenByTheMaskAndNeverTrail) {
    Field field{digits(QStringLiteral("+7 (###) ###"))};
    field.type("9");
    EXPECT_EQ(field.value.text, "+7 (9");
    field.type("12");
    EXPECT_EQ(field.value.text, "+7 (912");
    field.type("3");
    // A literal is written only once a digit follows it: the closing bracket and the space appear
    // together with the 3.
    EXPECT_EQ(field.value.text, "+7 (912) 3");
    EXPECT_EQ(field.formatter.getUnmaskedText(), "9123");
    field.backspace();
    // Removing the 3 takes the ") " before it along, or the text would end in literals.
    EXPECT_EQ(field.value.text, "+7 (912");
    EXPECT_EQ(field.formatter.getUnmaskedText(), "912");
}

TEST(MaskTextInputFormatter, ANewMaskReformatsAndAnEmptyMaskTakesTheTextAsItIs) {
    Field field{digits(QStringLiteral("########"))};
    field.type("123456");
    field.formatter.updateMask(QStringLiteral("####"));
    // updateMask reformats the text the formatter holds without an edit. The field's own value is
    // not touched by it, so the formatter is asked directly.
    EXPECT_EQ(field.formatter.getMaskedText(), "1234");
    EXPECT_EQ(field.formatter.getUnmaskedText(), "1234");

    Field free{digits(QString())};
    free.type("ab1");
    EXPECT_EQ(free.value.text, "ab1");
    EXPECT_EQ(free.formatter.getUnmaskedText(), "ab1");

    // The same edit reported twice is taken once.
    Field twice{digits()};
    const TextEditValue before = twice.value;
    const TextEditValue proposed{QStringLiteral("1"), 1, 1};
    twice.edit(proposed);
    // The pair is the same as in the edit before, so the old value comes back and the digit is not
    // added again.
    EXPECT_EQ(twice.formatter.formatEditUpdate(before, proposed), before);
    EXPECT_EQ(twice.formatter.getUnmaskedText(), "1");
}

}  // namespace
