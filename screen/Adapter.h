// The lowest layer of the text screen library: the video mode, the adapter
// class, where the video buffer lies, whether to wait for retrace, and how
// a cell is addressed.
#pragma once

#include <cstdint>

// Adapter classes, as DetectAdapter finds them.
inline constexpr std::uint8_t kAdapterMda = 0;
inline constexpr std::uint8_t kAdapterCga = 1;
inline constexpr std::uint8_t kAdapterEga = 2;
inline constexpr std::uint8_t kAdapterMcga = 3;
inline constexpr std::uint8_t kAdapterVga = 4;

// The library's program-wide state: written by InitScreen (and the two
// operations it calls) and only read afterwards.
extern std::uint16_t ScreenSegment;  // B000h in video mode 7, else B800h
extern std::uint8_t SnowCheck;       // 1: wait for retrace before each access (CGA)
extern std::uint8_t VideoMode;       // BIOS video mode as last read
extern std::uint8_t AdapterClass;    // 0 MDA, 1 CGA, 2 EGA, 3 MCGA, 4 VGA

void InitScreen();
std::uint8_t GetVideoMode();
std::uint8_t DetectAdapter();

// Byte offset of the cell's character in the video buffer; the attribute is
// at offset + 1. Column 1 to 80, row 1 to 25; not tested.
std::uint16_t CellOffset(std::uint8_t column, std::uint8_t row);
