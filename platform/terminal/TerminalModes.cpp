// Terminal modes: saving, raw mode, the restore and the signals.
#include "platform/terminal/TerminalModes.h"

#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>

#include "platform/dos/Console.h"

namespace {

// Written by SaveTerminalModes, then read by the handlers; the flags are
// written by the handlers and taken by the monitor.
struct TerminalModesState {
    int tty_fd = -1;          // the terminal whose settings are changed; -1 for none
    int out_fd = -1;          // where the leave codes go
    termios saved{};          // the settings as they were before the run
    termios raw{};            // raw mode, interrupt character on
    termios reading{};        // raw mode during a key read: interrupt character off
    volatile sig_atomic_t raw_wanted = 0;   // the run has asked for raw mode
    volatile sig_atomic_t raw_active = 0;   // raw mode is in force now
    volatile sig_atomic_t in_key_read = 0;  // between BeginKeyRead and EndKeyRead
    char leave[2][kLeaveBytes] = {};        // two buffers: one is written while the other is armed
    volatile sig_atomic_t leave_length[2] = {0, 0};
    volatile sig_atomic_t leave_index = 0;  // the armed buffer
    volatile sig_atomic_t leave_armed = 0;  // the codes have not been written yet
    volatile sig_atomic_t resize_due = 0;
    volatile sig_atomic_t resume_due = 0;
    volatile sig_atomic_t tidy_stop = 0;    // the last stop passed through the restore
    volatile sig_atomic_t continued = 0;    // SIGCONT came since the stop began
    const char* volatile pending = nullptr; // output gathered and not yet sent
    volatile sig_atomic_t pending_length = 0;
    volatile sig_atomic_t pending_written = 0;  // a restore wrote it
    volatile sig_atomic_t holding = 0;          // between HoldRestoreSignals and the release
    volatile sig_atomic_t held_signal = 0;      // the signal that came meanwhile, or 0
};

TerminalModesState modes;  // written only here

// Every signal whose default action ends the process, but SIGINT (the
// break), SIGPIPE (a reader gone away is a failed write, the host's to
// handle) and SIGKILL (no handler can have it): those sent from outside,
// which may wait while the restore's output is changed, and those of a
// fault in the program itself (a breakpoint, a bad system call among
// them), which cannot. The real-time signals, numbered at run time, are
// sent from outside too.
constexpr int kEndingSignals[] = {
    SIGTERM, SIGHUP,  SIGQUIT, SIGUSR1, SIGUSR2, SIGALRM,
    SIGVTALRM, SIGPROF, SIGXCPU, SIGXFSZ, SIGIO,
#ifdef SIGPWR
    SIGPWR,
#endif
#ifdef SIGSTKFLT
    SIGSTKFLT,
#endif
};
constexpr int kCrashSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGTRAP, SIGSYS};
constexpr int kFlagSignals[] = {SIGINT, SIGWINCH, SIGCONT, SIGTSTP};

void WriteForRestore(int fd, const char* bytes, std::size_t count) {
    while (count > 0) {
        const ssize_t written = write(fd, bytes, count);
        if (written < 0) {
            if (errno == EINTR) continue;
            return;  // the terminal is gone: nothing more to do
        }
        bytes += written;
        count -= static_cast<std::size_t>(written);
    }
}

void ApplyRaw() {
    if (modes.tty_fd < 0) return;
    const termios& settings = modes.in_key_read != 0 ? modes.reading : modes.raw;
    if (tcsetattr(modes.tty_fd, TCSANOW, &settings) == 0) modes.raw_active = 1;
}

