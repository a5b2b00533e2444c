// The display's code page: the font the screen's character bytes are shown
// in (code page 437, or another that a table's names need, as DOS switches
// its display's code page), the one mapping of a cell's byte to Unicode
// that every monitor uses; code page 437 itself, which file names keep; and
// the way back from UTF-8.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/pc/Machine.h"

// The glyphs of one display code page: what each of the 256 character
// bytes shows. Codes 1 to 31 and 7Fh are the PC's glyphs (smileys, arrows,
// the house) in every one; code 0 shows as a blank (U+0020).
struct ScreenFont {
    std::uint16_t code_page;   // 437, 737, 850, 852, 857, 862 or 866
    char32_t glyphs[256];      // the Unicode code point of each byte's glyph
    std::uint32_t utf8[256];   // the same in UTF-8, packed low byte first, its count (1 to 3)
                               // in the top byte: a writer stores four bytes and moves on by it
    char ascii[256];           // the nearest plain ASCII, 20h to 7Eh, for a terminal without
                               // UTF-8: line pieces as + - | = , blocks as #, letters unaccented
};

// The display code pages' fonts, in the order a choice between them
// prefers them, 437 first.
inline constexpr std::size_t kDisplayFonts = 7;
extern const ScreenFont kScreenFonts[kDisplayFonts];
inline const ScreenFont& DisplayFontAt(std::size_t index) { return kScreenFonts[index < kDisplayFonts ? index : 0]; }

// Switches the display to a code page's font, as DOS's code page switch
// loads the display's font into the character generator (the machine's
// font, written only so): every cell shows its byte in that font from the
// next update on. False, and the font kept, for a code page that has none
// here. The machine starts with code page 437's.
bool SelectDisplayCodePage(std::uint16_t code_page);

// The mapping every monitor calls: a cell's character byte as the display
// shows it now.
inline const ScreenFont& DisplayFont() { return DisplayFontAt(MachineView().font); }
inline char32_t GlyphOf(std::uint8_t ch) { return DisplayFont().glyphs[ch]; }
inline std::uint32_t GlyphUtf8Packed(std::uint8_t ch) { return DisplayFont().utf8[ch]; }
inline char AsciiFallback(std::uint8_t ch) { return DisplayFont().ascii[ch]; }
// Writes the UTF-8 form of a character byte's glyph into out (room for at
// least 4 bytes); returns the bytes written, 1 to 3.
std::size_t GlyphUtf8(std::uint8_t ch, char* out);

// The byte whose glyph is code_point in font, or -1 where the font has
// none. The printable ASCII range maps to itself; the glyphs of 1 to 31
// and 7Fh map back to those codes; in code page 437 a few letters also
// stand for the Greek letters drawn alike (beta as the sharp s, mu as the
// micro sign).
int FontByteOf(const ScreenFont& font, char32_t code_point);

// The upper half (80h to FFh) in Unicode of a display code page other than
// 437 as the code page itself has it (not as its font may have moved a
// letter), or nullptr: for the readers of text written in it.
const char16_t* DisplayCodePageUpperHalf(std::uint16_t code_page);

// Code page 437 whatever the display shows: the code page of the DOS's
// file names. The UTF-8 of a byte's glyph (as GlyphUtf8 writes it), and
// the byte of a code point, or -1 where code page 437 has none.
std::size_t Cp437Utf8(std::uint8_t ch, char* out);
int Cp437FromUnicode(char32_t code_point);

// Decodes one UTF-8 sequence at text[0..count): the code point, and the
// bytes it takes in used. A broken sequence gives U+FFFD with used = 1.
char32_t DecodeUtf8(const std::uint8_t* text, std::size_t count, std::size_t& used);
