// The cursor's shape through the video BIOS.
#include "screen/Cursor.h"

#include "platform/pc/Machine.h"
#include "screen/Adapter.h"

// Passes the cursor's first and last scan lines to video BIOS function 01h; the normal and hidden
// presets both go through this call.
void SetCursorShape(std::uint8_t start_line, std::uint8_t end_line) {
    VideoRegisters regs;
    regs.ax = 0x0100;
    regs.cx = MakeWord(start_line, end_line);
    VideoBios(regs);
}

void NormalCursor() {
    // Scan lines count from 0 at the top, so a 14-line monochrome cell has its underline at 12 and
    // 13.
    if (ScreenAdapter.segment == kMonoSegment) {
        SetCursorShape(12, 13);
    } else {
        SetCursorShape(6, 7);
    }
}

void HideCursor() { SetCursorShape(14, 0); }
