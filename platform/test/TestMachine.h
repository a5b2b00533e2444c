// The test machine: runs the whole program in-process on a machine a test
// sets up (adapter, video mode, scripted keyboard, folders of the host or of
// the memory disk as its drives) and hands back everything a user could see
// afterwards.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/pc/Machine.h"

inline constexpr int kScriptedBreak = -1;  // a Ctrl-Break in the key script

struct TestDrive {
    char letter = 'C';                  // 'A' to 'Z'
    std::string host_folder;            // the host folder that is its root
    std::string current_directory;      // DOS form without drive or leading backslash, "" for the root
    bool on_memory_disk = false;        // host_folder is a folder of the memory disk (MemoryDisk.h)
};

struct TestMachineSetup {
    AdapterModel adapter = AdapterModel::Vga;
    std::uint8_t video_mode = 3;
    std::vector<std::string> args;      // the arguments, joined by blanks into the command tail
    std::vector<TestDrive> drives;      // the first is the current drive; none: only C: as "/"
    bool memory_disk = false;           // the drives' folders are the memory disk's (MemoryDisk.h),
                                        // not the host's (also when a drive says it is on it)
    std::vector<int> keys;              // key codes as ReadKey gives them (0 then scan code for an
                                        // extended key); kScriptedBreak for a Ctrl-Break. When
                                        // the script runs out every key read answers Esc.
    bool output_is_console = true;      // false: standard output redirected (DOS 44h/00h says so)
    bool set_screen = false;            // start with this page and cursor instead of a blank one
    std::array<std::uint8_t, kVideoPageBytes> screen{};
    std::uint8_t cursor_column = 1;
    std::uint8_t cursor_row = 1;
};

struct TestMachineResult {
    int exit_code = -1;
    std::array<std::uint8_t, kVideoPageBytes> screen{};  // the page at the displayed segment
    std::uint8_t video_mode = 0;
    std::uint16_t screen_segment = 0;   // the displayed segment at the end
    std::uint8_t cursor_column = 0;
    std::uint8_t cursor_row = 0;
    std::uint8_t cursor_start = 0;      // cursor shape at the end
    std::uint8_t cursor_end = 0;
    std::string console_text;           // every byte the console wrote, "\r\n" for a line end
    std::size_t keys_read = 0;          // key codes taken from the script
    std::uint32_t delay_ms = 0;         // milliseconds of delay asked for
    std::uint32_t screen_updates = 0;   // monitor updates (waits) while the page was drawn
    std::string monitor_text;           // the console text the monitor was given: what the console
                                        // wrote before the program first drew on the screen
    std::string handle_output;          // the bytes written to DOS handle 1 (standard output)
    std::string handle_error;           // the bytes written to DOS handle 2 (standard error)
    bool page_drawn = false;            // the program drew on the screen directly
    // The page and the cursor as the monitor was handed them at each update
    // (wait) and at the end while the page was drawn, in order.
    struct Shown {
        std::array<std::uint8_t, kVideoPageBytes> screen{};
        std::uint8_t cursor_column = 0;
        std::uint8_t cursor_row = 0;
        bool operator==(const Shown&) const = default;
    };
    std::vector<Shown> shown;
};

// Runs program (the system's entry) on the test machine until it ends
// through the exit service.
TestMachineResult RunOnTestMachine(const TestMachineSetup& setup, void (*program)());

// The page as 25 UTF-8 lines of 80 glyphs each (code 0 as a blank), trailing
// blanks kept, joined by '\n'.
std::string ScreenText(const std::array<std::uint8_t, kVideoPageBytes>& page);
// Row r (1 to 25) of the page as UTF-8, trailing blanks removed.
std::string ScreenRow(const std::array<std::uint8_t, kVideoPageBytes>& page, int row);
// The attribute of cell (column, row), 1-based.
std::uint8_t AttrAt(const std::array<std::uint8_t, kVideoPageBytes>& page, int column, int row);
// The character byte of cell (column, row), 1-based.
std::uint8_t CharAt(const std::array<std::uint8_t, kVideoPageBytes>& page, int column, int row);
