// The wait before a console window of the program's own closes.
#include "platform/windows/OwnWindow.h"

#include <windows.h>

// Decides whether the console would vanish with the program and, if so, holds it open until a key
// goes down. WaitIfWindowIsOwn gathers the facts through ThisConsole and lets
// WaitsBeforeWindowCloses judge them, a pure test on the struct it is given.
bool WaitsBeforeWindowCloses(const ConsoleOwnership& console) {
    return console.processes == 1 && console.has_window && console.input_is_console &&
           console.output_is_console && !console.under_wine;
}

namespace {

bool IsConsole(HANDLE handle) {
    DWORD mode = 0;
    return GetConsoleMode(handle, &mode) != 0;
}

ConsoleOwnership ThisConsole() {
    ConsoleOwnership console;
    DWORD processes[2] = {};
    // Two slots are enough: with more processes the call returns the full number, which is not 1
    // either.
    console.processes = GetConsoleProcessList(processes, 2);
    console.has_window = GetConsoleWindow() != nullptr;
    console.input_is_console = IsConsole(GetStdHandle(STD_INPUT_HANDLE));
    console.output_is_console = IsConsole(GetStdHandle(STD_OUTPUT_HANDLE));
    const HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
    console.under_wine = ntdll != nullptr && GetProcAddress(ntdll, "wine_get_version") != nullptr;
    return console;
}

}  // namespace

void WaitIfWindowIsOwn() {
    if (!WaitsBeforeWindowCloses(ThisConsole())) return;
    const HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
    const HANDLE in = GetStdHandle(STD_INPUT_HANDLE);
    DWORD written = 0;
    WriteConsoleA(out, kCloseWindowLine, sizeof kCloseWindowLine - 1, &written, nullptr);
    WriteConsoleA(out, "\r\n", 2, &written, nullptr);
    // Drops input already queued, such as keys typed during the run, which would otherwise end the
    // wait at once.
    FlushConsoleInputBuffer(in);
    for (;;) {
        INPUT_RECORD record;
        DWORD count = 0;
        // A failed read ends the wait, so that it cannot loop forever on input that is gone.
        if (ReadConsoleInputW(in, &record, 1, &count) == 0 || count == 0) return;
        if (record.EventType != KEY_EVENT || record.Event.KeyEvent.bKeyDown == 0) continue;
        const WORD key = record.Event.KeyEvent.wVirtualKeyCode;
        // Shift, Ctrl, Alt alone are no key to close on.
        if (key == VK_SHIFT || key == VK_CONTROL || key == VK_MENU) continue;
        return;
    }
}
