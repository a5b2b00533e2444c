// The cursor's shape through the video BIOS, and clearing a window of the
// screen to one character in one colour pair.
#pragma once

#include <cstdint>

void SetCursorShape(std::uint8_t start_line, std::uint8_t end_line);
void NormalCursor();  // 12,13 on the monochrome segment, else 6,7
void HideCursor();    // 14,0 on every adapter

// Width x2 - x1 + 1 must lie in 0 to 255, else the run time's range error
// (201) ends the program. A window with y1 > y2 paints nothing.
void PaintAttrRect(std::uint8_t x1, std::uint8_t y1, std::uint8_t x2, std::uint8_t y2,
                   std::uint8_t fg, std::uint8_t bg);
void ClearWindow(std::uint8_t x1, std::uint8_t y1, std::uint8_t x2, std::uint8_t y2,
                 std::uint8_t fg, std::uint8_t bg, std::uint8_t ch);
