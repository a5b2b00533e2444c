// The code pages of field names: the names .cpg files and language driver
// bytes give them, which names count as UTF-8, and the names as code page
// 437 shows them, each code page's table checked against the host's iconv.
#include "table/TableCodePage.h"

#include <iconv.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/dos/CodePage.h"

namespace {

// The length comes from the std::string, not from a search for a zero byte, so the zero byte check
// below hands over all 8 bytes of "850", the zero and "1252".
std::uint16_t Named(const std::string& text) {
    return CodePageNamed(reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
}

// Builds a field name of the type the functions take. Pointer and length go in together, so bytes
// from 0x80 up pass as they are.
ShortText<11> Name(const std::string& bytes) { return TextFromBytes<11>(bytes.data(), bytes.size()); }

// Takes text.length bytes from chars and looks for no terminator. The result is a std::string, so
// a failed comparison prints both sides.
std::string Bytes(const ShortText<11>& text) {
    return std::string(reinterpret_cast<const char*>(text.chars), text.length);
}

TEST(TableCodePage, WhatACpgFileNames) {
    struct Case {
        const char* text;
        std::uint16_t code_page;
    };
    // The groups show the rules: case, a byte order mark, surrounding spaces and line ends don't
    // matter, and a prefix such as ANSI, OEM, CP or IBM may stand before the number. An ISO 8859
    // part is added to 28590, so "885915" is part 15 and gives 28605. The number after LDID/ is a
    // language driver byte in decimal: 87 is 0x57 and gives 1252, as in the driver table below.
    // The whole name has to match, so "12520" and "1252x" name nothing although they begin with
    // 1252.
    const Case cases[] = {
        {"UTF-8", kCodePageUtf8},       {"UTF8", kCodePageUtf8},        {"utf-8\r\n", kCodePageUtf8},
        {"\xEF\xBB\xBFUTF-8\n", kCodePageUtf8},                         {"65001", kCodePageUtf8},
        {"  UTF-8  \n\n", kCodePageUtf8},
        {"1252", 1252},                 {"ANSI 1252", 1252},            {"CP1252", 1252},
        {"cp1252", 1252},               {"Windows-1252", 1252},         {"WIN1252", 1252},
        {"850", 850},                   {"OEM 850", 850},               {"IBM850", 850},
        {"437", 437},                   {"OEM 437", 437},               {"CP866", 866},
        {"ANSI 1251", 1251},            {"1250", 1250},                 {"10000", 10000},
        {"88591", 28591},               {"8859-1", 28591},              {"ISO-8859-1", 28591},
        {"ISO 8859-15", 28605},         {"885915", 28605},              {"ISO_8859-2", 28592},
        {"LATIN1", 28591},              {"latin-9", 28605},
        {"LDID/87", 1252},              {"LDID/3", 1252},               {"LDID/200", 1250},
        {"1252\r\nsecond line", 1252},  // the first line alone counts
        // Names of no code page this program can show.
        {"", kCodePageNone},            {"\r\n", kCodePageNone},        {"ANSI", kCodePageNone},
        {"OEM", kCodePageNone},         {"932", kCodePageNone},         {"CP936", kCodePageNone},
        {"8859-3", kCodePageNone},      {"88590", kCodePageNone},       {"LDID/19", kCodePageNone},
        {"LDID/999", kCodePageNone},    {"12520", kCodePageNone},       {"1252x", kCodePageNone},
        {"UTF-16", kCodePageNone},      {"0", kCodePageNone},
        {"a very long line that is no name of any code page", kCodePageNone},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(Named(c.text), c.code_page);
    }
    // A zero byte ends the text, as a C string would.
    EXPECT_EQ(Named(std::string("850\0" "1252", 8)), 850);
}

TEST(TableCodePage, WhatALanguageDriverByteStandsFor) {
    struct Case {
        std::uint8_t driver;
        std::uint16_t code_page;
    };
    // Several bytes may stand for one code page: 0x03, 0x57 and 0x58 all give 1252. Zero gives
    // kCodePageNone, just as a byte whose code page has no table does.
    const Case cases[] = {
        {0x00, kCodePageNone}, {0x01, 437},  {0x02, 850},  {0x03, 1252}, {0x04, 10000},
        {0x26, 866},           {0x57, 1252}, {0x58, 1252}, {0x64, 852},  {0x6A, 737},
        {0x7D, 1255},          {0xC8, 1250}, {0xC9, 1251}, {0xCB, 1253}, {0xCC, 1257},
        // Code pages without a table here: Shift-JIS, GBK, Big5, and bytes no
        // writer gives.
        {0x13, kCodePageNone}, {0x7A, kCodePageNone}, {0x78, kCodePageNone}, {0xFF, kCodePageNone},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.driver));
        EXPECT_EQ(CodePageOfLanguageDriver(c.driver), c.code_page);
        // Ties the two functions together: a code page that a driver byte yields must have a
        // table, and kCodePageNone must count as unknown. NameIn437 leaves a name as it is when it
        // has no table for the code page, as the 932 case below shows.
        EXPECT_EQ(CodePageKnown(c.code_page), c.code_page != kCodePageNone);
    }
}

