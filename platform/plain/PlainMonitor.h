// The plain monitor: for standard output that is not a terminal. Console
// text goes out as lines; once the program has drawn on the screen
// directly, the whole page goes out as 25 lines of UTF-8 text each time the
// program waits for a key and once at the end, but never a page that shows
// nothing the one written before did not, unless the program started it as
// a new page. Once no key can come, the pages
// are gathered and go out a few at a time, all of them by the end. Every byte is shown as its glyph,
// so no control byte from a table or an argument ever reaches the host. The
// page as lines and the rule for writing it again serve the terminal
// monitor too, for a terminal that cannot place the cursor.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/pc/Display.h"
#include "platform/pc/Monitor.h"

// Writes count bytes to fd however many writes the host needs: 0, or the
// errno of the failure. The host hands its own in (WriteWhole).
using WholeWrite = int (*)(int fd, const char* bytes, std::size_t count);

// The plain monitor writing to the host descriptor out_fd (standard output
// on a real run, a pipe in a test) through write. Starts a fresh output:
// nothing written yet, at the start of a line. no_key_can_come, where the
// keyboard has one, tells without waiting that no key can come any more (a
// script's input already at its end): then even the first page is gathered.
Monitor PlainMonitor(int out_fd, WholeWrite write, bool (*no_key_can_come)() = nullptr);

// The errno of the first write of this monitor that failed (after it,
// nothing more was sent), or 0.
int PlainWriteError();

// The page as lines: 25 lines of glyphs (UTF-8, or their ASCII stand-ins
// when utf8 is false), trailing blanks removed, each ending in line_end
// ("\n", or "\r\n" for a terminal in raw mode). Returns the bytes written
// into out, which must hold kPlainPageBytes.
inline constexpr std::size_t kPlainPageBytes = 25 * (80 * 3 + 2);
std::size_t PlainPageText(const MachineState& machine, char* out, bool utf8 = true,
                          const char* line_end = "\n");

// The page's 4000 bytes in the buffer the display shows (B000h in mode 7).
const std::uint8_t* PlainPageOf(const MachineState& machine);

// Whether a page is to be written again, last_page (4000 bytes) having been
// written before it: the program started it as a new page, or some
// character differs that the program drew, or, when only the console has
// changed the page since, that is not a blank (drawn_since, from
// DrawnSinceShown). So a new page is always written (the same table named
// twice is listed twice), a screen the program redraws is written again
// where it changed, and a page whose prompt row the console only cleared
// on the way out is not.
bool PlainPageDue(const std::uint8_t* last_page, const std::uint8_t* page, DrawnSince drawn_since);
