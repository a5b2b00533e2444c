// The emulated PC: the two text-mode video buffers, the video BIOS
// (interrupt 10h), the CGA status port 3DAh and the interrupt flag, answering
// as the machine model that start-up or a test has set.
#pragma once

#include <cstddef>
#include <cstdint>

inline constexpr std::uint16_t kMonoSegment = 0xB000;    // video buffer in mode 7
inline constexpr std::uint16_t kColourSegment = 0xB800;  // video buffer in every other mode
inline constexpr std::size_t kVideoPageBytes = 4000;     // 80 x 25 cells of 2 bytes
inline constexpr std::uint16_t kCgaStatusPort = 0x3DA;

// Which display adapter the BIOS answers for.
enum class AdapterModel : std::uint8_t {
    Vga,        // knows the video-state function (10h/1Ch)
    Mcga,       // knows video addressing (10h/12h BL=32h) but not the video state
    EgaColour,  // EGA BIOS, colour setting (BH = 0 after 10h/12h BL=10h)
    EgaMono,    // EGA BIOS, monochrome setting (BH = 1)
    Cga,        // none of the questions answered; a colour adapter
    Mda,        // none answered; a monochrome adapter
    NoAnswer,   // none answered, whatever the mode
};

// Registers handed to and back from the video BIOS.
struct VideoRegisters {
    std::uint16_t ax = 0;
    std::uint16_t bx = 0;
    std::uint16_t cx = 0;
    std::uint16_t dx = 0;
};

constexpr std::uint8_t LowByte(std::uint16_t word) { return static_cast<std::uint8_t>(word & 0xFF); }
constexpr std::uint8_t HighByte(std::uint16_t word) { return static_cast<std::uint8_t>(word >> 8); }
constexpr std::uint16_t MakeWord(std::uint8_t high, std::uint8_t low) {
    return static_cast<std::uint16_t>((high << 8) | low);
}

// The whole emulated machine. Written only by Machine.cpp (the BIOS, the
// port and the interrupt flag) and, for the video buffers and the cursor
// position, by the programs that write the screen, as on a PC.
struct MachineState {
    AdapterModel adapter = AdapterModel::Vga;  // what the BIOS answers for
    std::uint8_t video_mode = 3;               // current BIOS video mode
    std::uint8_t font = 0;                     // the font the character generator holds: 0 its
                                               // own (code page 437), else the DOS's display font
                                               // of that number (platform/dos/CodePage.h)
    std::uint8_t mono_page[kVideoPageBytes] = {};    // the buffer at B000h
    std::uint8_t colour_page[kVideoPageBytes] = {};  // the buffer at B800h
    std::uint8_t cursor_start = 6;   // cursor shape: start scan line (10h/01h CH)
    std::uint8_t cursor_end = 7;     // cursor shape: end scan line (10h/01h CL)
    std::uint8_t cursor_column = 1;  // BIOS cursor position, 1 to 80
    std::uint8_t cursor_row = 1;     // BIOS cursor position, 1 to 25
    bool interrupts_enabled = true;  // the CPU's interrupt flag
    std::uint32_t status_port_reads = 0;    // reads of port 3DAh
    std::uint32_t interrupt_disables = 0;   // times the flag was cleared
    std::uint32_t interrupt_enables = 0;    // times it was set again
    std::uint32_t cursor_shape_calls = 0;   // calls of 10h/01h
};

// Puts the machine in its power-on state for an adapter and a video mode:
// both buffers blank (character 32, attribute 07h), cursor at 1,1 with the
// normal shape for the mode, counters zero, interrupts enabled.
void ResetMachine(AdapterModel adapter, std::uint8_t video_mode);

// Loads the character generator with a font, by its number among the DOS's
// display fonts: from the next update on, every cell shows its character
// byte in that font. A mode set keeps it, as DOS puts its code page's font
// back after one; a reset loads font 0 again.
void LoadFont(std::uint8_t font);

// The machine as it stands; for the platform's monitors and for tests.
const MachineState& MachineView();

// Interrupt 10h. Functions answered: 00h set mode (clears the page),
// 01h cursor shape, 02h set cursor position (DH row, DL column, 0-based),
// 03h read cursor position and shape, 0Fh video mode (AL mode, AH 80
// columns, BH page 0), 12h with BL=10h (EGA information) and BL=32h (video
// addressing), 1Ch (video state). A function the model's BIOS lacks leaves
// the registers as they were loaded.
void VideoBios(VideoRegisters& regs);

// The 4000-byte text page of a video segment (B000h or B800h); nullptr for
// any other segment. Writers keep every access inside the page.
std::uint8_t* VideoBuffer(std::uint16_t segment);

// The segment the display shows now: B000h in mode 7, else B800h.
std::uint16_t DisplayedSegment();

// Port input. Port 3DAh gives the CGA status: bit 0 any retrace, bit 3 a
// vertical retrace, cycling so that every retrace wait ends within a few
// reads. Any other port reads as FFh.
std::uint8_t ReadPort(std::uint16_t port);

// CLI and STI.
void DisableInterrupts();
void EnableInterrupts();
