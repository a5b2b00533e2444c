// The code page a table's field names are written in: how a .cpg file and
// the header's language driver byte name it, which display code page shows
// the names, and the names' characters in it.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/dos/CodePage.h"
#include "platform/dos/ShortText.h"

// Code pages by their usual numbers: 437, 850, 1252, ...; 10000 for the
// Macintosh's Roman; 28591 to 28605 for ISO 8859-1 to 8859-15; 65001 for
// UTF-8. 0 is no code page this program knows.
inline constexpr std::uint16_t kCodePageNone = 0;
inline constexpr std::uint16_t kCodePage437 = 437;
inline constexpr std::uint16_t kCodePageUtf8 = 65001;

// The character a name shows for one that the display code page has no
// glyph for, or for a broken UTF-8 sequence: the small block (the same
// byte in every display code page).
inline constexpr std::uint8_t kStandIn = 0xFE;

// True for a code page whose characters this program can show.
bool CodePageKnown(std::uint16_t code_page);

// The code page a .cpg file's text names ("UTF-8", "1252", "ANSI 1252",
// "CP1252", "OEM 850", "88591", "ISO-8859-1", "LDID/87", ... in either case;
// a byte-order mark, blanks and line ends around it allowed), or
// kCodePageNone for text that names none this program knows.
std::uint16_t CodePageNamed(const std::uint8_t* text, std::size_t count);

// The code page a header's language driver byte (byte 29) stands for, or
// kCodePageNone (0, which most writers leave there, among them).
std::uint16_t CodePageOfLanguageDriver(std::uint8_t driver);

// True when the name is UTF-8 holding at least one multi-byte sequence.
// A name that fills its ten characters may end inside a sequence (a writer
// cut it there) and still count.
bool HoldsUtf8(const ShortText<11>& name);

// The name in the display code page: each character of its code page by
// the display font's byte, kStandIn where there is none. Bytes below 80h
// stay as they are; a name under kCodePageNone or an unknown code page,
// or under 437 while the display shows 437, is returned unchanged.
ShortText<11> NameOnDisplay(const ShortText<11>& name, std::uint16_t code_page);

// The name's characters as Unicode code points, read in its code page,
// whatever the display can show: bytes below 80h as they are, a broken
// UTF-8 sequence or a byte the code page leaves undefined as U+FFFD; count
// of them (at most 11) in out. False, nothing written, for a code page
// that cannot be read (kCodePageNone, one unknown): for the writers of the
// structure as text, not the screen.
bool NameInUnicode(const ShortText<11>& name, std::uint16_t code_page, char32_t* out, std::size_t& count);

// The choice of the display code page for a table, made from its names
// and from what the screen shows as its bytes stand (the path).
struct DisplayChoice {
    std::uint32_t shown[kDisplayFonts] = {};       // the names' characters beyond ASCII each font has
    bool changes_kept[kDisplayFonts] = {};         // the font shows a byte that must keep its
                                                   // code page 437 glyph otherwise
};
// A name, in the table's code page (kCodePageNone: UTF-8 where it is such,
// else its bytes as they stand, which must keep their glyphs).
void TallyName(DisplayChoice& choice, const ShortText<11>& name, std::uint16_t code_page);
// Bytes the screen shows as code page 437 has them, whatever the font.
void KeepAsTheyStand(DisplayChoice& choice, const std::uint8_t* bytes, std::size_t count);
// The display code page that shows the most of the names' characters and
// keeps every byte shown as it stands; code page 437 where no other shows
// more (so always for names that code page 437 holds).
std::uint16_t ChosenDisplayCodePage(const DisplayChoice& choice);
