// A console window made for this program alone (started by a double-click,
// or by a table dropped on the program's icon) closes the moment the
// program ends: there the program waits for a key first, with a line that
// says so, so that the listing can be read.
#pragma once

#include <cstdint>

// What decides it, as the console tells it.
struct ConsoleOwnership {
    std::uint32_t processes = 0;    // attached to the console (GetConsoleProcessList); 0: none
    bool has_window = false;        // the console has a window someone sees
    bool input_is_console = false;  // standard input and output are the console itself
    bool output_is_console = false;
    bool under_wine = false;        // Wine lends the program the Unix terminal it runs in
};

// Whether the program waits for a key before its window closes: the
// console is this program's alone (no shell shares it, so it closes with
// the program), it has a window, and the program reads from it and writes
// to it. Wine's console on a Unix terminal counts one process too, but the
// terminal stays.
bool WaitsBeforeWindowCloses(const ConsoleOwnership& console);

// The line the wait writes, then a line end.
inline constexpr char kCloseWindowLine[] = "Press any key to close this window.";

// At the very end of a run on the console: where WaitsBeforeWindowCloses,
// the line, then a key read from the console (keys typed before it do not
// count).
void WaitIfWindowIsOwn();
