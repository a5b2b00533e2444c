// The Windows console monitor and keyboard: the video page written into the
// console's own buffer, in a region of 25 rows (24 in a console of 24)
// opened below the current line, and the console's key events as PC key presses; the break through a
// console control handler.
#pragma once

#include "platform/pc/Monitor.h"

// The host start-up's entry point for a console. Returns false and changes
// nothing when standard output is not a console: the host then uses the
// plain monitor.
//
// Otherwise it saves what it will change (the console modes, the cursor,
// the text attribute), installs the break handler (ConsoleBreak.h),
// and fills in monitor and keyboard for ConnectHost. Console text before
// the page is drawn goes to the console as lines in its own colours; the
// first update of a drawn page opens the region (the console scrolls as
// needed) and writes it whole, every later update only the rectangle of
// the cells that changed, in one WriteConsoleOutputW call, and the cursor
// where the BIOS cursor is, in its shape. A console of 24 rows shows the
// rows that hold text, in their colours: rows 1 to 24 while row 25 shows
// nothing, else rows 2 to 25. A console narrower than 80 columns or lower
// than 24 rows gets the page as lines instead. When the
// console's buffer changes size the page is drawn again whole: as lines
// once it is too small, in a region again once it gives room. The keys
// come from the console (ReadConsoleInputW; during a key read Ctrl-C is the
// key 3, outside it the break), or from redirected standard input as
// bytes. The finish puts everything back, with the cursor at column 1 of
// the line below the lowest row that shows anything or the emulated
// cursor's row, whichever is lower.
bool StartConsoleHost(Monitor& monitor, Keyboard& keyboard);
