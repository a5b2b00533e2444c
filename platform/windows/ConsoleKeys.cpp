// Console key events as PC key presses.
#include "platform/windows/ConsoleKeys.h"

#include "platform/dos/CodePage.h"
#include "platform/pc/KeyCodes.h"

namespace {

// Keys that only change the others: Shift, Ctrl, Alt, Caps Lock, the
// Windows keys, Num Lock, Scroll Lock and the left and right variants.
bool IsModifierOnly(std::uint16_t virtual_key) {
    switch (virtual_key) {
        case 0x10: case 0x11: case 0x12: case 0x14: case 0x5B: case 0x5C: case 0x5D:
        case 0x90: case 0x91: case 0xA0: case 0xA1: case 0xA2: case 0xA3: case 0xA4: case 0xA5:
            return true;
        default:
            return false;
    }
}

// The character of a key that has one on every keyboard, for an event that
// came without it (as Wine's console on a terminal gives a lone Esc); 0 for
// any other key.
std::uint8_t CharacterOfKey(std::uint16_t virtual_key) {
    switch (virtual_key) {
        case 0x08: return 8;              // VK_BACK: Backspace
        case 0x09: return kKeyTab;        // VK_TAB
        case 0x0D: return kKeyEnter;      // VK_RETURN
        case 0x1B: return kKeyEsc;        // VK_ESCAPE
        default: return 0;
    }
}

}  // namespace

bool KeyPressOfEvent(const ConsoleKeyEvent& event, KeyPress& key) {
    if (!event.key_down || IsModifierOnly(event.virtual_key)) return false;
    const char16_t unicode = event.unicode != 0 ? event.unicode : CharacterOfKey(event.virtual_key);
    if (unicode == u'\t' && (event.control_state & kConsoleShiftPressed) != 0) {
        key = KeyPress{kKeyExtended, kScanShiftTab};
        return true;
    }
    if (unicode == 0) {
        if (event.scan_code == 0 || event.scan_code > 0xFF) return false;
        key = KeyPress{kKeyExtended, static_cast<std::uint8_t>(event.scan_code)};
        return true;
    }
    int code = unicode < 0x80 ? static_cast<int>(unicode) : Cp437FromUnicode(static_cast<char32_t>(unicode));
    if (code <= 0 || code > 0xFF) return false;
    key = KeyPress{static_cast<std::uint8_t>(code), static_cast<std::uint8_t>(event.scan_code & 0xFF)};
    return true;
}
