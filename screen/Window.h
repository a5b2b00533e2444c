// Windows of the screen: a rectangle painted in one colour pair, or
// cleared to one character in it, the way the run time's window calls do.
#pragma once

#include <cstdint>

// Width x2 - x1 + 1 must lie in 0 to 255, else the run time's range error
// (201) ends the program. A window with y1 > y2 paints nothing.
void PaintAttrRect(std::uint8_t x1, std::uint8_t y1, std::uint8_t x2, std::uint8_t y2,
                   std::uint8_t fg, std::uint8_t bg);
void ClearWindow(std::uint8_t x1, std::uint8_t y1, std::uint8_t x2, std::uint8_t y2,
                 std::uint8_t fg, std::uint8_t bg, std::uint8_t ch);
