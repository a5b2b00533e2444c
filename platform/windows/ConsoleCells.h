// The Windows console monitor's pure part: the video page as console cells
// (code page 437 glyphs as UTF-16 characters, the attribute byte as the
// console attribute), the rectangle of cells an update must write, and the
// console cursor that the BIOS cursor shape asks for. No Windows calls.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/pc/Machine.h"

inline constexpr int kConsoleColumns = 80;
inline constexpr int kConsoleRows = 25;
inline constexpr int kFewestConsoleRows = 24;  // a console with fewer gets the page as lines
inline constexpr std::size_t kConsoleCells = kConsoleColumns * kConsoleRows;

// One console cell as WriteConsoleOutputW takes it (CHAR_INFO's layout).
struct ConsoleCell {
    char16_t glyph = u' ';
    std::uint16_t attributes = 0x07;
};

// The console's attribute for a cell's attribute byte. In colour modes the
// PC's bits are the console's own (blue 1, green 2, red 4, intensity 8, the
// background above); bit 7 is the blink bit on the PC, not a background
// intensity, and a console cannot blink, so it is dropped. In mode 7 the
// monochrome attributes: invisible (fore and back 0) as black on black,
// reverse (fore 0, back 7) as black on light grey, underline (fore 1, back
// 0) as light grey underscored, anything else light grey on black; the
// intensity bit as white.
std::uint16_t ConsoleAttributeOf(std::uint8_t attr, bool monochrome);

// The displayed page of machine (B000h in mode 7) as console cells.
void PageCells(const MachineState& machine, ConsoleCell* cells);

// The rows and columns (0-based, inclusive) that one write covers.
struct CellRectangle {
    int left = 0;
    int top = 0;
    int right = -1;
    int bottom = -1;
};

// The smallest rectangle holding every cell of now that differs from
// shown; false when none differs.
bool ChangedRectangle(const ConsoleCell* shown, const ConsoleCell* now, CellRectangle& changed);

// The console cursor for the BIOS cursor shape (start and end scan lines,
// of 8 in colour modes, 14 in mode 7): its height in per cent of the cell,
// 1 to 100, and whether it shows (start scan line bit 5, or start past the
// end, hide it).
struct ConsoleCursorShape {
    std::uint32_t percent = 25;
    bool visible = true;
};
ConsoleCursorShape CursorShapeOf(std::uint8_t start, std::uint8_t end, bool monochrome);

// The lowest row (0-based) with a cell that shows anything: a glyph that is
// not a blank in a colour that differs from its background, a background
// that is not black, or an underscore; -1 when no row does.
int LowestShownRow(const ConsoleCell* cells);

// The page row (0-based) that a region of console_rows rows shows first: 0
// on 25 rows or more; on 24 the rows that hold text, 1 to 24 while row 25
// shows nothing (LowestShownRow), else 2 to 25.
int FirstShownRow(const ConsoleCell* cells, int console_rows);
