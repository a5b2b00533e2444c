// The real run: the machine, drive C: and the command line from the host;
// the monitor and the keyboard chosen from what standard input and output
// are; Ctrl-C as the break; the program run to its exit.
#include "platform/Host.h"

#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "platform/Console.h"
#include "platform/Display.h"
#include "platform/Dos.h"
#include "platform/HostFiles.h"
#include "platform/Machine.h"
#include "platform/Monitor.h"
#include "platform/PlainMonitor.h"

namespace {

inline constexpr int kInputFd = 0;
inline constexpr int kOutputFd = 1;
inline constexpr int kSequenceWaitMs = 50;  // how long the rest of an escape sequence may take
inline constexpr std::size_t kInputBytes = 256;

// ---- The plain keyboard: standard input read as bytes --------------------

enum class ByteResult { Byte, End, Break };

struct PlainKeyboardState {
    bool no_keys = false;  // input ended, failed, or is a terminal nobody sees the prompts on
    std::uint8_t bytes[kInputBytes] = {};
    std::size_t length = 0;  // bytes read and not yet taken start at pos
    std::size_t pos = 0;
};

PlainKeyboardState input;  // written only here

// Reads more input behind what is buffered. wait_ms: -1 waits as long as it
// takes, else at most that long. False when nothing more came.
ByteResult FillInput(int wait_ms) {
    if (input.pos > 0) {
        std::memmove(input.bytes, input.bytes + input.pos, input.length - input.pos);
        input.length -= input.pos;
        input.pos = 0;
    }
    if (input.length == kInputBytes) return ByteResult::Byte;
    for (;;) {
        if (BreakPending()) return ByteResult::Break;
        pollfd ready{kInputFd, POLLIN, 0};
        const int polled = poll(&ready, 1, wait_ms);
        if (polled < 0) {
            if (errno == EINTR) continue;  // a signal: the break is looked at above
            input.no_keys = true;
            return ByteResult::End;
        }
        if (polled == 0) return ByteResult::End;  // nothing came in time (only with a wait)
        const ssize_t got = read(kInputFd, input.bytes + input.length, kInputBytes - input.length);
        if (got > 0) {
            input.length += static_cast<std::size_t>(got);
            return ByteResult::Byte;
        }
        if (got < 0 && (errno == EINTR || errno == EAGAIN)) continue;
        input.no_keys = true;  // the end of the input, or it is closed or missing
        return ByteResult::End;
    }
}

// The arrow and page keys as a terminal sends them; the rest of the keys
// are one byte each.
struct EscapeKey {
    const char* tail;  // what follows the Esc byte
    std::uint8_t scan_code;
};
constexpr EscapeKey kEscapeKeys[] = {
    {"[A", 72}, {"[B", 80}, {"[C", 77}, {"[D", 75}, {"[5~", 73}, {"[6~", 81},
};

// An escape sequence at the buffer's front (just behind the Esc byte)?
// Waits a little for the rest of one that has begun.
bool TakeEscapeSequence(KeyPress& key) {
    for (;;) {
        const std::size_t have = input.length - input.pos;
        bool may_grow = false;
        for (const EscapeKey& sequence : kEscapeKeys) {
            const std::size_t n = std::strlen(sequence.tail);
            const std::size_t compare = have < n ? have : n;
            if (std::memcmp(input.bytes + input.pos, sequence.tail, compare) != 0) continue;
            if (have >= n) {
                input.pos += n;
                key = KeyPress{0, sequence.scan_code};
                return true;
            }
            may_grow = true;
        }
        if (!may_grow || input.no_keys) return false;
        if (FillInput(kSequenceWaitMs) != ByteResult::Byte) return false;
    }
}

KeyResult PlainReadKey(KeyPress& key) {
    if (input.no_keys) return KeyResult::End;
    if (input.pos == input.length) {
        switch (FillInput(-1)) {
            case ByteResult::Byte: break;
            case ByteResult::End: return KeyResult::End;
            case ByteResult::Break: return KeyResult::Break;
        }
    }
    const std::uint8_t byte = input.bytes[input.pos++];
    key = KeyPress{byte, 0};
    if (byte == 27) TakeEscapeSequence(key);
    return KeyResult::Key;
}

bool PlainKeyWaiting() {
    if (input.no_keys) return false;
    if (input.pos < input.length) return true;
    pollfd ready{kInputFd, POLLIN, 0};
    return poll(&ready, 1, 0) > 0;
}

void HostSleep(std::uint16_t delay_ms) {
    timespec left{delay_ms / 1000, static_cast<long>(delay_ms % 1000) * 1000000L};
    while (!BreakPending()) {
        if (nanosleep(&left, &left) == 0 || errno != EINTR) return;
    }
}

// ---- Signals -----------------------------------------------------------------

void OnInterrupt(int) { NoteBreak(); }

struct SavedSignals {
    struct sigaction interrupt;
    struct sigaction pipe;
};

SavedSignals InstallSignals() {
    SavedSignals saved{};
    struct sigaction action{};
    action.sa_handler = OnInterrupt;
    sigemptyset(&action.sa_mask);
    action.sa_flags = 0;  // no SA_RESTART: a read or a sleep returns, and the break is seen
    sigaction(SIGINT, &action, &saved.interrupt);
    struct sigaction ignore{};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    sigaction(SIGPIPE, &ignore, &saved.pipe);  // a reader gone away is a failed write, not an end
    return saved;
}

void RestoreSignals(const SavedSignals& saved) {
    sigaction(SIGINT, &saved.interrupt, nullptr);
    sigaction(SIGPIPE, &saved.pipe, nullptr);
}

// ---- The host's drive and the choice of monitor ----------------------------

bool TerminalUsable() {
    const char* term = std::getenv("TERM");
    return term != nullptr && term[0] != '\0' && std::strcmp(term, "dumb") != 0;
}

// THE CHOICE OF MONITOR. The terminal monitor (and its key decoder) is for
// standard output that is a terminal with a usable TERM; until it is
// plugged in here, every run uses the plain monitor.
bool UseTerminalMonitor() {
    const bool terminal_would_do = isatty(kOutputFd) == 1 && TerminalUsable();
    (void)terminal_would_do;
    return false;
}

void ChooseMonitorAndKeyboard() {
    if (UseTerminalMonitor()) {
        // The terminal monitor and the terminal keyboard connect here.
    }
    input = PlainKeyboardState{};
    // On the plain monitor nobody sees the prompts of a terminal's user:
    // every key read answers Esc at once.
    input.no_keys = isatty(kInputFd) == 1;
    ConnectHost(PlainMonitor(kOutputFd), Keyboard{PlainReadKey, PlainKeyWaiting, HostSleep});
}

}  // namespace

int RunOnHost(int argc, char** argv, void (*program)()) {
    const char* no_color = std::getenv("NO_COLOR");
    ResetMachine(AdapterModel::Vga, (no_color != nullptr && no_color[0] != '\0') ? 7 : 3);

    SetUpHostDrive();  // C: as the host's root, the working directory current
    SetHostCommandTail(argc, argv);  // host paths on the command line in DOS form
    ResetFiles();
    ResetConsole();

    ChooseMonitorAndKeyboard();
    DisplayReset();

    const SavedSignals saved = InstallSignals();
    const int exit_code = RunUntilExit(program);
    RestoreSignals(saved);
    return exit_code;
}
