// The console: text written at the cursor straight into the video page, in
// the console's attribute, wrapping at column 80 and scrolling at row 25;
// cursor placement, clear to end of line, key read, delay and the break.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/dos/ShortText.h"

// Console start-up: a graphics mode (any but 0 to 3 and 7) is switched to
// mode 3, which clears the screen; the attribute of the cell under the
// cursor, its blink bit cleared, becomes the console attribute. The break
// needs no handler of its own: the host notes it (NoteBreak).
void ConsoleStartUp();

std::uint8_t ConsoleAttr();  // the console's text attribute

// Text at the cursor. Characters are placed as they are (every byte is a
// glyph); only the line end moves the cursor otherwise.
void ConsoleWrite(const ShortText<>& text);
void ConsoleLineEnd();                           // CR LF: column 1 of the next row, scrolling at 25
void ConsoleWriteLine(const ShortText<>& text);  // the text, then a line end

void GotoXY(std::uint8_t column, std::uint8_t row);  // 1-based, whole screen
std::uint8_t WhereX();
std::uint8_t WhereY();
void ClearToLineEnd();  // blanks from the cursor to column 80, in the console attribute

// Waits for a key and gives its character code (Esc 27, Enter 13, Ctrl-C 3);
// a key without one gives 0, and its scan code comes with the next read.
// When no key can come any more (the keys piped in are used up, or nobody
// can see the screen to answer), it answers Esc at once.
std::uint8_t ReadKey();

// True once a key read has answered Esc because no key can come any more
// (DOS's input status at the end of redirected input). A program that can
// go on by itself, as a pager can, asks this before it takes the Esc as the
// user's.
bool KeysRanOut();

// The exit code of a run whose terminal hung up during a key read: 128 + 1,
// as a shell reports a hang-up.
inline constexpr std::uint8_t kHangUpExitCode = 129;

// Waits the given milliseconds, the display brought up to date first; a
// break, before or during the wait, ends the program as at a key read.
void Delay(std::uint16_t delay_ms);

// Ctrl-Break: the host's break (SIGINT outside a key read) or the test's
// scripted break sets it; at the next console output, key read or delay the
// keyboard buffer is emptied, "^C" and a line end are written, and the
// program ends with exit code 255. Safe to call from a signal handler.
void NoteBreak();

// ---- For the platform ------------------------------------------------------
// A break noted and not yet acted on (the host keyboard and sleep look at it).
bool BreakPending();

// The console as at power-on: attribute 07h, no scan code pending, no break,
// no copy.
void ResetConsole();

// The program's messages (every console text but the break's "^C": the
// usage text, an incorrect option, an I/O error report, a run-time error)
// also go to copy as the console writes them, "\r\n" for a line end,
// whatever the screen shows. nullptr for none. The host sets it when
// standard output is not a terminal.
void SetConsoleCopy(void (*copy)(const std::uint8_t* bytes, std::size_t count));

// A message line for the copy alone (a finding the screen shows in its own
// place): the count bytes and a line end to the copy, where there is one;
// the screen and the cursor are not touched.
void CopyMessageLine(const std::uint8_t* bytes, std::size_t count);
