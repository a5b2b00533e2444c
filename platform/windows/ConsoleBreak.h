// The break on Windows: Ctrl-C and Ctrl-Break reach a console control
// handler, which Windows runs on a thread of its own; it notes the break
// for the program and wakes whatever waits (a key read, a delay), and a
// console that closes under the program gets its settings back first.
#pragma once

#include <cstdint>

// Installs the handler (once; again only changes what it calls on a close).
// on_close, when given, runs once on the handler's thread when the console
// window closes or the session ends, before the process is ended.
void InstallBreakHandler(void (*on_close)() = nullptr);
void RemoveBreakHandler();

// A break noted since the last key read took it: the event a waiting read
// or delay wakes on, as a Windows handle (nullptr before the install).
void* BreakEvent();
void ClearBreakEvent();

// A key read waits for the console: Ctrl-C is then the key 3, not the
// break (where the console sends it as a control event all the same, as
// Wine's on a terminal does). The event it sets then, as a Windows handle.
void SetReadingKey(bool reading);
void* CtrlCKeyEvent();
void ClearCtrlCKeyEvent();

// Waits delay_ms, or less when a break comes first.
void SleepUnlessBreak(std::uint16_t delay_ms);
