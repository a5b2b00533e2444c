// Code page 437: the glyph table, UTF-8 out and back, and the plain ASCII
// stand-ins for a terminal without UTF-8.
#include "platform/dos/CodePage.h"

namespace {

// The glyph of every character byte as the PC's character generator draws
// it. Code 0 draws nothing, so it stands here as a blank.
constexpr char32_t kGlyphs[256] = {
    // 00h: blank, then the smileys, card suits, bullets and the music notes
    0x0020, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022,
    0x25D8, 0x25CB, 0x25D9, 0x2642, 0x2640, 0x266A, 0x266B, 0x263C,
    // 10h: pointers, arrows and marks
    0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7, 0x25AC, 0x21A8,
    0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC,
    // 20h to 7Eh: ASCII as it is
    0x0020, 0x0021, 0x0022, 0x0023, 0x0024, 0x0025, 0x0026, 0x0027,
    0x0028, 0x0029, 0x002A, 0x002B, 0x002C, 0x002D, 0x002E, 0x002F,
    0x0030, 0x0031, 0x0032, 0x0033, 0x0034, 0x0035, 0x0036, 0x0037,
    0x0038, 0x0039, 0x003A, 0x003B, 0x003C, 0x003D, 0x003E, 0x003F,
    0x0040, 0x0041, 0x0042, 0x0043, 0x0044, 0x0045, 0x0046, 0x0047,
    0x0048, 0x0049, 0x004A, 0x004B, 0x004C, 0x004D, 0x004E, 0x004F,
    0x0050, 0x0051, 0x0052, 0x0053, 0x0054, 0x0055, 0x0056, 0x0057,
    0x0058, 0x0059, 0x005A, 0x005B, 0x005C, 0x005D, 0x005E, 0x005F,
    0x0060, 0x0061, 0x0062, 0x0063, 0x0064, 0x0065, 0x0066, 0x0067,
    0x0068, 0x0069, 0x006A, 0x006B, 0x006C, 0x006D, 0x006E, 0x006F,
    0x0070, 0x0071, 0x0072, 0x0073, 0x0074, 0x0075, 0x0076, 0x0077,
    0x0078, 0x0079, 0x007A, 0x007B, 0x007C, 0x007D, 0x007E, 0x2302,  // 7Fh: the house
    // 80h: accented letters and currency
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7,
    0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,
    0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192,
    0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA,
    0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,
    // B0h: shades, then the single and double line pieces, then blocks
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556,
    0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510,
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567,
    0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,
    0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,
    // E0h: Greek letters and mathematical signs; FFh a no-break space
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4,
    0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229,
    0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248,
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,
};

// Code points that other code pages and fonts use for the same glyph.
struct GlyphAlias {
    char32_t code_point;
    std::uint8_t ch;
};
constexpr GlyphAlias kAliases[] = {
    {0x03B2, 0xE1},  // Greek beta for the sharp s
    {0x03BC, 0xE6},  // Greek mu for the micro sign
    {0x2126, 0xEA},  // the ohm sign for omega
    {0x2205, 0xED},  // the empty set for phi
    {0x2208, 0xEE},  // element of, for epsilon
};

// Plain ASCII for codes 0 to 1Fh and for 80h to FFh.
constexpr char kLowFallback[] = " oo*****#o#oo***><|!PS-|^v><L-^v";
constexpr char kHighFallback[] =
    "CueaaaaceeeiiiAA"   // 80h
    "EaAooouuyOUcLYPf"   // 90h
    "aiounNao?--//!<>"   // A0h
    "###|++++++|+++++"   // B0h
    "++++-++++++++=++"   // C0h: C4h is the single line, CDh the double one
    "+++++++++++#####"   // D0h: ends with the blocks
    ;
constexpr char kGreekFallback[] = "aBGpSsutFOOd8fen=+><()/~o..vn2# ";
static_assert(sizeof kLowFallback == 33 && sizeof kHighFallback == 97 && sizeof kGreekFallback == 33,
              "one stand-in per code");

}  // namespace

char32_t GlyphOf(std::uint8_t ch) { return kGlyphs[ch]; }

namespace {

constexpr std::uint32_t PackUtf8(char32_t cp) {
    if (cp < 0x80) return cp | 1u << 24;
    if (cp < 0x800) return (0xC0 | cp >> 6) | (0x80 | (cp & 0x3F)) << 8 | 2u << 24;
    return (0xE0 | cp >> 12) | (0x80 | ((cp >> 6) & 0x3F)) << 8 | (0x80 | (cp & 0x3F)) << 16 | 3u << 24;
}

struct PackedGlyphs {
    std::uint32_t packed[256] = {};
};

constexpr PackedGlyphs PackAll() {
    PackedGlyphs table;
    for (int ch = 0; ch < 256; ++ch) table.packed[ch] = PackUtf8(kGlyphs[ch]);
    return table;
}

constexpr PackedGlyphs kPackedGlyphs = PackAll();

}  // namespace

std::uint32_t GlyphUtf8Packed(std::uint8_t ch) { return kPackedGlyphs.packed[ch]; }

std::size_t GlyphUtf8(std::uint8_t ch, char* out) {
    const char32_t cp = kGlyphs[ch];
    if (cp < 0x80) {
        out[0] = static_cast<char>(cp);
        return 1;
    }
    if (cp < 0x800) {
        out[0] = static_cast<char>(0xC0 | (cp >> 6));
        out[1] = static_cast<char>(0x80 | (cp & 0x3F));
        return 2;
    }
    out[0] = static_cast<char>(0xE0 | (cp >> 12));
    out[1] = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out[2] = static_cast<char>(0x80 | (cp & 0x3F));
    return 3;
}

int Cp437FromUnicode(char32_t code_point) {
    if (code_point >= 0x20 && code_point < 0x7F) return static_cast<int>(code_point);
    for (int ch = 1; ch < 256; ++ch) {
        if (ch >= 0x20 && ch < 0x7F) continue;
        if (kGlyphs[ch] == code_point) return ch;
    }
    for (const GlyphAlias& alias : kAliases) {
        if (alias.code_point == code_point) return alias.ch;
    }
    return -1;
}

char32_t DecodeUtf8(const std::uint8_t* text, std::size_t count, std::size_t& used) {
    constexpr char32_t kReplacement = 0xFFFD;
    used = count == 0 ? 0 : 1;
    if (count == 0) return kReplacement;
    const std::uint8_t lead = text[0];
    if (lead < 0x80) return lead;

    std::size_t length = 0;
    char32_t cp = 0;
    char32_t lowest = 0;  // the smallest code point of this length: below it the form is overlong
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2, cp = lead & 0x1F, lowest = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3, cp = lead & 0x0F, lowest = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4, cp = lead & 0x07, lowest = 0x10000;
    } else {
        return kReplacement;  // a continuation byte, C0h/C1h or F5h and above
    }
    if (count < length) return kReplacement;
    for (std::size_t i = 1; i < length; ++i) {
        if ((text[i] & 0xC0) != 0x80) return kReplacement;
        cp = (cp << 6) | (text[i] & 0x3F);
    }
    if (cp < lowest || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return kReplacement;
    used = length;
    return cp;
}

char AsciiFallback(std::uint8_t ch) {
    if (ch < 0x20) return kLowFallback[ch];
    if (ch < 0x7F) return static_cast<char>(ch);
    if (ch == 0x7F) return '^';
    if (ch >= 0xE0) return kGreekFallback[ch - 0xE0];
    return kHighFallback[ch - 0x80];
}
