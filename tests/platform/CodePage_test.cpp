// The code page table, the way back from Unicode, UTF-8 decoding and the
// plain ASCII stand-ins.
#include "platform/dos/CodePage.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// All 256 glyphs, sixteen to a row, as the PC shows them. FFh is a no-break
// space, written as an escape so that it can be seen.
const char* const kAllGlyphs[16] = {
    " ☺☻♥♦♣♠•◘○◙♂♀♪♫☼",
    "►◄↕‼¶§▬↨↑↓→←∟↔▲▼",
    " !\"#$%&'()*+,-./",
    "0123456789:;<=>?",
    "@ABCDEFGHIJKLMNO",
    "PQRSTUVWXYZ[\\]^_",
    "`abcdefghijklmno",
    "pqrstuvwxyz{|}~⌂",
    "ÇüéâäàåçêëèïîìÄÅ",
    "ÉæÆôöòûùÿÖÜ¢£¥₧ƒ",
    "áíóúñÑªº¿⌐¬½¼¡«»",
    "░▒▓│┤╡╢╖╕╣║╗╝╜╛┐",
    "└┴┬├─┼╞╟╚╔╩╦╠═╬╧",
    "╨╤╥╙╘╒╓╫╪┘┌█▄▌▐▀",
    "αßΓπΣσµτΦΘΩδ∞φε∩",
    "≡±≥≤⌠⌡÷≈°∙·√ⁿ²■\u00A0",
};

const char* const kAllFallbacks[16] = {
    " oo*****#o#oo***", "><|!PS-|^v><L-^v", " !\"#$%&'()*+,-./", "0123456789:;<=>?",
    "@ABCDEFGHIJKLMNO", "PQRSTUVWXYZ[\\]^_", "`abcdefghijklmno", "pqrstuvwxyz{|}~^",
    "CueaaaaceeeiiiAA", "EaAooouuyOUcLYPf", "aiounNao?--//!<>", "###|++++++|+++++",
    "++++-++++++++=++", "+++++++++++#####", "aBGpSsutFOOd8fen", "=+><()/~o..vn2# ",
};

std::string GlyphRow(int row) {
    std::string text;
    for (int i = 0; i < 16; ++i) {
        char utf8[4];
        const std::size_t n = GlyphUtf8(static_cast<std::uint8_t>(row * 16 + i), utf8);
        text.append(utf8, n);
    }
    return text;
}

TEST(CodePage, EveryGlyphInUtf8) {
    for (int row = 0; row < 16; ++row) {
        SCOPED_TRACE(row * 16);
        EXPECT_EQ(GlyphRow(row), kAllGlyphs[row]);
    }
}

TEST(CodePage, EveryGlyphMapsBackToItsCode) {
    for (int ch = 1; ch < 256; ++ch) {
        SCOPED_TRACE(ch);
        EXPECT_EQ(Cp437FromUnicode(GlyphOf(static_cast<std::uint8_t>(ch))), ch);
    }
}

TEST(CodePage, CodePointsOutsideTheTable) {
    struct Case {
        char32_t code_point;
        int expected;
    };
    const Case cases[] = {
        {0x0000, -1},   // a control code point has no glyph
        {0x000A, -1},
        {0x001B, -1},
        {0x007F, -1},   // DEL itself: 7Fh is the house glyph
        {0x0080, -1},
        {0x20AC, -1},   // the euro sign came after code page 437
        {0x1F600, -1},
        {0x03B2, 0xE1}, // beta is drawn as the sharp s
        {0x03BC, 0xE6}, // mu as the micro sign
        {0x0020, 0x20},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<unsigned>(c.code_point));
        EXPECT_EQ(Cp437FromUnicode(c.code_point), c.expected);
    }
}

TEST(CodePage, DecodeUtf8) {
    struct Case {
        const char* bytes;
        std::size_t count;
        char32_t code_point;
        std::size_t used;
    };
    const Case cases[] = {
        {"A", 1, 0x41, 1},
        {"é!", 3, 0xE9, 2},
        {"═", 3, 0x2550, 3},
        {"\xF0\x9F\x98\x80", 4, 0x1F600, 4},
        {"═", 2, 0xFFFD, 1},            // cut short
        {"\x80", 1, 0xFFFD, 1},          // a stray continuation byte
        {"\xC0\xAF", 2, 0xFFFD, 1},      // overlong slash
        {"\xE0\x80\xAF", 3, 0xFFFD, 1},  // overlong in three bytes
        {"\xED\xA0\x80", 3, 0xFFFD, 1},  // a surrogate
        {"\xF4\x90\x80\x80", 4, 0xFFFD, 1},  // above U+10FFFF
        {"\xC3(", 2, 0xFFFD, 1},         // lead byte without its continuation
        {"\xFF", 1, 0xFFFD, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bytes);
        std::size_t used = 99;
        EXPECT_EQ(DecodeUtf8(reinterpret_cast<const std::uint8_t*>(c.bytes), c.count, used),
                  c.code_point);
        EXPECT_EQ(used, c.used);
    }
}

TEST(CodePage, AsciiFallbackForEveryCode) {
    for (int row = 0; row < 16; ++row) {
        SCOPED_TRACE(row * 16);
        std::string text;
        for (int i = 0; i < 16; ++i) text += AsciiFallback(static_cast<std::uint8_t>(row * 16 + i));
        EXPECT_EQ(text, kAllFallbacks[row]);
    }
}

}  // namespace
