// Code page 437: the PC character set, its glyphs in Unicode, and the way
// back from UTF-8.
#pragma once

#include <cstddef>
#include <cstdint>

// The Unicode code point of the glyph that character byte shows on a PC
// screen: codes 1 to 31 and 7Fh are their glyphs (smileys, arrows, the
// house); code 0 shows as a blank (U+0020).
char32_t GlyphOf(std::uint8_t ch);

// Writes the UTF-8 form of a character byte's glyph into out (at least 4
// bytes); returns the bytes written, 1 to 3.
std::size_t GlyphUtf8(std::uint8_t ch, char* out);
// The same bytes packed low byte first, their count (1 to 3) in the top
// byte: for a writer that stores all four bytes at once and then moves on
// by the count.
std::uint32_t GlyphUtf8Packed(std::uint8_t ch);

// The code page 437 byte of a Unicode code point, or -1 where code page 437
// has none. The printable ASCII range maps to itself; the glyphs of 1 to 31
// and 7Fh map back to those codes.
int Cp437FromUnicode(char32_t code_point);

// Decodes one UTF-8 sequence at text[0..count): the code point, and the
// bytes it takes in used. A broken sequence gives U+FFFD with used = 1.
char32_t DecodeUtf8(const std::uint8_t* text, std::size_t count, std::size_t& used);

// Nearest plain ASCII for a glyph, for a terminal that cannot show UTF-8:
// single and double lines as + - | and + = |, blocks and shades as #, other
// glyphs their nearest ASCII letter or sign. Always 20h to 7Eh.
char AsciiFallback(std::uint8_t ch);
