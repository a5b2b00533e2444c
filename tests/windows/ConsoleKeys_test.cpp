// Console key events as the PC's key presses.
#include "platform/windows/ConsoleKeys.h"

#include <gtest/gtest.h>

#include "platform/pc/KeyCodes.h"

namespace {

// Feeds single console key events to KeyPressOfEvent and checks whether each gives a key press
// and, if so, which one. The rows range over characters, keys that have only a scan code, and
// events that must give nothing, such as a release or a modifier alone. Every row starts from a
// new KeyPress, so no result leaks into the next.
constexpr std::uint32_t kCtrl = 0x0008;  // LEFT_CTRL_PRESSED

// The two codes mean something only where gives_key is true; the other rows fill them with 0.
struct KeyCase {
    ConsoleKeyEvent event;
    bool gives_key;
    std::uint8_t char_code;
    std::uint8_t scan_code;
    const char* why;
};

TEST(ConsoleKeys, EventsToKeyPresses) {
    // Some rows differ in one field to show what decides: Tab with shift turns from a character
    // into an extended key, and Enter and Esc are still known when their character is 0.
    const KeyCase cases[] = {
        {{true, 0x41, 0x1E, u'a', 0}, true, 'a', 0x1E, "a letter"},
        {{true, 0x41, 0x1E, u'A', kConsoleShiftPressed}, true, 'A', 0x1E, "a capital"},
        {{true, 0x0D, 0x1C, u'\r', 0}, true, kKeyEnter, 0x1C, "Enter"},
        {{true, 0x1B, 0x01, u'\x1b', 0}, true, kKeyEsc, 0x01, "Esc, with no timeout"},
        {{true, 0x1B, 0x01, 0, 0}, true, kKeyEsc, 0x01, "Esc without its character, as Wine gives it"},
        {{true, 0x0D, 0x1C, 0, 0}, true, kKeyEnter, 0x1C, "Enter without its character"},
        {{true, 0x43, 0x2E, u'\x03', kCtrl}, true, kKeyCtrlC, 0x2E, "Ctrl-C during a key read"},
        {{true, 0x44, 0x20, u'\x04', kCtrl}, true, 4, 0x20, "Ctrl-D"},
        {{true, 0x09, 0x0F, u'\t', 0}, true, kKeyTab, 0x0F, "Tab"},
        {{true, 0x09, 0x0F, u'\t', kConsoleShiftPressed}, true, kKeyExtended, kScanShiftTab, "Shift-Tab"},
        {{true, 0x26, 0x48, 0, kConsoleEnhancedKey}, true, kKeyExtended, kScanUp, "Up"},
        {{true, 0x28, 0x50, 0, kConsoleEnhancedKey}, true, kKeyExtended, kScanDown, "Down"},
        {{true, 0x25, 0x4B, 0, 0}, true, kKeyExtended, kScanLeft, "Left on the number pad"},
        {{true, 0x22, 0x51, 0, kConsoleEnhancedKey}, true, kKeyExtended, kScanPgDn, "PgDn"},
        {{true, 0x2E, 0x53, 0, kConsoleEnhancedKey}, true, kKeyExtended, kScanDel, "Del"},
        {{true, 0x70, 0x3B, 0, 0}, true, kKeyExtended, kScanF1, "F1"},
        {{true, 0x79, 0x44, 0, 0}, true, kKeyExtended, 68, "F10"},
        {{true, 0x00, 0x00, u'\u00E9', 0}, true, 0x82, 0x00, "e acute, by its code page 437 code"},
        {{true, 0x00, 0x00, u'\u00E4', 0}, true, 0x84, 0x00, "a umlaut"},
        {{true, 0x00, 0x00, u'\u20AC', 0}, false, 0, 0, "the euro sign: code page 437 has none"},
        {{false, 0x41, 0x1E, u'a', 0}, false, 0, 0, "a key going up"},
        {{true, 0x10, 0x2A, 0, kConsoleShiftPressed}, false, 0, 0, "Shift alone"},
        {{true, 0x11, 0x1D, 0, kCtrl}, false, 0, 0, "Ctrl alone"},
        {{true, 0x14, 0x3A, 0, 0}, false, 0, 0, "Caps Lock"},
    };
    for (const KeyCase& c : cases) {
        SCOPED_TRACE(c.why);
        KeyPress key;
        // ASSERT leaves the whole test at the first mismatch, so the rows after it are not tried.
        ASSERT_EQ(KeyPressOfEvent(c.event, key), c.gives_key);
        if (!c.gives_key) continue;
        EXPECT_EQ(key.char_code, c.char_code);
        // The scan code is compared for extended keys alone, so the one in a character row, such
        // as 0x1E for 'a', is not checked.
        if (c.char_code == kKeyExtended) {
            EXPECT_EQ(key.scan_code, c.scan_code);
        }
    }
}

}  // namespace
