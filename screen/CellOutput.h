// Direct cell output: the primitives through which every character and
// colour reaches the video buffer, waiting for retrace on a CGA.
#pragma once

#include <cstdint>

#include "platform/dos/ShortText.h"

// Runs go on in buffer order past column 80; a run that would pass the last
// cell of the screen stops there.
void PutText(std::uint8_t column, std::uint8_t row, std::uint8_t attr, const ShortText<>& text);
// The same for count characters at chars.
void PutText(std::uint8_t column, std::uint8_t row, std::uint8_t attr, const std::uint8_t* chars,
             std::uint16_t count);
void PutChars(std::uint8_t column, std::uint8_t row, const ShortText<>& text);
void PutAttrs(std::uint8_t column, std::uint8_t row, std::uint8_t attr, std::uint16_t count);

// Block moves of count 2-byte cells between memory and the video buffer.
void CopyFromScreen(const std::uint8_t* source, std::uint8_t* destination, std::uint16_t count);
void CopyToScreen(const std::uint8_t* source, std::uint8_t* destination, std::uint16_t count);

// Waits for the start of a horizontal retrace, or returns at once during a
// vertical one. Runs with interrupts already disabled.
void WaitForRetrace();

inline void PutText(std::uint8_t column, std::uint8_t row, std::uint8_t attr, const ShortText<>& text) {
    PutText(column, row, attr, text.chars, text.length);
}
