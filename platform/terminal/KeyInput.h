// Key input from a byte stream: the bytes of standard input read as they
// come, decoded (KeyDecoder) with the Esc timeout from ESCDELAY, and the
// waits for a key or a delay, which a break ends. The terminal monitor's
// keyboard reads through it, and so does the keyboard of a script's input.
#pragma once

#include <cstdint>

#include "platform/pc/Monitor.h"

// Starts reading in_fd afresh; -1 for no input at all, whose every key
// read answers End (the waits still wait for a break). in_is_tty: it is a terminal, whose end is a
// hang-up (the run ends as SIGHUP ends it), not the end of a script.
// on_wake (may be nullptr) is called whenever a wait ends without a key:
// a signal came (a resize, a resume) or the time ran out. then_fd, where it
// is not -1, is a terminal whose keys follow once a script's in_fd has none
// (at its end, or from the start when in_fd is -1), as a pager takes its
// keys from the terminal.
void StartKeyInput(int in_fd, bool in_is_tty, void (*on_wake)(), int then_fd = -1);

// The next key, End once the input has ended, Break on a break; HangUp
// once a terminal's input has ended (it hung up), and from then on.
KeyResult ReadInputKey(KeyPress& key);
// The terminal hung up: the run, once it has ended, is to end by SIGHUP
// (EndAsHangUp).
bool KeyInputHungUp();
// Whether a key is there, without waiting.
bool InputKeyWaiting();
// Whether no key can come any more: the input has ended and every key it
// gave has been read, so the next key read answers at once. A script's
// input (not a terminal) is looked at without waiting, so that its end is
// known before the first key read; a terminal's ends only when it hangs up.
bool NoKeyCanCome();
// Waits delay_ms, or until a break.
void InputSleep(std::uint16_t delay_ms);

// A keyboard reading bytes from in_fd that is not a terminal (a script's
// standard input), decoded as the terminal's keys are; at the end of the
// input a waiting Esc is the Esc key, and every key read after it answers
// End. For the plain monitor's runs; do not use it together with
// StartTerminalHost.
Keyboard ByteStreamKeyboard(int in_fd);
