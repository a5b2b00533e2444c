// The lowest layer of the text screen library: the video mode, the adapter
// class, where the video buffer lies, whether to wait for retrace, and how
// a cell is addressed.
#pragma once

#include <cstdint>

#include "platform/pc/Machine.h"

// Adapter classes, as DetectAdapter finds them.
inline constexpr std::uint8_t kAdapterMda = 0;
inline constexpr std::uint8_t kAdapterCga = 1;
inline constexpr std::uint8_t kAdapterEga = 2;
inline constexpr std::uint8_t kAdapterMcga = 3;
inline constexpr std::uint8_t kAdapterVga = 4;

// The library's program-wide state: written by InitScreen (and the two
// operations it calls) and only read afterwards.
struct ScreenAdapterState {
    std::uint16_t segment = kColourSegment;     // of the text page: B000h in video mode 7, else B800h
    std::uint8_t snow_check = 0;                // 1: wait for retrace before each access (CGA)
    std::uint8_t video_mode = 3;                // BIOS video mode as last read
    std::uint8_t adapter_class = kAdapterVga;   // 0 MDA, 1 CGA, 2 EGA, 3 MCGA, 4 VGA
};
extern ScreenAdapterState ScreenAdapter;

void InitScreen();
std::uint8_t GetVideoMode();
std::uint8_t DetectAdapter();

// Byte offset of the cell's character in the video buffer; the attribute is
// at offset + 1. Column 1 to 80, row 1 to 25; not checked: every caller
// keeps to the page.
std::uint16_t CellOffset(std::uint8_t column, std::uint8_t row);
