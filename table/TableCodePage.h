// The code page a table's field names are written in: how a .cpg file and
// the header's language driver byte name it, and the names' characters as
// code page 437 shows them.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/dos/ShortText.h"

// Code pages by their usual numbers: 437, 850, 1252, ...; 10000 for the
// Macintosh's Roman; 28591 to 28605 for ISO 8859-1 to 8859-15; 65001 for
// UTF-8. 0 is no code page this program knows.
inline constexpr std::uint16_t kCodePageNone = 0;
inline constexpr std::uint16_t kCodePage437 = 437;
inline constexpr std::uint16_t kCodePageUtf8 = 65001;

// The character a name shows for one that code page 437 has no glyph for,
// or for a broken UTF-8 sequence: the small block.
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

// The name in code page 437: each character of the code page by its code
// page 437 byte, kStandIn where there is none. Bytes below 80h stay as they
// are; a name under kCodePageNone, 437 or an unknown code page is returned
// unchanged.
ShortText<11> NameIn437(const ShortText<11>& name, std::uint16_t code_page);
