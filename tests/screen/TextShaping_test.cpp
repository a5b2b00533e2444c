// The text shaping helpers and the number text: pure functions, tested by
// their results alone.
#include "screen/TextShaping.h"

#include <gtest/gtest.h>

#include <string>

#include "screen/NumberText.h"

namespace {

// Feeds literals to the text helpers and compares what they return, with no machine or screen
// involved. Bytes turns a result into a std::string by its stored length, so characters above 127
// and full 255-character texts compare exactly. The tables lean on the edges: the ends of the
// letter ranges, widths of 0 and 255, empty texts and the smallest 32-bit number.
std::string Bytes(const ShortText<>& text) {
    return std::string(reinterpret_cast<const char*>(text.chars), text.length);
}

// INT32_MIN has no positive counterpart in 32 bits, so code that simply negates the value before
// taking its digits would overflow on the last row.
TEST(NumberText, GivesEveryDigitAndTheSignOnlyWhenNegative) {
    struct Case {
        std::int32_t value;
        const char* text;
    } const cases[] = {
        {0, "0"},
        {7, "7"},
        {10, "10"},
        {-1, "-1"},
        {-10, "-10"},
        {1000000, "1000000"},
        {2147483647, "2147483647"},
        {-2147483647, "-2147483647"},
        {INT32_MIN, "-2147483648"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(Bytes(NumberText(c.value)), c.text);
    }
}

// The characters next to the ranges are the test here: ` and { enclose a to z, @ and [ enclose A
// to Z, and a comparison off by one would change one of them.
TEST(CaseCopies, ChangeOnlyTheirOwnLetterRange) {
    struct Case {
        const char* name;
        ShortText<> (*copy)(ShortText<>);
        // A hex escape takes in all the hex digits that follow it, so the literals are split after
        // \x82 and \x90 to keep the 2 a character of its own.
        const char* from;
        const char* to;
    } const cases[] = {
        // \x82 is é, which keeps its case; so do digits, colon, backslash and full stop.
        {"upper, path", UpperCopy, "c:\\data\\caf\x82" "2.dbf", "C:\\DATA\\CAF\x82" "2.DBF"},
        {"upper, range ends", UpperCopy, "`az{@AZ[", "`AZ{@AZ["},
        {"upper, high bytes", UpperCopy, "\xe1\x84\xff", "\xe1\x84\xff"},
        {"upper, empty", UpperCopy, "", ""},
        {"lower, path", LowerCopy, "C:\\DATA\\CAF\x90" "2.DBF", "c:\\data\\caf\x90" "2.dbf"},
        {"lower, range ends", LowerCopy, "@AZ[`az{", "@az[`az{"},
        {"lower, empty", LowerCopy, "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Bytes(c.copy(c.from)), c.to);
    }
}

TEST(RepeatChar, GivesCountCopies) {
    EXPECT_EQ(RepeatChar(0, 'x').length, 0);
    // 196 is 0xC4, the same byte as the char literal, whether or not char is signed.
    EXPECT_EQ(Bytes(RepeatChar(78, 196)), std::string(78, '\xc4'));
    EXPECT_EQ(Bytes(RepeatChar(255, 'z')), std::string(255, 'z'));
}

// A text that is too long loses its end even when justified right: 12345678901 in 10 becomes
// 1234567890. Centring puts half the spare before, rounded down: abc in 8 leaves 5, so 2 go before
// and 3 after.
TEST(Justify, GivesExactlyWidthCharacters) {
    using Justifier = ShortText<> (*)(const ShortText<>&, std::uint8_t, std::uint8_t);
    struct Case {
        const char* name;
        Justifier justify;
        const char* text;
        std::uint8_t width;
        const char* result;
    } const cases[] = {
        {"right, one digit in 2", RightJustify, "7", 2, "-7"},
        {"right, exact fit", RightJustify, "123", 3, "123"},
        {"right, too long keeps its start", RightJustify, "12345678901", 10, "1234567890"},
        {"right, width 0", RightJustify, "abc", 0, ""},
        {"right, empty text", RightJustify, "", 3, "---"},
        {"left, spare after", LeftJustify, "abc", 5, "abc--"},
        {"left, too long keeps its start", LeftJustify, "abcdef", 4, "abcd"},
        {"left, width 0", LeftJustify, "abc", 0, ""},
        {"left, empty text", LeftJustify, "", 3, "---"},
        {"centre, odd spare goes after", CentreJustify, "abc", 8, "--abc---"},
        {"centre, even spare", CentreJustify, "ab", 6, "--ab--"},
        {"centre, one spare", CentreJustify, "ab", 3, "ab-"},
        {"centre, too long keeps its start", CentreJustify, "abcdef", 4, "abcd"},
        {"centre, width 0", CentreJustify, "abc", 0, ""},
        {"centre, empty text", CentreJustify, "", 3, "---"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Bytes(c.justify(c.text, c.width, '-')), c.result);
    }
}

// 255 is the largest length one byte can hold, and a byte counter looping up to and including it
// would wrap to 0 and not end.
TEST(Justify, FillsUpTo255Characters) {
    EXPECT_EQ(Bytes(RightJustify("x", 255, ' ')), std::string(254, ' ') + "x");
    EXPECT_EQ(Bytes(CentreJustify("", 255, '=')), std::string(255, '='));
}

}  // namespace
