// The console control handler and the waits it wakes.
#include "platform/windows/ConsoleBreak.h"

#include <windows.h>

#include <atomic>

#include "platform/dos/Console.h"

namespace {

// Written by the program's thread before the handler is installed, read by
// the handler's thread; the flags both threads touch are lock-free atomics.
struct ConsoleBreakState {
    HANDLE break_event = nullptr;   // set by the handler: a break came
    HANDLE ctrl_c_event = nullptr;  // set by the handler: Ctrl-C came during a key read
    std::atomic<bool> reading_key{false};
    std::atomic<void (*)()> on_close{nullptr};
    bool installed = false;
};
static_assert(std::atomic<bool>::is_always_lock_free);
static_assert(std::atomic<void (*)()>::is_always_lock_free);

ConsoleBreakState breaks;  // written only here

BOOL WINAPI OnConsoleControl(DWORD type) {
    if (type == CTRL_C_EVENT && breaks.reading_key.load()) {
        SetEvent(breaks.ctrl_c_event);
        return TRUE;
    }
    if (type == CTRL_C_EVENT || type == CTRL_BREAK_EVENT) {
        NoteBreak();
        SetEvent(breaks.break_event);
        return TRUE;
    }
    // The console closes or the session ends: Windows ends the process
    // when this returns.
    if (void (*close)() = breaks.on_close.exchange(nullptr); close != nullptr) close();
    return FALSE;
}

}  // namespace

void InstallBreakHandler(void (*on_close)()) {
    if (breaks.break_event == nullptr) breaks.break_event = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    if (breaks.ctrl_c_event == nullptr) breaks.ctrl_c_event = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    ResetEvent(breaks.break_event);
    ResetEvent(breaks.ctrl_c_event);
    breaks.on_close.store(on_close);
    if (!breaks.installed) breaks.installed = SetConsoleCtrlHandler(OnConsoleControl, TRUE) != 0;
}

void RemoveBreakHandler() {
    breaks.on_close.store(nullptr);
    if (breaks.installed) SetConsoleCtrlHandler(OnConsoleControl, FALSE);
    breaks.installed = false;
}

void* BreakEvent() { return breaks.break_event; }
void ClearBreakEvent() { ResetEvent(breaks.break_event); }

void SetReadingKey(bool reading) { breaks.reading_key.store(reading); }
void* CtrlCKeyEvent() { return breaks.ctrl_c_event; }
void ClearCtrlCKeyEvent() { ResetEvent(breaks.ctrl_c_event); }

void SleepUnlessBreak(std::uint16_t delay_ms) {
    if (BreakPending()) return;
    if (breaks.break_event != nullptr) {
        WaitForSingleObject(breaks.break_event, delay_ms);
    } else {
        Sleep(delay_ms);
    }
}