// True when the signal had been ignored before (the previous action then in
// before, where given).
bool Install(int signal_number, void (*handler)(int), struct sigaction* before = nullptr) {
    struct sigaction action {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    return sigaction(signal_number, &action, before) == 0 && before != nullptr && before->sa_handler == SIG_IGN;
}

// Restore, then the signal again with its default action: the run ends as
// that signal ends it (or, for a crash, as the crash would have).
[[noreturn]] void DieBy(int signal_number) {
    RestoreTerminal();
    struct sigaction action {};
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    sigaction(signal_number, &action, nullptr);
    sigset_t unblock;
    sigemptyset(&unblock);
    sigaddset(&unblock, signal_number);
    sigprocmask(SIG_UNBLOCK, &unblock, nullptr);
    raise(signal_number);
    _exit(128 + signal_number);  // a signal that did not end the run after all
}

// True when the signal is to wait for ReleaseRestoreSignals: noted, and
// the handler returns at once.
bool HeldBack(int signal_number) {
    if (modes.holding == 0) return false;
    modes.held_signal = signal_number;
    return true;
}

void OnEndingSignal(int signal_number) {
    if (HeldBack(signal_number)) return;
    DieBy(signal_number);
}

// A crash cannot wait: whatever is armed is written as it stands.
void OnCrashSignal(int signal_number) { DieBy(signal_number); }

// A signal from outside ends the run through the restore, unless the run
// was started with it ignored (nohup's SIGHUP): then it stays ignored.
// (Installed and then given back: one call for each signal a run meets.)
void InstallEnding(int signal_number) {
    struct sigaction before {};
    if (Install(signal_number, OnEndingSignal, &before)) sigaction(signal_number, &before, nullptr);
}

void OnBreak(int) { NoteBreak(); }

}  // namespace

void InstallBreak() {
    struct sigaction action {};
    action.sa_handler = OnBreak;
    sigemptyset(&action.sa_mask);
    action.sa_flags = 0;  // no SA_RESTART: a read or a sleep returns, and the break is seen
    sigaction(SIGINT, &action, nullptr);
}

namespace {

void OnResize(int) { modes.resize_due = 1; }

void OnContinue(int) {
    modes.continued = 1;
    if (modes.raw_wanted != 0) {
        const int saved_errno = errno;
        ApplyRaw();
        errno = saved_errno;
    }
    modes.resume_due = 1;
}

void OnStop(int signal_number) {
    if (HeldBack(signal_number)) return;
    const int saved_errno = errno;
    RestoreTerminal();
    modes.tidy_stop = 1;
    modes.continued = 0;
    Install(SIGTSTP, SIG_DFL);
    sigset_t unblock;
    sigemptyset(&unblock);
    sigaddset(&unblock, SIGTSTP);
    sigprocmask(SIG_UNBLOCK, &unblock, nullptr);
    raise(SIGTSTP);  // this process stops here; the terminal stopped the rest of its group itself
    // Going on: SIGCONT has put raw mode back and asked for a redraw. In a
    // process group that no shell watches over (orphaned: a terminal
    // window's own command) the system discards the stop and no SIGCONT
    // comes: the run goes on at once, as if resumed.
    if (modes.continued == 0) OnContinue(SIGCONT);
    Install(SIGTSTP, OnStop);
    errno = saved_errno;
}

}  // namespace

bool SaveTerminalModes(int tty_fd, int out_fd) {
    modes.out_fd = out_fd;
    modes.tty_fd = -1;
    bool saved = false;
    // tcgetattr is itself the question whether tty_fd is a terminal.
    if (tty_fd >= 0 && tcgetattr(tty_fd, &modes.saved) == 0) {
        modes.tty_fd = tty_fd;
        modes.raw = modes.saved;
        modes.raw.c_iflag &= ~static_cast<tcflag_t>(BRKINT | ICRNL | INPCK | ISTRIP | IXON);
        modes.raw.c_oflag &= ~static_cast<tcflag_t>(OPOST);
        modes.raw.c_cflag |= CS8;
        modes.raw.c_lflag &= ~static_cast<tcflag_t>(ECHO | ICANON | IEXTEN);
        modes.raw.c_cc[VMIN] = 1;
        modes.raw.c_cc[VTIME] = 0;
        modes.reading = modes.raw;
        modes.reading.c_cc[VINTR] = _POSIX_VDISABLE;
        saved = true;
    }
    // The restore is in place before the first change.
    for (int signal_number : kEndingSignals) InstallEnding(signal_number);
#ifdef SIGRTMIN
    for (int signal_number = SIGRTMIN; signal_number <= SIGRTMAX; ++signal_number) InstallEnding(signal_number);
#endif
    for (int signal_number : kCrashSignals) Install(signal_number, OnCrashSignal);
    InstallBreak();
    Install(SIGWINCH, OnResize);
    Install(SIGCONT, OnContinue);
    Install(SIGTSTP, OnStop);
    return saved;
}

void EnterRawMode() {
    modes.raw_wanted = 1;
    ApplyRaw();
}

void BeginKeyRead() {
    modes.in_key_read = 1;
    if (modes.raw_active != 0) ApplyRaw();
}

