// The shared ASCII helpers: upper- and lower-casing touch a to z only, and
// the decimal digits of every width of number the program writes.
#include "platform/dos/AsciiText.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace {

TEST(AsciiText, CaseChangesOnlyTheAsciiLetters) {
    // Every byte but a to z (A to Z) stays: the edges of both ranges, the
    // signs between them, code page 437's accented letters (é 82h, É 90h).
    const std::string bytes = "@AMZ[`amz{09 \x82\x90\x80\xFF";
    std::string upper;
    std::string lower;
    for (char ch : bytes) {
        upper += static_cast<char>(UpperAscii(static_cast<std::uint8_t>(ch)));
        lower += static_cast<char>(LowerAscii(static_cast<std::uint8_t>(ch)));
    }
    EXPECT_EQ(upper, "@AMZ[`AMZ{09 \x82\x90\x80\xFF");
    EXPECT_EQ(lower, "@amz[`amz{09 \x82\x90\x80\xFF");
}

TEST(AsciiText, DecimalDigitsMostSignificantFirst) {
    struct Case {
        std::uint64_t value;
        const char* digits;
    };
    const Case cases[] = {
        {0, "0"},
        {7, "7"},
        {10, "10"},
        {255, "255"},
        {4294967295u, "4294967295"},
        {18446744073709551615u, "18446744073709551615"},
    };
    for (const Case& c : cases) {
        char out[kMaxDecimalDigits];
        const std::size_t count = DecimalDigits(c.value, out);
        EXPECT_EQ(std::string(out, count), c.digits) << c.value;
    }
}

}  // namespace