TEST(TableCodePage, WhichNamesAreUtf8) {
    struct Case {
        const char* what;
        std::string bytes;
        bool utf8;
    };
    // A name counts as UTF-8 when it holds at least one whole multi-byte sequence and nothing
    // broken. A cut sequence is forgiven only where the 11 bytes run out: "Bev", two bytes,
    // "lkeru" and 0xC3 make 3 + 2 + 5 + 1 = 11. "Gr" and 0xC3 make 3, so there the cut is an
    // error. Literals are split before an "e" because a hex escape takes in every hex digit that
    // follows, and "\x9Fe" would be one escape.
    const Case cases[] = {
        {"two-byte sequences", "Gr\xC3\xB6\xC3\x9F" "e", true},
        {"a three-byte sequence", "A\xE2\x82\xAC", true},
        {"a four-byte sequence", "\xF0\x9F\x98\x80", true},
        {"ASCII alone", "NAME", false},
        {"code page 437 letters", "N\x8E\xFF", false},
        {"code page 1252 letters", "Gr\xF6\xDF" "e", false},
        {"a lone continuation byte after a sequence", "\xC3\xB6\xB6", false},
        {"an overlong form", "A\xC0\xAF", false},
        {"a sequence cut inside a short name", "Gr\xC3", false},
        {"a sequence cut by the end of a full name", "Bev\xC3\xB6lkeru\xC3", true},
        {"a three-byte sequence cut by the end of 11 bytes", "ABCD\xC3\xB6" "EFG\xE2\x82", true},
        {"a full name cut inside its only sequence", "ABCDEFGHI\xC3", false},
        {"a full name with a broken byte before its end", "Bev\xC3\xB6l\xFFkerun", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(HoldsUtf8(Name(c.bytes)), c.utf8);
    }
}

TEST(TableCodePage, NamesInCodePage437) {
    struct Case {
        const char* what;
        std::string bytes;
        std::uint16_t code_page;
        std::string shown;  // code page 437 bytes
    };
    const std::string block(1, static_cast<char>(kStandIn));
    const Case cases[] = {
        {"UTF-8 Größe", "Gr\xC3\xB6\xC3\x9F" "e", kCodePageUtf8, "Gr\x94\xE1" "e"},
        {"UTF-8 Straße", "Stra\xC3\x9F" "e", kCodePageUtf8, "Stra\xE1" "e"},
        {"UTF-8 Año", "A\xC3\xB1o", kCodePageUtf8, "A\xA4o"},
        {"UTF-8 without a glyph: Łódź", "\xC5\x81\xC3\xB3" "d\xC5\xBA", kCodePageUtf8,
         block + "\xA2" "d" + block},
        {"UTF-8 beyond the first plane", "A\xF0\x9F\x98\x80" "B", kCodePageUtf8, "A" + block + "B"},
        {"UTF-8 box drawing and Greek", "\xE2\x95\x94\xCE\xB1\xCE\xB2", kCodePageUtf8, "\xC9\xE0\xE1"},
        {"UTF-8 cut at the end: one stand-in", "ABCDEFGH\xE2\x82", kCodePageUtf8, "ABCDEFGH" + block},
        {"UTF-8 broken bytes: one stand-in each", "A\xFF\xB6" "B", kCodePageUtf8, "A" + block + block + "B"},
        {"1252 Größe", "Gr\xF6\xDF" "e", 1252, "Gr\x94\xE1" "e"},
        {"1252 Œuvre and an undefined byte", "\x8Cuvre\x81", 1252, block + "uvre" + block},
        {"850 Größe", "Gr\x94\xE1" "e", 850, "Gr\x94\xE1" "e"},
        {"850 ÂÊ, which 437 lacks", "\xB6\xD2", 850, block + block},
        {"866 Cyrillic", "\x88\xAC\xEF", 866, block + block + block},
        {"1253 Greek", "\xE1\xE2\xF0", 1253, "\xE0\xE1\xE3"},
        {"ISO 8859-1 Año and a no-break space", "A\xF1o\xA0", 28591, "A\xA4o\xFF"},
        {"437 as it is", "N\x8E\xFF", 437, "N\x8E\xFF"},
        {"no code page: as it is", "Gr\xC3\xB6", kCodePageNone, "Gr\xC3\xB6"},
        {"an unknown code page: as it is", "Gr\xC3\xB6", 932, "Gr\xC3\xB6"},
        {"control bytes stay", std::string("\x05" "AB"), 1252, std::string("\x05" "AB")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Bytes(NameIn437(Name(c.bytes), c.code_page)), c.shown);
    }
}

// The character a code page's byte stands for, as the host's iconv says:
// U+FFFD where iconv knows none.
char32_t IconvCharacter(const char* iconv_name, std::uint8_t byte) {
    // iconv_open takes the target first and the source second. Naming the byte order keeps a byte
    // order mark out of the output and fixes the order in which the bytes are put together below.
    iconv_t cd = iconv_open("UTF-32LE", iconv_name);
    // Zero says that the host has no such converter, which the caller can tell from U+FFFD, a byte
    // without a character.
    if (cd == reinterpret_cast<iconv_t>(-1)) return 0;
    char in[1] = {static_cast<char>(byte)};
    unsigned char out[8] = {};
    char* in_at = in;
    char* out_at = reinterpret_cast<char*>(out);
    std::size_t in_left = 1;
    std::size_t out_left = sizeof out;
    const std::size_t done = iconv(cd, &in_at, &in_left, &out_at, &out_left);
    // A code page with combining marks holds a letter back until it knows
    // no mark follows: the flush gives it.
    const std::size_t flushed = iconv(cd, nullptr, nullptr, &out_at, &out_left);
    // Closed before the results are judged, so that both returns below leave no converter open.
    iconv_close(cd);
    const std::size_t failed = static_cast<std::size_t>(-1);
    // One character is exactly 4 bytes of UTF-32. The buffer holds 8, so a byte that gave two
    // characters would show as 8 and not pass for one.
    if (done == failed || flushed == failed || sizeof out - out_left != 4) return 0xFFFD;
    // The lowest byte comes first: the euro sign arrives as AC 20 00 00 and becomes 0x20AC.
    return static_cast<char32_t>(out[0] | out[1] << 8 | out[2] << 16 | out[3] << 24);
}

// Compares two ways from a byte to its glyph: NameIn437 with the program's table, and iconv
// followed by Cp437FromUnicode. The second way shares the 437 lookup with the program, so this
// test checks the tables of the listed pages and not that lookup.
TEST(TableCodePage, EveryTableAgreesWithTheHostsIconv) {
    struct Page {
        std::uint16_t number;
        const char* iconv_name;
    };
    const Page pages[] = {
        {737, "CP737"},   {850, "CP850"},   {852, "CP852"},   {857, "CP857"},
        {860, "CP860"},   {861, "CP861"},   {863, "CP863"},   {865, "CP865"},
        {866, "CP866"},   {874, "CP874"},   {1250, "CP1250"}, {1251, "CP1251"},
        {1252, "CP1252"}, {1253, "CP1253"}, {1254, "CP1254"}, {1255, "CP1255"},
        {1256, "CP1256"}, {1257, "CP1257"}, {1258, "CP1258"}, {10000, "MACINTOSH"},
        {28591, "ISO-8859-1"}, {28592, "ISO-8859-2"}, {28595, "ISO-8859-5"},
        {28597, "ISO-8859-7"}, {28599, "ISO-8859-9"}, {28605, "ISO-8859-15"},
    };
    for (const Page& page : pages) {
        SCOPED_TRACE(page.iconv_name);
        ASSERT_TRUE(CodePageKnown(page.number));
        // 'A' exists in each of these pages, so zero can only mean a missing converter. The
        // assertion ends the whole test there, and the pages after it are not compared.
        ASSERT_NE(IconvCharacter(page.iconv_name, 'A'), 0u) << "the host's iconv lacks it";
        // The counter is an int because a std::uint8_t would wrap from 0xFF to 0 and the loop
        // would never end.
        for (int byte = 0x80; byte <= 0xFF; ++byte) {
            SCOPED_TRACE(byte);
            const int glyph = Cp437FromUnicode(IconvCharacter(page.iconv_name, static_cast<std::uint8_t>(byte)));
            // A negative glyph means that code page 437 lacks the character. In 1252, byte 0xF6 is
            // U+00F6, which 437 has at 0x94, while 0x8C is a letter it lacks and gives kStandIn.
            const std::uint8_t expected = glyph < 0 ? kStandIn : static_cast<std::uint8_t>(glyph);
            const ShortText<11> shown = NameIn437(Name(std::string(1, static_cast<char>(byte))), page.number);
            // One byte in must give one byte out, and this has to hold before chars[0] is worth
            // reading.
            ASSERT_EQ(shown.length, 1);
            EXPECT_EQ(shown.chars[0], expected);
        }
    }
}

}  // namespace
