// The Windows console keyboard's pure part: one console key event (as
// ReadConsoleInputW gives it) becomes a PC key press, or nothing. No
// Windows calls.
#pragma once

#include <cstdint>

#include "platform/pc/Monitor.h"

// The fields of a KEY_EVENT_RECORD that decide the key.
struct ConsoleKeyEvent {
    bool key_down = true;
    std::uint16_t virtual_key = 0;    // wVirtualKeyCode
    std::uint16_t scan_code = 0;      // wVirtualScanCode: the PC's own scan code
    char16_t unicode = 0;             // uChar.UnicodeChar, 0 when the key has no character
    std::uint32_t control_state = 0;  // dwControlKeyState
};

inline constexpr std::uint32_t kConsoleShiftPressed = 0x0010;  // SHIFT_PRESSED
inline constexpr std::uint32_t kConsoleEnhancedKey = 0x0100;   // ENHANCED_KEY

// A key press for a key-down event: a key with a character gives its code
// page 437 code (Ctrl-letters 1 to 26, Ctrl-C 3, Esc 27, Enter 13); Shift-Tab
// and a key without a character (arrows, Home, End, PgUp, PgDn, Ins, Del,
// F1 to F10) give 0 and the event's scan code; a key-up, a shift key alone,
// or a character code page 437 lacks gives nothing (false).
bool KeyPressOfEvent(const ConsoleKeyEvent& event, KeyPress& key);
