// DOS's standard handles beside the console: whether a handle is the
// console device (44h/00h), as a program asks before it waits for someone
// to read the screen, and writes to standard output and standard error
// (40h), for output that is data rather than a screen.
#pragma once

#include <cstddef>
#include <cstdint>

inline constexpr std::uint16_t kStandardOutputHandle = 1;
inline constexpr std::uint16_t kStandardErrorHandle = 2;

// DOS 44h/00h on a standard handle: true when it is the console device (a
// screen someone can see), false when it was redirected to a file or a
// pipe.
bool HandleIsConsole(std::uint16_t handle);

// DOS 40h: the bytes written to standard output or standard error as they
// are (no code page, no line end added); the count written, fewer when the
// output could not take them (a full disk, a reader gone away: nothing more
// will go there). The I/O status is not changed: the failure is the host's
// to report at the end.
std::size_t WriteHandle(std::uint16_t handle, const std::uint8_t* bytes, std::size_t count);

// ---- For the host and the test machine -----------------------------------
struct StandardHandles {
    // Whether standard output is a terminal, asked only when the program
    // asks; nullptr: it is.
    bool (*output_is_console)() = nullptr;
    // Writes to handle 1 or 2, false when they did not all go; nullptr: the
    // bytes go nowhere.
    bool (*write)(std::uint16_t handle, const std::uint8_t* bytes, std::size_t count) = nullptr;
};
// From now on the standard handles are these (until the next call).
void ConnectStandardHandles(const StandardHandles& handles);
