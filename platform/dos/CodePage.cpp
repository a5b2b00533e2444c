// The display's code pages: code page 437's glyphs and those of the other
// DOS display code pages, each made into a font that keeps the listing's
// frame; the display's choice of font; UTF-8 out and back.
#include "platform/dos/CodePage.h"

namespace {

// The glyph of every character byte as the PC's character generator draws
// it in code page 437. Code 0 draws nothing, so it stands here as a blank.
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

// The upper halves (80h to FFh) in Unicode of the other display code pages;
// below 80h each shows what code page 437 shows.
struct UpperHalf {
    std::uint16_t number;
    char16_t high[128];
};

constexpr UpperHalf kUpperHalves[] = {
    {737,  // OEM Greek
     {
      0x0391, 0x0392, 0x0393, 0x0394, 0x0395, 0x0396, 0x0397, 0x0398,  // 80h
      0x0399, 0x039A, 0x039B, 0x039C, 0x039D, 0x039E, 0x039F, 0x03A0,
      0x03A1, 0x03A3, 0x03A4, 0x03A5, 0x03A6, 0x03A7, 0x03A8, 0x03A9,  // 90h
      0x03B1, 0x03B2, 0x03B3, 0x03B4, 0x03B5, 0x03B6, 0x03B7, 0x03B8,
      0x03B9, 0x03BA, 0x03BB, 0x03BC, 0x03BD, 0x03BE, 0x03BF, 0x03C0,  // A0h
      0x03C1, 0x03C3, 0x03C2, 0x03C4, 0x03C5, 0x03C6, 0x03C7, 0x03C8,
      0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556,  // B0h
      0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510,
      0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,  // C0h
      0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567,
      0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,  // D0h
      0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,
      0x03C9, 0x03AC, 0x03AD, 0x03AE, 0x03CA, 0x03AF, 0x03CC, 0x03CD,  // E0h
      0x03CB, 0x03CE, 0x0386, 0x0388, 0x0389, 0x038A, 0x038C, 0x038E,
      0x038F, 0x00B1, 0x2265, 0x2264, 0x03AA, 0x03AB, 0x00F7, 0x2248,  // F0h
      0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,
     }},
    {850,  // OEM Western European
     {
      0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7,  // 80h
      0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,
      0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,  // 90h
      0x00FF, 0x00D6, 0x00DC, 0x00F8, 0x00A3, 0x00D8, 0x00D7, 0x0192,
      0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA,  // A0h
      0x00BF, 0x00AE, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,
      0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x00C1, 0x00C2, 0x00C0,  // B0h
      0x00A9, 0x2563, 0x2551, 0x2557, 0x255D, 0x00A2, 0x00A5, 0x2510,
      0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x00E3, 0x00C3,  // C0h
      0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x00A4,
      0x00F0, 0x00D0, 0x00CA, 0x00CB, 0x00C8, 0x0131, 0x00CD, 0x00CE,  // D0h
      0x00CF, 0x2518, 0x250C, 0x2588, 0x2584, 0x00A6, 0x00CC, 0x2580,
      0x00D3, 0x00DF, 0x00D4, 0x00D2, 0x00F5, 0x00D5, 0x00B5, 0x00FE,  // E0h
      0x00DE, 0x00DA, 0x00DB, 0x00D9, 0x00FD, 0x00DD, 0x00AF, 0x00B4,
      0x00AD, 0x00B1, 0x2017, 0x00BE, 0x00B6, 0x00A7, 0x00F7, 0x00B8,  // F0h
      0x00B0, 0x00A8, 0x00B7, 0x00B9, 0x00B3, 0x00B2, 0x25A0, 0x00A0,
     }},
    {852,  // OEM Central European
     {
      0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x016F, 0x0107, 0x00E7,  // 80h
      0x0142, 0x00EB, 0x0150, 0x0151, 0x00EE, 0x0179, 0x00C4, 0x0106,
      0x00C9, 0x0139, 0x013A, 0x00F4, 0x00F6, 0x013D, 0x013E, 0x015A,  // 90h
      0x015B, 0x00D6, 0x00DC, 0x0164, 0x0165, 0x0141, 0x00D7, 0x010D,
      0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x0104, 0x0105, 0x017D, 0x017E,  // A0h
      0x0118, 0x0119, 0x00AC, 0x017A, 0x010C, 0x015F, 0x00AB, 0x00BB,
      0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x00C1, 0x00C2, 0x011A,  // B0h
      0x015E, 0x2563, 0x2551, 0x2557, 0x255D, 0x017B, 0x017C, 0x2510,
      0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x0102, 0x0103,  // C0h
      0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x00A4,
      0x0111, 0x0110, 0x010E, 0x00CB, 0x010F, 0x0147, 0x00CD, 0x00CE,  // D0h
      0x011B, 0x2518, 0x250C, 0x2588, 0x2584, 0x0162, 0x016E, 0x2580,
      0x00D3, 0x00DF, 0x00D4, 0x0143, 0x0144, 0x0148, 0x0160, 0x0161,  // E0h
      0x0154, 0x00DA, 0x0155, 0x0170, 0x00FD, 0x00DD, 0x0163, 0x00B4,
      0x00AD, 0x02DD, 0x02DB, 0x02C7, 0x02D8, 0x00A7, 0x00F7, 0x00B8,  // F0h
      0x00B0, 0x00A8, 0x02D9, 0x0171, 0x0158, 0x0159, 0x25A0, 0x00A0,
     }},
    {857,  // OEM Turkish
     {
      0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7,  // 80h
      0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x0131, 0x00C4, 0x00C5,
      0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,  // 90h
      0x0130, 0x00D6, 0x00DC, 0x00F8, 0x00A3, 0x00D8, 0x015E, 0x015F,
      0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x011E, 0x011F,  // A0h
      0x00BF, 0x00AE, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,
      0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x00C1, 0x00C2, 0x00C0,  // B0h
      0x00A9, 0x2563, 0x2551, 0x2557, 0x255D, 0x00A2, 0x00A5, 0x2510,
      0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x00E3, 0x00C3,  // C0h
      0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x00A4,
      0x00BA, 0x00AA, 0x00CA, 0x00CB, 0x00C8, 0xFFFD, 0x00CD, 0x00CE,  // D0h
      0x00CF, 0x2518, 0x250C, 0x2588, 0x2584, 0x00A6, 0x00CC, 0x2580,
      0x00D3, 0x00DF, 0x00D4, 0x00D2, 0x00F5, 0x00D5, 0x00B5, 0xFFFD,  // E0h
      0x00D7, 0x00DA, 0x00DB, 0x00D9, 0x00EC, 0x00FF, 0x00AF, 0x00B4,
      0x00AD, 0x00B1, 0xFFFD, 0x00BE, 0x00B6, 0x00A7, 0x00F7, 0x00B8,  // F0h
      0x00B0, 0x00A8, 0x00B7, 0x00B9, 0x00B3, 0x00B2, 0x25A0, 0x00A0,
     }},
    {862,  // OEM Hebrew
     {
      0x05D0, 0x05D1, 0x05D2, 0x05D3, 0x05D4, 0x05D5, 0x05D6, 0x05D7,  // 80h
      0x05D8, 0x05D9, 0x05DA, 0x05DB, 0x05DC, 0x05DD, 0x05DE, 0x05DF,
      0x05E0, 0x05E1, 0x05E2, 0x05E3, 0x05E4, 0x05E5, 0x05E6, 0x05E7,  // 90h
      0x05E8, 0x05E9, 0x05EA, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192,
      0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA,  // A0h
      0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,
      0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556,  // B0h
      0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510,
      0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,  // C0h
      0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567,
      0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,  // D0h
      0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,
      0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4,  // E0h
      0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229,
      0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248,  // F0h
      0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,
     }},
    {866,  // OEM Cyrillic
     {
      0x0410, 0x0411, 0x0412, 0x0413, 0x0414, 0x0415, 0x0416, 0x0417,  // 80h
      0x0418, 0x0419, 0x041A, 0x041B, 0x041C, 0x041D, 0x041E, 0x041F,
      0x0420, 0x0421, 0x0422, 0x0423, 0x0424, 0x0425, 0x0426, 0x0427,  // 90h
      0x0428, 0x0429, 0x042A, 0x042B, 0x042C, 0x042D, 0x042E, 0x042F,
      0x0430, 0x0431, 0x0432, 0x0433, 0x0434, 0x0435, 0x0436, 0x0437,  // A0h
      0x0438, 0x0439, 0x043A, 0x043B, 0x043C, 0x043D, 0x043E, 0x043F,
      0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556,  // B0h
      0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510,
      0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,  // C0h
      0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567,
      0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,  // D0h
      0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,
      0x0440, 0x0441, 0x0442, 0x0443, 0x0444, 0x0445, 0x0446, 0x0447,  // E0h
      0x0448, 0x0449, 0x044A, 0x044B, 0x044C, 0x044D, 0x044E, 0x044F,
      0x0401, 0x0451, 0x0404, 0x0454, 0x0407, 0x0457, 0x040E, 0x045E,  // F0h
      0x00B0, 0x2219, 0x00B7, 0x221A, 0x2116, 0x00A4, 0x25A0, 0x00A0,
     }},
};

// The line pieces of the listing's frame (╓ ╖ ╙ ╜ ╟ ╢ ╥ ╫ ╨ ─ ║): every
// display font shows them where code page 437 has them, so that the frame
// stands whatever the names need. A code page with a letter on one of them
// (850, 852 and 857 have the mixed double and single corners only in code
// page 437's places, not at all) has that letter moved to one of the spare
// bytes below, in turn.
constexpr std::uint8_t kFrameBytes[] = {0xD6, 0xB7, 0xD3, 0xBD, 0xC7, 0xB6, 0xD2, 0xD7, 0xD0, 0xC4, 0xBA};
// Single line pieces that no screen drawn under a table's code page uses:
// the places of the letters that make room for the frame.
constexpr std::uint8_t kSpareBytes[] = {0xB3, 0xB4, 0xB9, 0xBB, 0xBC, 0xBF, 0xC0, 0xC1, 0xC2, 0xC3, 0xC5};

// The fonts in the order a choice prefers them, 437 first.
constexpr std::uint16_t kFontOrder[kDisplayFonts] = {437, 850, 852, 857, 737, 866, 862};

constexpr bool LinePiece(char32_t cp) { return cp >= 0x2500 && cp <= 0x257F; }

constexpr std::uint32_t PackUtf8(char32_t cp) {
    if (cp < 0x80) return cp | 1u << 24;
    if (cp < 0x800) return (0xC0 | cp >> 6) | (0x80 | (cp & 0x3F)) << 8 | 2u << 24;
    return (0xE0 | cp >> 12) | (0x80 | ((cp >> 6) & 0x3F)) << 8 | (0x80 | (cp & 0x3F)) << 16 | 3u << 24;
}

// Code page 437's byte of a code point, or -1: its own glyphs first, then
// the letters drawn alike.
constexpr int Cp437ByteOf(char32_t code_point) {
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

constexpr char Cp437Fallback(std::uint8_t ch) {
    if (ch < 0x20) return kLowFallback[ch];
    if (ch < 0x7F) return static_cast<char>(ch);
    if (ch == 0x7F) return '^';
    if (ch >= 0xE0) return kGreekFallback[ch - 0xE0];
    return kHighFallback[ch - 0x80];
}

// Plain ASCII for the letters that code page 437 lacks: the letter without
// its accent, Greek, Cyrillic and Hebrew by the Latin letter that spells
// it; '#' for any other sign.
constexpr char kLatin1Letters[] = "AAAAAAACEEEEIIIIDNOOOOOxOUUUUYPsaaaaaaaceeeeiiiidnooooo/ouuuuypy";  // C0h
constexpr char kLatinExtended[] =
    "AaAaAaCcCcCcCcDdDdEeEeEeEeEeGgGgGgGgHhHhIiIiIiIiIiJjJjKkkLlLlLlL"    // 100h
    "lLlNnNnNnnNnOoOoOoOoRrRrRrSsSsSsSsTtTtTtUuUuUuUuUuUuWwYyYZzZzZzs";  // 140h
constexpr char kGreekLetters[] = "######A.EHI#O#YOiABGDEZHOIKLMNXOPR#STYFXPOIYaehiyabgdezhoiklmnxoprsstyfxpoiyoyo#";  // 380h
constexpr char kCyrillicLetters[] =
    "EEDGESIIJLNCKIUDABVGDEZZIJKLMNOPRSTUFHCCSS'Y'EUA"     // 400h
    "abvgdezzijklmnoprstufhccss'y'euaeedgesiijlnckiud";  // 430h
constexpr char kHebrewLetters[] = "abgdhvzxtykklmmnnseppccqrst";  // 5D0h
static_assert(sizeof kLatin1Letters == 65 && sizeof kLatinExtended == 129 && sizeof kGreekLetters == 81 &&
                  sizeof kCyrillicLetters == 97 && sizeof kHebrewLetters == 28,
              "one letter per code point");

constexpr char PlainLetterOf(char32_t cp) {
    if (cp >= 0xC0 && cp <= 0xFF) return kLatin1Letters[cp - 0xC0];
    if (cp >= 0x100 && cp <= 0x17F) return kLatinExtended[cp - 0x100];
    if (cp >= 0x380 && cp <= 0x3CF) return kGreekLetters[cp - 0x380];
    if (cp >= 0x400 && cp <= 0x45F) return kCyrillicLetters[cp - 0x400];
    if (cp >= 0x5D0 && cp <= 0x5EA) return kHebrewLetters[cp - 0x5D0];
    return '#';
}

constexpr char FallbackOf(char32_t cp, std::uint8_t ch) {
    if (kGlyphs[ch] == cp) return Cp437Fallback(ch);  // where code page 437 shows the same
    for (int other = 0x80; other < 256; ++other) {
        if (kGlyphs[other] == cp) return Cp437Fallback(static_cast<std::uint8_t>(other));
    }
    return PlainLetterOf(cp);
}

constexpr const char16_t* UpperHalfOf(std::uint16_t number) {
    for (const UpperHalf& half : kUpperHalves) {
        if (half.number == number) return half.high;
    }
    return nullptr;
}

// A code page's font: its glyphs, the frame's pieces put back where code
// page 437 has them, their letters moved to the spare bytes. Its code page
// is 0 when the frame cannot be kept so.
constexpr ScreenFont MakeFont(std::uint16_t number) {
    ScreenFont font{};
    font.code_page = number;
    const char16_t* high = UpperHalfOf(number);
    // A byte the code page leaves undefined (three in 857) shows code page
    // 437's glyph.
    for (int ch = 0; ch < 256; ++ch) {
        const char32_t own = ch < 0x80 || high == nullptr ? 0xFFFD : high[ch - 0x80];
        font.glyphs[ch] = own == 0xFFFD ? kGlyphs[ch] : own;
    }
    std::size_t spare = 0;
    for (const std::uint8_t frame : kFrameBytes) {
        if (font.glyphs[frame] == kGlyphs[frame]) continue;
        if (spare == sizeof kSpareBytes || !LinePiece(font.glyphs[kSpareBytes[spare]])) font.code_page = 0;
        if (spare == sizeof kSpareBytes) break;
        font.glyphs[kSpareBytes[spare++]] = font.glyphs[frame];
        font.glyphs[frame] = kGlyphs[frame];
    }
    for (int ch = 0; ch < 256; ++ch) {
        const auto byte = static_cast<std::uint8_t>(ch);
        font.utf8[ch] = PackUtf8(font.glyphs[ch]);
        font.ascii[ch] = FallbackOf(font.glyphs[ch], byte);
    }
    return font;
}

struct Fonts {
    ScreenFont fonts[kDisplayFonts];
};

constexpr Fonts MakeFonts() {
    Fonts all{};
    for (std::size_t i = 0; i < kDisplayFonts; ++i) all.fonts[i] = MakeFont(kFontOrder[i]);
    return all;
}

// Code page 437's font first, alone, for the run that never switches;
// then the others.
constexpr Fonts kAllFonts = MakeFonts();
constexpr ScreenFont kFont437 = kAllFonts.fonts[0];

constexpr bool EveryFontMade() {
    for (std::size_t i = 0; i < kDisplayFonts; ++i) {
        const ScreenFont& font = kAllFonts.fonts[i];
        if (font.code_page != kFontOrder[i]) return false;
        // No two bytes of the upper half show one code point (some repeat
        // a glyph of codes 1 to 31, as the pilcrow and the section sign).
        for (int a = 0x80; a < 256; ++a) {
            for (int b = a + 1; b < 256; ++b) {
                if (font.glyphs[a] == font.glyphs[b]) return false;
            }
        }
    }
    return true;
}
static_assert(EveryFontMade(), "each font keeps the frame and shows each glyph once");

// A font's bytes beyond the printable ASCII by their code points, in order,
// for the way back; code page 437's with the letters drawn alike.
constexpr std::size_t kIndexRoom = 32 + 129 + sizeof kAliases / sizeof kAliases[0];
struct FontIndex {
    char32_t code_points[kIndexRoom];
    std::uint8_t bytes[kIndexRoom];
    std::size_t count;
};

constexpr FontIndex MakeIndex(const ScreenFont& font) {
    FontIndex index{};
    const auto add = [&index](char32_t cp, std::uint8_t ch) {
        std::size_t at = index.count++;
        for (; at > 0 && index.code_points[at - 1] > cp; --at) {
            index.code_points[at] = index.code_points[at - 1];
            index.bytes[at] = index.bytes[at - 1];
        }
        index.code_points[at] = cp;
        index.bytes[at] = ch;
    };
    for (int ch = 1; ch < 256; ++ch) {
        if (ch < 0x20 || ch >= 0x7F) add(font.glyphs[ch], static_cast<std::uint8_t>(ch));
    }
    if (font.code_page == 437) {
        for (const GlyphAlias& alias : kAliases) add(alias.code_point, alias.ch);
    }
    return index;
}

struct FontIndexes {
    FontIndex indexes[kDisplayFonts];
};

constexpr FontIndexes MakeIndexes() {
    FontIndexes all{};
    for (std::size_t i = 0; i < kDisplayFonts; ++i) all.indexes[i] = MakeIndex(kAllFonts.fonts[i]);
    return all;
}

constexpr FontIndexes kIndexes = MakeIndexes();

std::size_t FontNumberOf(const ScreenFont& font) {
    for (std::size_t i = 0; i < kDisplayFonts; ++i) {
        if (kAllFonts.fonts[i].code_page == font.code_page) return i;
    }
    return 0;
}

}  // namespace

constinit DisplayCodePageState DisplayCodePage{&kFont437};  // written only by SelectDisplayCodePage

const ScreenFont& DisplayFontAt(std::size_t index) {
    return index == 0 || index >= kDisplayFonts ? kFont437 : kAllFonts.fonts[index];
}

bool SelectDisplayCodePage(std::uint16_t code_page) {
    for (std::size_t i = 0; i < kDisplayFonts; ++i) {
        if (kAllFonts.fonts[i].code_page != code_page) continue;
        DisplayCodePage.font = &DisplayFontAt(i);
        return true;
    }
    return false;
}

std::size_t GlyphUtf8(std::uint8_t ch, char* out) {
    const std::uint32_t packed = GlyphUtf8Packed(ch);
    out[0] = static_cast<char>(packed & 0xFF);
    out[1] = static_cast<char>((packed >> 8) & 0xFF);
    out[2] = static_cast<char>((packed >> 16) & 0xFF);
    return packed >> 24;
}

int FontByteOf(const ScreenFont& font, char32_t code_point) {
    if (code_point >= 0x20 && code_point < 0x7F) return static_cast<int>(code_point);
    const FontIndex& index = kIndexes.indexes[FontNumberOf(font)];
    std::size_t low = 0;
    std::size_t high = index.count;
    while (low < high) {
        const std::size_t middle = (low + high) / 2;
        if (index.code_points[middle] < code_point) {
            low = middle + 1;
        } else {
            high = middle;
        }
    }
    return low < index.count && index.code_points[low] == code_point ? index.bytes[low] : -1;
}

const char16_t* DisplayCodePageUpperHalf(std::uint16_t code_page) { return UpperHalfOf(code_page); }

std::size_t Cp437Utf8(std::uint8_t ch, char* out) {
    const std::uint32_t packed = kFont437.utf8[ch];
    out[0] = static_cast<char>(packed & 0xFF);
    out[1] = static_cast<char>((packed >> 8) & 0xFF);
    out[2] = static_cast<char>((packed >> 16) & 0xFF);
    return packed >> 24;
}

int Cp437FromUnicode(char32_t code_point) { return FontByteOf(kFont437, code_point); }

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

