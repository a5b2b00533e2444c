// Key input from a byte stream: reading, decoding and waiting.
#include "platform/terminal/KeyInput.h"

#include <poll.h>
#include <signal.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "platform/dos/Console.h"
#include "platform/keys/KeyDecoder.h"
#include "platform/terminal/TerminalModes.h"

namespace {

// The input of the run. Written only here.
struct KeyInputState {
    int in_fd = 0;
    bool in_is_tty = false;         // a terminal: its end is a hang-up
    int then_fd = -1;               // the terminal whose keys follow once in_fd has none; -1: none
    void (*on_wake)() = nullptr;    // called when a wait ends without a key
    KeyDecoder decoder;
    KeyQueue queue;
    bool input_ended = false;       // the input is at its end
    bool hung_up = false;           // a terminal's input ended: it hung up
    std::int64_t last_byte_ms = 0;  // when the last input byte came
};

KeyInputState input;

void Wake() {
    if (input.on_wake != nullptr) input.on_wake();
}

std::int64_t NowMs() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<std::int64_t>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

std::uint32_t SinceLastByteMs() {
    const std::int64_t elapsed = NowMs() - input.last_byte_ms;
    if (elapsed < 0) return 0;
    return elapsed > 0x7FFFFFFF ? 0x7FFFFFFFu : static_cast<std::uint32_t>(elapsed);
}

// Reads what in_fd has and decodes it; notes the end of the input.
void ReadInput() {
    std::uint8_t bytes[256];
    const ssize_t count = read(input.in_fd, bytes, sizeof bytes);
    if (count > 0) {
        DecodeKeys(input.decoder, SinceLastByteMs(), bytes, static_cast<std::size_t>(count),
                   input.queue);
        input.last_byte_ms = NowMs();
        return;
    }
    if (count < 0 && (errno == EINTR || errno == EAGAIN)) return;
    // Nothing more will come: a terminal has hung up (nothing it sent is
    // taken any more), a script has ended. After a script's last key the
    // terminal's keys follow, where there is a terminal to ask.
    if (!input.in_is_tty && input.then_fd >= 0) {
        FinishKeyInput(input.decoder, input.queue);
        input.in_fd = input.then_fd;
        input.in_is_tty = true;
        input.then_fd = -1;
        return;
    }
    input.input_ended = true;
    if (input.in_is_tty) {
        input.hung_up = true;
        input.queue = KeyQueue{};
        return;
    }
    FinishKeyInput(input.decoder, input.queue);
}

// Waits for input, a signal's flag or the decoder's timeout, never longer
// than wait_ms (-1: no limit). Returns true when in_fd has something.
bool WaitForInput(int wait_ms) {
    sigset_t previous;
    BlockFlagSignals(previous);
    if (BreakPending()) {
        RestoreSignalMask(previous);
        return false;
    }
    pollfd ready{input.in_fd, POLLIN, 0};
    timespec timeout{};
    timespec* limit = nullptr;
    if (wait_ms >= 0) {
        timeout.tv_sec = wait_ms / 1000;
        timeout.tv_nsec = static_cast<long>(wait_ms % 1000) * 1000000L;
        limit = &timeout;
    }
    const int count = ppoll(&ready, 1, limit, &previous);
    RestoreSignalMask(previous);
    return count > 0;
}

// Takes what is there without waiting, and lets the Esc timeout run out.
void TakeInputNow() {
    if (input.input_ended) return;
    pollfd ready{input.in_fd, POLLIN, 0};
    if (poll(&ready, 1, 0) > 0) ReadInput();
    if (!input.input_ended) DecodeKeys(input.decoder, SinceLastByteMs(), nullptr, 0, input.queue);
}

}  // namespace

KeyResult ReadInputKey(KeyPress& key) {
    for (;;) {
        if (input.hung_up) return KeyResult::HangUp;
        if (PopKey(input.queue, key)) return KeyResult::Key;
        if (BreakPending()) return KeyResult::Break;
        if (input.input_ended) return KeyResult::End;
        const int wait_ms = KeyDecoderWaitMs(input.decoder, SinceLastByteMs());
        if (wait_ms == 0) {
            DecodeKeys(input.decoder, SinceLastByteMs(), nullptr, 0, input.queue);
            continue;
        }
        if (WaitForInput(wait_ms)) {
            ReadInput();
        } else {
            Wake();  // woken by a resize or a resume, or timed out
        }
    }
}

bool InputKeyWaiting() {
    if (input.queue.count > 0) return true;
    TakeInputNow();
    return input.queue.count > 0;
}

bool NoKeyCanCome() {
    if (!input.input_ended && !input.in_is_tty) TakeInputNow();
    return input.input_ended && input.queue.count == 0;
}

void InputSleep(std::uint16_t delay_ms) {
    const std::int64_t end_ms = NowMs() + delay_ms;
    for (;;) {
        if (BreakPending()) return;
        const std::int64_t left_ms = end_ms - NowMs();
        if (left_ms <= 0) return;
        sigset_t previous;
        BlockFlagSignals(previous);
        if (!BreakPending()) {
            timespec timeout{static_cast<time_t>(left_ms / 1000),
                             static_cast<long>(left_ms % 1000) * 1000000L};
            ppoll(nullptr, 0, &timeout, &previous);
        }
        RestoreSignalMask(previous);
        Wake();
    }
}

void StartKeyInput(int in_fd, bool in_is_tty, void (*on_wake)(), int then_fd) {
    // No keys of its own: the terminal's from the start.
    if (in_fd < 0 && then_fd >= 0) {
        in_fd = then_fd;
        in_is_tty = true;
        then_fd = -1;
    }
    input.in_fd = in_fd;
    input.in_is_tty = in_is_tty;
    input.then_fd = in_is_tty ? -1 : then_fd;
    input.on_wake = on_wake;
    ResetKeyDecoder(input.decoder, EscTimeoutFromText(std::getenv("ESCDELAY")));
    input.queue = KeyQueue{};
    input.input_ended = in_fd < 0;  // no input at all: no key will come
    input.hung_up = false;
    // No byte yet: the time since the last one only matters to a sequence a
    // byte has begun, so the clock is first read when bytes come (a run
    // whose input is at its end never reads it).
    input.last_byte_ms = 0;
}

bool KeyInputHungUp() { return input.hung_up; }

Keyboard ByteStreamKeyboard(int in_fd) {
    StartKeyInput(in_fd, false, nullptr);  // its end is the end of a script, not a hang-up
    return Keyboard{ReadInputKey, InputKeyWaiting, InputSleep};
}
