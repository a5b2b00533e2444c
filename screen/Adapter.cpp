// The video mode, the adapter class and the video buffer's segment, found
// once at start-up, and the addressing of a cell in the buffer.
#include "screen/Adapter.h"

#include "platform/pc/Machine.h"

ScreenAdapterState ScreenAdapter;  // written only by InitScreen, GetVideoMode and DetectAdapter

namespace {

constexpr std::uint8_t kMonoTextMode = 7;

// The EGA information call answers BH = 0 for a colour setting, 1 for a
// monochrome one; the EGA is the adapter in use only when that matches the mode.
bool EgaIsActive(std::uint16_t cx, std::uint8_t bh, std::uint8_t mode) {
    if (cx == 0xFFFF) return false;
    if (bh == 0) return mode != kMonoTextMode;
    if (bh == 1) return mode == kMonoTextMode;
    return false;
}

}  // namespace

std::uint8_t GetVideoMode() {
    VideoRegisters regs;
    regs.ax = 0x0F00;
    VideoBios(regs);
    ScreenAdapter.video_mode = LowByte(regs.ax);
    return ScreenAdapter.video_mode;
}

std::uint8_t DetectAdapter() {
    const std::uint8_t mode = GetVideoMode();

    VideoRegisters state;  // video-state buffer size
    state.ax = 0x1C00;
    state.cx = 0xFFFF;
    VideoBios(state);
    if (LowByte(state.ax) == 0x1C) {
        ScreenAdapter.adapter_class = kAdapterVga;
        return ScreenAdapter.adapter_class;
    }

    VideoRegisters addressing;  // video addressing on
    addressing.ax = 0x1200;
    addressing.bx = 0x0032;
    VideoBios(addressing);
    if (LowByte(addressing.ax) == 0x12) {
        ScreenAdapter.adapter_class = kAdapterMcga;
        return ScreenAdapter.adapter_class;
    }

    VideoRegisters ega;  // EGA information
    ega.ax = 0x1200;
    ega.bx = 0xFF10;
    ega.cx = 0xFFFF;
    VideoBios(ega);
    if (EgaIsActive(ega.cx, HighByte(ega.bx), mode)) {
        ScreenAdapter.adapter_class = kAdapterEga;
    } else {
        ScreenAdapter.adapter_class = mode == kMonoTextMode ? kAdapterMda : kAdapterCga;
    }
    return ScreenAdapter.adapter_class;
}

void InitScreen() {
    const std::uint8_t mode = GetVideoMode();
    ScreenAdapter.segment = mode == kMonoTextMode ? kMonoSegment : kColourSegment;
    const std::uint8_t found = DetectAdapter();
    ScreenAdapter.snow_check = found == kAdapterCga ? 1 : 0;
}

std::uint16_t CellOffset(std::uint8_t column, std::uint8_t row) {
    return static_cast<std::uint16_t>((row - 1) * 160 + (column - 1) * 2);
}
