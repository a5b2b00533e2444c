// The cursor's shape through the video BIOS.
#pragma once

#include <cstdint>

void SetCursorShape(std::uint8_t start_line, std::uint8_t end_line);
void NormalCursor();  // 12,13 on the monochrome segment, else 6,7
void HideCursor();    // 14,0 on every adapter
