// The code page table, the way back from Unicode, UTF-8 decoding and the
// plain ASCII stand-ins; the other display code pages' fonts against the
// host's iconv, and the display's switch between them.
#include "platform/dos/CodePage.h"

#ifndef _WIN32
#include <iconv.h>
#endif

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

#ifndef _WIN32  // the host's iconv is the C library's on POSIX systems
// The character a code page's byte stands for, as the host's iconv says:
// 0 where iconv knows none.
char32_t IconvCharacter(const std::string& iconv_name, std::uint8_t byte) {
    iconv_t cd = iconv_open("UTF-32LE", iconv_name.c_str());
    if (cd == reinterpret_cast<iconv_t>(-1)) return 0;
    char in[1] = {static_cast<char>(byte)};
    unsigned char out[8] = {};
    char* in_at = in;
    char* out_at = reinterpret_cast<char*>(out);
    std::size_t in_left = 1;
    std::size_t out_left = sizeof out;
    const std::size_t done = iconv(cd, &in_at, &in_left, &out_at, &out_left);
    iconv_close(cd);
    if (done == static_cast<std::size_t>(-1) || sizeof out - out_left != 4) return 0;
    return static_cast<char32_t>(out[0] | out[1] << 8 | out[2] << 16 | out[3] << 24);
}

bool LinePiece(char32_t code_point) { return code_point >= 0x2500 && code_point <= 0x257F; }

// Each font shows what its code page holds, byte for byte, but where code
// page 437 has a line piece that the code page puts a letter on: there the
// font keeps code page 437's piece and shows the letter on a byte where the
// code page has a line piece of its own. A byte the code page leaves
// undefined shows code page 437's glyph.
TEST(CodePage, EveryDisplayFontAgreesWithTheHostsIconv) {
    const ScreenFont& font437 = DisplayFontAt(0);
    EXPECT_EQ(font437.code_page, 437);
    for (std::size_t index = 1; index < kDisplayFonts; ++index) {
        const ScreenFont& font = DisplayFontAt(index);
        const std::string iconv_name = "CP" + std::to_string(font.code_page);
        SCOPED_TRACE(iconv_name);
        ASSERT_NE(IconvCharacter(iconv_name, 'A'), 0u) << "the host's iconv lacks it";
        const char16_t* upper_half = DisplayCodePageUpperHalf(font.code_page);
        ASSERT_NE(upper_half, nullptr);
        int moved = 0;
        for (int ch = 0; ch < 256; ++ch) {
            SCOPED_TRACE(ch);
            const auto byte = static_cast<std::uint8_t>(ch);
            if (ch < 0x80) {
                EXPECT_EQ(font.glyphs[ch], font437.glyphs[ch]);
                continue;
            }
            const char32_t own = IconvCharacter(iconv_name, byte);
            EXPECT_EQ(upper_half[ch - 0x80], own == 0 ? 0xFFFD : own);
            if (font.glyphs[ch] == own) continue;
            if (own == 0) {
                EXPECT_EQ(font.glyphs[ch], font437.glyphs[ch]);
            } else if (LinePiece(own)) {
                // A spare place: it shows a letter moved from the frame's places.
                EXPECT_FALSE(LinePiece(font.glyphs[ch]));
            } else {
                ++moved;
                EXPECT_EQ(font.glyphs[ch], font437.glyphs[ch]);
                EXPECT_TRUE(LinePiece(font437.glyphs[ch]));
                const int now = FontByteOf(font, own);
                ASSERT_GE(now, 0x80) << "the letter is shown somewhere";
                EXPECT_TRUE(LinePiece(IconvCharacter(iconv_name, static_cast<std::uint8_t>(now))));
            }
        }
        // Code pages 850, 852 and 857 have letters on nine of the frame's
        // places; the others keep code page 437's line pieces.
        const bool lacks_frame = font.code_page == 850 || font.code_page == 852 || font.code_page == 857;
        EXPECT_EQ(moved, lacks_frame ? 9 : 0);
    }
}
#endif

TEST(CodePage, TheDisplaySwitchesItsFontAndFileNamesKeepCodePage437) {
    struct Case {
        std::uint16_t display;
        std::uint8_t ch;
        const char* glyph;
        char ascii;
    };
    const Case cases[] = {
        {437, 0x80, "Ç", 'C'}, {866, 0x80, "А", 'A'}, {866, 0x9F, "Я", 'A'}, {866, 0xF0, "Ё", 'E'},
        {737, 0x80, "Α", 'A'}, {737, 0xE1, "ά", 'a'}, {862, 0x80, "א", 'a'}, {862, 0xA0, "á", 'a'},
        {852, 0x9D, "Ł", 'L'}, {857, 0x8D, "ı", 'i'}, {850, 0x9B, "ø", 'o'},
        // The frame's pieces in every font.
        {850, 0xD6, "╓", '+'}, {852, 0xB7, "╖", '+'}, {857, 0xBD, "╜", '+'}, {866, 0xC4, "─", '-'},
        {737, 0xBA, "║", '|'}, {862, 0xD7, "╫", '+'},
        // The stand-in for a letter without a glyph.
        {852, 0xFE, "■", '#'}, {862, 0xFE, "■", '#'},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.display) + " " + std::to_string(c.ch));
        ASSERT_TRUE(SelectDisplayCodePage(c.display));
        EXPECT_EQ(DisplayFont().code_page, c.display);
        char utf8[4];
        EXPECT_EQ(std::string(utf8, GlyphUtf8(c.ch, utf8)), c.glyph);
        const std::uint32_t packed = GlyphUtf8Packed(c.ch);
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(&packed), packed >> 24), c.glyph);
        EXPECT_EQ(AsciiFallback(c.ch), c.ascii);
        EXPECT_EQ(FontByteOf(DisplayFont(), GlyphOf(c.ch)), c.ch);
        // A DOS file name's byte is code page 437's whatever the display shows.
        const std::uint32_t in437 = DisplayFontAt(0).utf8[c.ch];
        EXPECT_EQ(std::string(utf8, Cp437Utf8(c.ch, utf8)),
                  std::string(reinterpret_cast<const char*>(&in437), in437 >> 24));
    }
    // A code page without a font leaves the display as it is.
    EXPECT_FALSE(SelectDisplayCodePage(1251));
    EXPECT_FALSE(SelectDisplayCodePage(0));
    EXPECT_EQ(DisplayFont().code_page, 862);
    SelectDisplayCodePage(437);
}

TEST(CodePage, EveryFontsAsciiIsPrintable) {
    for (std::size_t index = 0; index < kDisplayFonts; ++index) {
        const ScreenFont& font = DisplayFontAt(index);
        SCOPED_TRACE(font.code_page);
        for (int ch = 0; ch < 256; ++ch) {
            EXPECT_GE(font.ascii[ch], 0x20) << ch;
            EXPECT_LE(font.ascii[ch], 0x7E) << ch;
        }
    }
}

}  // namespace
