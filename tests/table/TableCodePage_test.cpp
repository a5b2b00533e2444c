// The code pages of field names: the names .cpg files and language driver
// bytes give them, which names count as UTF-8, the names as the display
// shows them, each code page's table checked against the host's iconv, and
// the display code page chosen for a table's names.
#include "table/TableCodePage.h"

#include <iconv.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/dos/CodePage.h"

namespace {

// Feeds byte strings to the code page functions and compares what comes back with tables of
// expected values. Named and Name turn a std::string into the two forms those functions take: a
// byte pointer with a size, and a name of up to 11 bytes. The display code page is state that
// outlives a call: SelectDisplayCodePage sets it, and NameOnDisplay and GlyphUtf8 then work by it,
// so a test selects the page before it converts a name. The last test takes its expected
// characters from iconv instead of from a written list.
std::uint16_t Named(const std::string& text) {
    return CodePageNamed(reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
}

// The size travels with the pointer, so a name's length comes from the string and not from a zero
// byte.
ShortText<11> Name(const std::string& bytes) { return TextFromBytes<11>(bytes.data(), bytes.size()); }

TEST(TableCodePage, WhatACpgFileNames) {
    struct Case {
        // A plain C string, which ends at its first zero byte; the text with a zero inside it is
        // therefore checked apart, after the loop.
        const char* text;
        std::uint16_t code_page;
    };
    // A part of ISO 8859 counts up from 28590: "8859-1" gives 28591 and "885915" gives 28605. The
    // number after "LDID/" is a language driver byte in decimal, so 87 is 57h and gives 1252, and
    // 200 is C8h and gives 1250, as in the next test's table. 19 is 13h, which has no code page
    // here, and 999 does not fit a byte.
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
    const Case cases[] = {
        {0x00, kCodePageNone}, {0x01, 437},  {0x02, 850},  {0x03, 1252}, {0x04, 10000},
        {0x26, 866},           {0x57, 1252}, {0x58, 1252}, {0x64, 852},  {0x6A, 737},
        {0x7D, 1255},          {0xC8, 1250}, {0xC9, 1251}, {0xCB, 1253}, {0xCC, 1257},
        // Code pages without a table here: Shift-JIS, GBK, Big5, and bytes no
        // writer gives.
        {0x13, kCodePageNone}, {0x7A, kCodePageNone}, {0x78, kCodePageNone}, {0xFF, kCodePageNone},
    };
    for (const Case& c : cases) {
        // As an integer, because a std::uint8_t would be printed as a character.
        SCOPED_TRACE(static_cast<int>(c.driver));
        EXPECT_EQ(CodePageOfLanguageDriver(c.driver), c.code_page);
        // Ties the two functions together: a driver byte either gives a code page that
        // CodePageKnown accepts, or kCodePageNone, which it refuses.
        EXPECT_EQ(CodePageKnown(c.code_page), c.code_page != kCodePageNone);
    }
}

// A name counts as UTF-8 when it has at least one whole multi-byte sequence and nothing broken.
// The exception is a last sequence cut off by the name's full length: "Bev\xC3\xB6lkeru\xC3" has
// 11 bytes and a whole ö before the cut, so it passes, while "Gr\xC3" has only three bytes and
// fails.
TEST(TableCodePage, WhichNamesAreUtf8) {
    struct Case {
        const char* what;
        std::string bytes;
        bool utf8;
    };
    // Some literals are split, as in "\x9F" "e", because a hex escape takes in every hex digit
    // that follows: unsplit, the e would become part of the number.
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

// The name's bytes as the display shows them now, in UTF-8.
std::string OnDisplay(const ShortText<11>& name) {
    std::string text;
    for (std::size_t i = 0; i < name.length; ++i) {
        // Room for the longest UTF-8 character; the text in it has no closing zero.
        char glyph[4];
        // GlyphUtf8 returns how many bytes it wrote, and just that many are appended.
        text.append(glyph, GlyphUtf8(name.chars[i], glyph));
    }
    return text;
}

TEST(TableCodePage, NamesOnTheDisplay) {
    struct Case {
        const char* what;
        std::string bytes;
        std::uint16_t code_page;
        // The page selected before the name is converted; the expected text holds under this page
        // only.
        std::uint16_t display;
        std::string shown;  // as the display shows it
    };
    // In the row "1252 Größe", byte F6h is ö in code page 1252, becomes 94h in 437 and is shown as
    // ö again. Code page 437 has one place for β and ß, so a Greek β comes out as ß. A name keeps
    // its bytes when its code page is unknown, absent or the display's own: C3h B6h then shows as
    // two frame characters. Bytes on the frame's places must still be converted when the page is
    // known: CDh in 1250 is Í, not a double line.
    const Case cases[] = {
        {"UTF-8 Größe", "Gr\xC3\xB6\xC3\x9F" "e", kCodePageUtf8, 437, "Größe"},
        {"UTF-8 Año", "A\xC3\xB1o", kCodePageUtf8, 437, "Año"},
        {"UTF-8 without a glyph: Łódź", "\xC5\x81\xC3\xB3" "d\xC5\xBA", kCodePageUtf8, 437, "■ód■"},
        {"UTF-8 beyond the first plane", "A\xF0\x9F\x98\x80" "B", kCodePageUtf8, 437, "A■B"},
        {"UTF-8 box drawing and Greek", "\xE2\x95\x94\xCE\xB1\xCE\xB2", kCodePageUtf8, 437, "╔αß"},
        {"UTF-8 cut at the end: one stand-in", "ABCDEFGH\xE2\x82", kCodePageUtf8, 437, "ABCDEFGH■"},
        {"UTF-8 broken bytes: one stand-in each", "A\xFF\xB6" "B", kCodePageUtf8, 437, "A■■B"},
        {"1252 Größe", "Gr\xF6\xDF" "e", 1252, 437, "Größe"},
        {"1252 Œuvre and an undefined byte", "\x8Cuvre\x81", 1252, 437, "■uvre■"},
        {"850 ÂÊ, which 437 lacks", "\xB6\xD2", 850, 437, "■■"},
        {"866 Cyrillic under 437", "\x88\xAC\xEF", 866, 437, "■■■"},
        {"1253 Greek under 437", "\xE1\xE2\xF0", 1253, 437, "αßπ"},
        {"ISO 8859-1 Año and a no-break space", "A\xF1o\xA0", 28591, 437, "Año\u00A0"},
        {"437 as it is", "N\x8E\xFF", 437, 437, "NÄ\u00A0"},
        {"no code page: as it is", "Gr\xC3\xB6", kCodePageNone, 437, "Gr├╢"},
        {"an unknown code page: as it is", "Gr\xC3\xB6", 932, 437, "Gr├╢"},
        {"control bytes stay", std::string("\x05" "AB"), 1252, 437, "♣AB"},
        // Under the display code page the names need.
        {"1251 Cyrillic under 866", "\xF3\xEB\xE8\xF6\xE0\xA8", 1251, 866, "улицаЁ"},
        {"UTF-8 Cyrillic under 866", "\xD0\x93\xD0\xBE\xD0\xB4", kCodePageUtf8, 866, "Год"},
        {"1253 Greek under 737", "\xF0\xFC\xEB\xE7\xA2", 1253, 737, "πόληΆ"},
        {"1255 Hebrew under 862", "\xF2\xE9\xF8", 1255, 862, "עיר"},
        {"1250 letters on the frame's places, under 852", "\xCD\xCC\xAF\xE3\xF0", 1250, 852, "ÍĚŻăđ"},
        {"1252 letters on the frame's places, under 850", "\xC2\xC0\xC3\xCA\xCB", 1252, 850, "ÂÀÃÊË"},
        {"1254 Turkish under 857", "\xDD\xDE\xD0\xFD", 1254, 857, "İŞĞı"},
        {"437 letters under 850", "N\x8E\x81", 437, 850, "NÄü"},
        {"437 letters that 866 lacks", "N\x8E\x81", 437, 866, "N■■"},
        {"a letter the display lacks", "\xC4\xF5", 1251, 737, "■■"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Comes before both steps of the comparison below, since NameOnDisplay picks bytes of the
        // selected page and GlyphUtf8 reads them back by the same page.
        ASSERT_TRUE(SelectDisplayCodePage(c.display));
        EXPECT_EQ(OnDisplay(NameOnDisplay(Name(c.bytes), c.code_page)), c.shown);
    }
    // The selection would otherwise last beyond this test, with the page of the last case still in
    // force.
    SelectDisplayCodePage(437);
}

// The display code page chosen for a table's names: the one that shows the
// most of their characters, code page 437 while no other shows more, and
// never one that would change what the path or a name taken as its bytes
// stand shows.
TEST(TableCodePage, TheDisplayCodePageForTheNames) {
    struct Case {
        const char* what;
        // All of a case's names are tallied into one choice, so a page is judged by their sum and
        // not name by name.
        std::vector<std::string> names;
        std::uint16_t code_page;
        std::string path;  // shown as its bytes stand
        std::uint16_t chosen;
    };
    const std::string path = "C:\\DATA\\T.DBF";
    // Byte 81h is ü in code pages 437, 850 and 852 but Б in 866, so this path rules out 866 and
    // still allows 852.
    const std::string path_u_umlaut = "C:\\M\x81LLER\\T.DBF";  // ü in code page 437
    // Á, byte C1h in 1252, is missing from 437 and present in 850, so one such letter is enough to
    // move the choice to 850. Œ is in none of the display pages, so no page gains by it and 437
    // stays. "N\x8E" is not UTF-8 and is taken as its bytes: 8Eh is Ä in 437 but О in 866, which
    // keeps the choice at 437 although the other name is Cyrillic.
    const Case cases[] = {
        {"ASCII names", {"NAME", "CITY"}, 1251, path, 437},
        {"names that code page 437 holds", {"Gr\xF6\xDF" "e", "A\xF1o"}, 1252, path, 437},
        {"one name 437 lacks a letter of", {"Gr\xF6\xDF" "e", "\xC1REA"}, 1252, path, 850},
        {"a letter no display code page has", {"\x8Cuvre"}, 1252, path, 437},
        {"Cyrillic in 1251", {"\xE3\xEE\xF0\xEE\xE4", "NAME"}, 1251, path, 866},
        {"Cyrillic in 866", {"\xA3\xAE\xE0"}, 866, path, 866},
        {"Cyrillic in UTF-8", {"\xD0\x93\xD0\xBE\xD0\xB4"}, kCodePageUtf8, path, 866},
        {"Cyrillic in UTF-8, nothing named", {"\xD0\x93\xD0\xBE\xD0\xB4"}, kCodePageNone, path, 866},
        {"Greek in 1253", {"\xF0\xFC\xEB\xE7"}, 1253, path, 737},
        {"Greek in ISO 8859-7", {"\xF0\xFC\xEB\xE7"}, 28597, path, 737},
        {"Czech in 1250", {"\xC8\xCD" "SLO", "M\xCC" "STO"}, 1250, path, 852},
        {"Polish in ISO 8859-2", {"\xA3\xF3" "d\xBC"}, 28592, path, 852},
        {"Turkish in 1254", {"\xDE" "EH\xDD" "R"}, 1254, path, 857},
        {"Hebrew in 1255", {"\xF2\xE9\xF8"}, 1255, path, 862},
        {"Greek and Cyrillic: the more", {"\xE3\xEE\xF0\xEE\xE4", "\xE1"}, 1251, path, 866},
        {"a path with a letter 866 shows otherwise", {"\xE3\xEE\xF0\xEE\xE4"}, 1251, path_u_umlaut, 437},
        {"the same path under a code page that keeps it", {"\xC8\xCD" "SLO"}, 1250, path_u_umlaut, 852},
        {"a name as its bytes stand keeps them", {"\xD0\x93\xD0\xBE\xD0\xB4", "N\x8E"}, kCodePageNone, path,
         437},
        {"an unknown code page: as they stand", {"\x82\xA0"}, 932, path, 437},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new one for each case, as the tallies add up in it.
        DisplayChoice choice;
        KeepAsTheyStand(choice, reinterpret_cast<const std::uint8_t*>(c.path.data()), c.path.size());
        // With kCodePageNone the tally itself recognises UTF-8, as the Cyrillic row with nothing
        // named shows. NameOnDisplay does not: given kCodePageNone it leaves the bytes as they
        // are.
        for (const std::string& name : c.names) TallyName(choice, Name(name), c.code_page);
        EXPECT_EQ(ChosenDisplayCodePage(choice), c.chosen);
    }
}

// The character a code page's byte stands for, as the host's iconv says:
// U+FFFD where iconv knows none.
char32_t IconvCharacter(const char* iconv_name, std::uint8_t byte) {
    // The byte order is part of the name, so the output is the bare character, four bytes with no
    // byte order mark before it.
    iconv_t cd = iconv_open("UTF-32LE", iconv_name);
    // Zero says that the host has no such converter, which the caller must tell apart from U+FFFD,
    // a byte without a character.
    if (cd == reinterpret_cast<iconv_t>(-1)) return 0;
    char in[1] = {static_cast<char>(byte)};
    // Room for two characters, so that a byte which gives more than one is noticed by the count
    // below.
    unsigned char out[8] = {};
    char* in_at = in;
    char* out_at = reinterpret_cast<char*>(out);
    std::size_t in_left = 1;
    std::size_t out_left = sizeof out;
    // Moves out_at on and lowers out_left; the flush carries on from there, so the count below
    // covers both calls.
    const std::size_t done = iconv(cd, &in_at, &in_left, &out_at, &out_left);
    // A code page with combining marks holds a letter back until it knows
    // no mark follows: the flush gives it.
    const std::size_t flushed = iconv(cd, nullptr, nullptr, &out_at, &out_left);
    iconv_close(cd);
    const std::size_t failed = static_cast<std::size_t>(-1);
    // One character is four bytes: out_left falls from 8 to 4. No output, or two characters,
    // counts as no character.
    if (done == failed || flushed == failed || sizeof out - out_left != 4) return 0xFFFD;
    // Lowest byte first: AC 20 00 00 becomes 20ACh, the euro sign.
    return static_cast<char32_t>(out[0] | out[1] << 8 | out[2] << 16 | out[3] << 24);
}

TEST(TableCodePage, EveryTableAgreesWithTheHostsIconv) {
    struct Page {
        std::uint16_t number;
        const char* iconv_name;
    };
    const Page pages[] = {
        {737, "CP737"},   {850, "CP850"},   {852, "CP852"},   {857, "CP857"},
        {860, "CP860"},   {861, "CP861"},   {863, "CP863"},   {865, "CP865"},
        {862, "CP862"},   {866, "CP866"},   {874, "CP874"},   {1250, "CP1250"}, {1251, "CP1251"},
        {1252, "CP1252"}, {1253, "CP1253"}, {1254, "CP1254"}, {1255, "CP1255"},
        {1256, "CP1256"}, {1257, "CP1257"}, {1258, "CP1258"}, {10000, "MACINTOSH"},
        {28591, "ISO-8859-1"}, {28592, "ISO-8859-2"}, {28595, "ISO-8859-5"},
        {28597, "ISO-8859-7"}, {28599, "ISO-8859-9"}, {28605, "ISO-8859-15"},
    };
    // The expected bytes below come from Cp437FromUnicode, so the display must be on 437 whatever
    // was selected before.
    ASSERT_TRUE(SelectDisplayCodePage(437));
    for (const Page& page : pages) {
        SCOPED_TRACE(page.iconv_name);
        ASSERT_TRUE(CodePageKnown(page.number));
        // A trial with a letter every one of these pages has: a converter the host lacks is
        // reported as such, and not as 128 wrong bytes.
        ASSERT_NE(IconvCharacter(page.iconv_name, 'A'), 0u) << "the host's iconv lacks it";
        // An int, since a std::uint8_t could never pass FFh and the loop would not end. Only the
        // upper half is compared, where the pages differ from one another.
        for (int byte = 0x80; byte <= 0xFF; ++byte) {
            SCOPED_TRACE(byte);
            const int glyph = Cp437FromUnicode(IconvCharacter(page.iconv_name, static_cast<std::uint8_t>(byte)));
            const std::uint8_t expected = glyph < 0 ? kStandIn : static_cast<std::uint8_t>(glyph);
            const ShortText<11> shown = NameOnDisplay(Name(std::string(1, static_cast<char>(byte))), page.number);
            // One byte in must give one byte out, and chars[0] is read only once that holds.
            ASSERT_EQ(shown.length, 1);
            EXPECT_EQ(shown.chars[0], expected);
        }
    }
}

}  // namespace
