// Drawing: attribute bytes, filled rectangles, framed boxes in five styles
// or any character, single and double lines, positioned and centred text.
#pragma once

#include <cstdint>

#include "platform/dos/ShortText.h"

// Breaks rectangles, boxes, lines and texts into runs of one attribute, which PutText writes
// straight to the video buffer. MakeAttr packs each colour pair into that attribute. Columns and
// rows count from 1, and 16-bit colours are cut to their low byte. The line calls take their ends
// in either order, while FillRect draws nothing when its corners are reversed.
std::uint8_t MakeAttr(std::uint8_t fg, std::uint8_t bg);

void FillRect(std::int16_t x1, std::int16_t y1, std::int16_t x2, std::int16_t y2, std::uint16_t fg,
              std::uint16_t bg);
void DrawBox(std::int16_t x1, std::int16_t y1, std::int16_t x2, std::int16_t y2, std::uint16_t fg,
             std::uint16_t bg, std::uint16_t style);
void DrawFilledBox(std::int16_t x1, std::int16_t y1, std::int16_t x2, std::int16_t y2,
                   std::uint16_t fg, std::uint16_t bg, std::uint16_t style);
void DrawHLine(std::uint8_t x1, std::uint8_t x2, std::uint8_t row, std::uint8_t fg, std::uint8_t bg,
               std::uint8_t style);
void DrawVLine(std::uint8_t column, std::uint8_t y1, std::uint8_t y2, std::uint8_t fg,
               std::uint8_t bg, std::uint8_t style);
void WriteAt(std::uint16_t column, std::uint16_t row, std::uint16_t fg, std::uint16_t bg,
             const ShortText<>& text);
void WriteCentred(std::uint8_t left, std::uint8_t right, std::uint8_t row, std::uint8_t fg,
                  std::uint8_t bg, const ShortText<>& text);
