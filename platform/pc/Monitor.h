// The seam between the emulated screen and the host: a monitor shows the
// video page, a keyboard feeds key presses. Start-up chooses one of each
// (terminal, plain or test); the console and the display call only these.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/pc/Machine.h"

struct Monitor {
    // Console text written before the program first drew on the screen
    // directly, as the console wrote it: character bytes (code page 437),
    // '\r' and '\n' for a line end. Not called once the page is drawn.
    void (*console_text)(const std::uint8_t* bytes, std::size_t count);

    // The program is about to wait (a key read or a delay). page_drawn is
    // true once the program has drawn on the screen directly; from then on
    // the monitor shows the whole page of machine.
    void (*update)(const MachineState& machine, bool page_drawn);

    // The program ends: the last update, then whatever the monitor must put
    // back on the host. Called exactly once, from the exit service.
    void (*finish)(const MachineState& machine, bool page_drawn);

    // Whether update is also called before a delay. A live display wants
    // it; the plain monitor prints the page only when the program waits for
    // a key and once at the end.
    bool update_before_delay = true;
};

// One key press as the PC keyboard gives it.
struct KeyPress {
    std::uint8_t char_code = 0;  // ASCII code; 0 for an extended key
    std::uint8_t scan_code = 0;  // PC scan code, used when char_code is 0
};

enum class KeyResult : std::uint8_t {
    Key,    // a key press was read
    End,    // no more keys will come (end of input): the key read answers Esc
    Break,  // a Ctrl-Break came instead of a key
    HangUp, // the terminal the keys came from has hung up: the run ends
};

struct Keyboard {
    // Waits for the next key press.
    KeyResult (*read_key)(KeyPress& key);
    // Is a key press waiting (typed ahead)? Does not wait.
    bool (*key_waiting)();
    // Waits the given milliseconds; returns early when a break arrives.
    void (*sleep_ms)(std::uint16_t delay_ms);
};

// Installs the monitor and the keyboard for the run; start-up calls it once.
void ConnectHost(const Monitor& monitor, const Keyboard& keyboard);
