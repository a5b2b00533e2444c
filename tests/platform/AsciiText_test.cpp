// The shared ASCII helpers: upper- and lower-casing touch a to z only, and
// the decimal digits of every width of number the program writes.
#include "platform/dos/AsciiText.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace {

TEST(AsciiText, CaseChangesOnlyTheAsciiLetters) {
    for (int ch = 0; ch < 256; ++ch) {
        const auto byte = static_cast<std::uint8_t>(ch);
        const bool lower = ch >= 'a' && ch <= 'z';
        const bool upper = ch >= 'A' && ch <= 'Z';
        EXPECT_EQ(UpperAscii(byte), lower ? ch - 32 : ch) << ch;
        EXPECT_EQ(LowerAscii(byte), upper ? ch + 32 : ch) << ch;
    }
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
