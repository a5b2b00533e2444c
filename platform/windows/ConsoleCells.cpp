// The video page as console cells, the rectangle an update writes, and the
// console cursor for the BIOS cursor shape.
#include "platform/windows/ConsoleCells.h"

#include "platform/dos/CodePage.h"

// Turns the machine's 80 by 25 page into console cells, and works out from such cells what a
// console must write. PageCells fills the array, passing each attribute byte through
// ConsoleAttributeOf; ChangedRectangle then compares two such arrays, and FirstShownRow picks the
// top row for a shorter console through LowestShownRow. Cells lie row by row, and the functions
// hold no state: the caller owns arrays of kConsoleCells cells.
std::uint16_t ConsoleAttributeOf(std::uint8_t attr, bool monochrome) {
    if (!monochrome) return static_cast<std::uint16_t>(attr & 0x7F);
    constexpr std::uint16_t kUnderscore = 0x8000;  // COMMON_LVB_UNDERSCORE
    const std::uint8_t fore = attr & 0x07;
    const std::uint8_t back = (attr >> 4) & 0x07;
    const std::uint16_t bright = (attr & 0x08) != 0 ? 0x0F : 0x07;
    if (fore == 0 && back == 0) return 0x00;
    if (fore == 0 && back == 7) return static_cast<std::uint16_t>(0x70 | (attr & 0x08));
    if (fore == 1 && back == 0) return static_cast<std::uint16_t>(bright | kUnderscore);
    return bright;
}

void PageCells(const MachineState& machine, ConsoleCell* cells) {
    const bool monochrome = machine.video_mode == 7;
    const std::uint8_t* page = monochrome ? machine.mono_page : machine.colour_page;
    for (std::size_t i = 0; i < kConsoleCells; ++i) {
        // Every glyph of code page 437 lies in the basic plane: one UTF-16 unit.
        cells[i].glyph = static_cast<char16_t>(GlyphOf(page[2 * i]));
        cells[i].attributes = ConsoleAttributeOf(page[2 * i + 1], monochrome);
    }
}

bool ChangedRectangle(const ConsoleCell* shown, const ConsoleCell* now, CellRectangle& changed) {
    // The bounds start inside out, so the first differing cell sets all four; when none differs,
    // bottom stays -1 and the result is false.
    changed = CellRectangle{kConsoleColumns, kConsoleRows, -1, -1};
    for (int row = 0; row < kConsoleRows; ++row) {
        for (int column = 0; column < kConsoleColumns; ++column) {
            const std::size_t i = static_cast<std::size_t>(row * kConsoleColumns + column);
            if (shown[i].glyph == now[i].glyph && shown[i].attributes == now[i].attributes) continue;
            if (column < changed.left) changed.left = column;
            if (column > changed.right) changed.right = column;
            if (row < changed.top) changed.top = row;
            changed.bottom = row;
        }
    }
    return changed.bottom >= 0;
}

ConsoleCursorShape CursorShapeOf(std::uint8_t start, std::uint8_t end, bool monochrome) {
    ConsoleCursorShape shape;
    const int lines = monochrome ? 14 : 8;
    const int first = start & 0x1F;
    const int last = end & 0x1F;
    if ((start & 0x20) != 0 || first > last || first >= lines) {
        shape.visible = false;
        return shape;
    }
    const int bottom = last >= lines ? lines - 1 : last;
    int percent = ((bottom - first + 1) * 100 + lines - 1) / lines;
    if (percent < 1) percent = 1;
    if (percent > 100) percent = 100;
    shape.percent = static_cast<std::uint32_t>(percent);
    return shape;
}

int LowestShownRow(const ConsoleCell* cells) {
    for (int row = kConsoleRows - 1; row >= 0; --row) {
        for (int column = 0; column < kConsoleColumns; ++column) {
            const ConsoleCell& cell = cells[row * kConsoleColumns + column];
            const std::uint16_t fore = cell.attributes & 0x0F;
            const std::uint16_t back = (cell.attributes >> 4) & 0x0F;
            const bool blank = cell.glyph == u' ' || cell.glyph == u'\u00A0';
            // The underscore is bit 15, which neither fore nor back takes in, so it has its own
            // test: an underscored blank still counts as shown.
            if ((!blank && fore != back) || back != 0 || (cell.attributes & 0x8000) != 0) return row;
        }
    }
    return -1;
}

int FirstShownRow(const ConsoleCell* cells, int console_rows) {
    if (console_rows >= kConsoleRows) return 0;
    // With 24 rows, something on page row 24 gives 25 - 24 = 1, which leaves out the top row;
    // otherwise 0.
    return LowestShownRow(cells) == kConsoleRows - 1 ? kConsoleRows - console_rows : 0;
}
