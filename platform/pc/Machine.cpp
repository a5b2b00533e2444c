// The emulated PC's BIOS, video buffers, status port and interrupt flag.
#include "platform/pc/Machine.h"

namespace {

// The machine before ResetMachine powers it on: all zero, so that it takes
// no room in the program file (its power-on values would put its 8 kB of
// video memory there).
constexpr MachineState Unpowered() {
    MachineState off{};
    off.video_mode = 0;
    off.cursor_start = 0;
    off.cursor_end = 0;
    off.cursor_column = 0;
    off.cursor_row = 0;
    off.interrupts_enabled = false;
    return off;
}

constinit MachineState machine = Unpowered();  // the one machine; written only here and by screen writers

void BlankPage(std::uint8_t* page) {
    for (std::size_t i = 0; i < kVideoPageBytes; i += 2) {
        page[i] = ' ';
        page[i + 1] = 0x07;
    }
}

void SetNormalShape() {
    if (machine.video_mode == 7) {
        machine.cursor_start = 12;
        machine.cursor_end = 13;
    } else {
        machine.cursor_start = 6;
        machine.cursor_end = 7;
    }
}

bool AnswersVideoState() { return machine.adapter == AdapterModel::Vga; }

bool AnswersVideoAddressing() {
    return machine.adapter == AdapterModel::Vga || machine.adapter == AdapterModel::Mcga;
}

bool AnswersEgaInformation() {
    return machine.adapter == AdapterModel::Vga || machine.adapter == AdapterModel::EgaColour ||
           machine.adapter == AdapterModel::EgaMono;
}

}  // namespace

void ResetMachine(AdapterModel adapter, std::uint8_t video_mode) {
    machine = MachineState{};
    machine.adapter = adapter;
    machine.video_mode = video_mode;
    BlankPage(machine.mono_page);
    BlankPage(machine.colour_page);
    SetNormalShape();
}

const MachineState& MachineView() { return machine; }

void LoadFont(std::uint8_t font) { machine.font = font; }

void VideoBios(VideoRegisters& regs) {
    const std::uint8_t function = HighByte(regs.ax);
    switch (function) {
        case 0x00:  // set video mode; the page of the new mode is cleared
            machine.video_mode = LowByte(regs.ax) & 0x7F;
            BlankPage(VideoBuffer(DisplayedSegment()));
            machine.cursor_column = 1;
            machine.cursor_row = 1;
            SetNormalShape();
            break;
        case 0x01:  // cursor shape
            machine.cursor_start = HighByte(regs.cx);
            machine.cursor_end = LowByte(regs.cx);
            ++machine.cursor_shape_calls;
            break;
        case 0x02:  // cursor position, 0-based
            machine.cursor_row = static_cast<std::uint8_t>(HighByte(regs.dx) + 1);
            machine.cursor_column = static_cast<std::uint8_t>(LowByte(regs.dx) + 1);
            break;
        case 0x03:  // read cursor position and shape
            regs.dx = MakeWord(static_cast<std::uint8_t>(machine.cursor_row - 1),
                               static_cast<std::uint8_t>(machine.cursor_column - 1));
            regs.cx = MakeWord(machine.cursor_start, machine.cursor_end);
            break;
        case 0x0F:  // current video mode: AL mode, AH columns, BH page
            regs.ax = MakeWord(80, machine.video_mode);
            regs.bx = MakeWord(0, LowByte(regs.bx));
            break;
        case 0x12:
            if (LowByte(regs.bx) == 0x32) {
                if (AnswersVideoAddressing()) regs.ax = MakeWord(HighByte(regs.ax), 0x12);
            } else if (LowByte(regs.bx) == 0x10) {
                if (AnswersEgaInformation()) {
                    // BH colour (0) or mono (1) setting, BL 256 KB, CX switches.
                    const bool mono = machine.adapter == AdapterModel::EgaMono ||
                                      (machine.adapter == AdapterModel::Vga && machine.video_mode == 7);
                    regs.bx = MakeWord(mono ? 1 : 0, 0x03);
                    regs.cx = 0x0009;
                }
            }
            break;
        case 0x1C:
            if (AnswersVideoState()) regs.ax = MakeWord(HighByte(regs.ax), 0x1C);
            break;
        default:
            break;  // not answered: the registers stay as loaded
    }
}

std::uint8_t* VideoBuffer(std::uint16_t segment) {
    if (segment == kMonoSegment) return machine.mono_page;
    if (segment == kColourSegment) return machine.colour_page;
    return nullptr;
}

std::uint16_t DisplayedSegment() { return machine.video_mode == 7 ? kMonoSegment : kColourSegment; }

std::uint8_t ReadPort(std::uint16_t port) {
    if (port != kCgaStatusPort) return 0xFF;
    // Display, horizontal retrace, display, vertical retrace, and again.
    static constexpr std::uint8_t kCycle[4] = {0x00, 0x01, 0x00, 0x09};
    return kCycle[machine.status_port_reads++ % 4];
}

void DisableInterrupts() {
    machine.interrupts_enabled = false;
    ++machine.interrupt_disables;
}

void EnableInterrupts() {
    machine.interrupts_enabled = true;
    ++machine.interrupt_enables;
}