void EndKeyRead() {
    modes.in_key_read = 0;
    if (modes.raw_active != 0) ApplyRaw();
}

void SetLeaveCodes(const char* codes, std::size_t count) {
    if (codes == nullptr || count == 0) {
        modes.leave_armed = 0;
        return;
    }
    if (count > kLeaveBytes) count = kLeaveBytes;
    const int spare = modes.leave_index == 0 ? 1 : 0;
    for (std::size_t i = 0; i < count; ++i) modes.leave[spare][i] = codes[i];
    modes.leave_length[spare] = static_cast<sig_atomic_t>(count);
    // The codes are all in the buffer before a handler can find it armed.
    std::atomic_signal_fence(std::memory_order_seq_cst);
    modes.leave_index = spare;
    modes.leave_armed = 1;
}

void SetPendingOutput(const char* bytes, std::size_t count) {
    modes.pending_length = 0;
    // The bytes are all in place before a handler can find them pending.
    std::atomic_signal_fence(std::memory_order_seq_cst);
    modes.pending = bytes;
    modes.pending_length = bytes == nullptr ? 0 : static_cast<sig_atomic_t>(count);
}

bool TakePendingWritten() {
    if (modes.pending_written == 0) return false;
    modes.pending_written = 0;
    return true;
}

void HoldRestoreSignals() {
    modes.holding = 1;
    std::atomic_signal_fence(std::memory_order_seq_cst);
}

void ReleaseRestoreSignals() {
    std::atomic_signal_fence(std::memory_order_seq_cst);
    modes.holding = 0;
    std::atomic_signal_fence(std::memory_order_seq_cst);
    const int held = modes.held_signal;
    if (held != 0) {
        modes.held_signal = 0;
        raise(held);  // its handler runs now, before raise returns
    }
}

bool RestoreSignalHeld() { return modes.held_signal != 0; }

void RestoreTerminal() {
    // Nothing to write and no settings to put back (the keys came from a
    // script, the leave codes were sent with the last frame): no call.
    if (modes.pending_length == 0 && modes.leave_armed == 0 &&
        (modes.raw_active == 0 || modes.tty_fd < 0)) {
        return;
    }
    // A process group that is no longer in the foreground (the shell may
    // have taken the terminal back when a script around the program
    // stopped first) would be stopped by SIGTTOU instead of restoring:
    // blocked, the settings go back all the same.
    sigset_t ttou;
    sigset_t previous;
    sigemptyset(&ttou);
    sigaddset(&ttou, SIGTTOU);
    sigprocmask(SIG_BLOCK, &ttou, &previous);
    if (modes.pending_length != 0) {
        const std::size_t count = static_cast<std::size_t>(modes.pending_length);
        modes.pending_length = 0;
        WriteForRestore(modes.out_fd, modes.pending, count);
        modes.pending_written = 1;
    }
    if (modes.leave_armed != 0) {
        modes.leave_armed = 0;
        const int index = modes.leave_index;
        WriteForRestore(modes.out_fd, modes.leave[index],
                 static_cast<std::size_t>(modes.leave_length[index]));
    }
    if (modes.raw_active != 0 && modes.tty_fd >= 0) {
        modes.raw_active = 0;
        tcsetattr(modes.tty_fd, TCSANOW, &modes.saved);
    }
    sigprocmask(SIG_SETMASK, &previous, nullptr);
}

void EndAsHangUp() {
    modes.raw_wanted = 0;
    DieBy(SIGHUP);
}

void EndBySignal(int signal_number) { DieBy(signal_number); }

bool TakeResize() {
    if (modes.resize_due == 0) return false;
    modes.resize_due = 0;
    return true;
}

bool TakeResume() {
    if (modes.resume_due == 0) return false;
    modes.resume_due = 0;
    return true;
}

bool ResumedFromTidyStop() {
    const bool tidy = modes.tidy_stop != 0;
    modes.tidy_stop = 0;
    return tidy;
}

void BlockFlagSignals(sigset_t& previous) {
    sigset_t block;
    sigemptyset(&block);
    for (int signal_number : kFlagSignals) sigaddset(&block, signal_number);
    sigprocmask(SIG_BLOCK, &block, &previous);
}

void RestoreSignalMask(const sigset_t& previous) { sigprocmask(SIG_SETMASK, &previous, nullptr); }
