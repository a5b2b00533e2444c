// Terminal modes: the terminal's settings saved before the first change and
// put back at every way out (the end, a signal that ends the run, a stop);
// raw mode for the keyboard; and the signals that touch the terminal.
// Everything a signal handler runs here is async-signal-safe.
#pragma once

#include <signal.h>

#include <cstddef>

// Saves the settings of the terminal tty_fd (the keyboard) and remembers
// out_fd as where the restore writes its codes. Call once, before any
// change; false when tty_fd is not a terminal (then only the codes are
// restored and raw mode does nothing). Installs the signal handlers:
//   SIGINT   outside a key read: the break (InstallBreak); during a key
//            read the terminal sends Ctrl-C as a byte instead;
//   every other signal whose default is to end the process (but SIGKILL,
//            which no handler can have), sent from outside (SIGTERM, SIGHUP, SIGQUIT, SIGUSR1, SIGUSR2, SIGALRM,
//            SIGVTALRM, SIGPROF, SIGXCPU, SIGXFSZ, SIGIO, SIGPWR,
//            SIGSTKFLT, the real-time signals): restore, then the signal
//            again, so the run ends with status 128 + signal; one the run
//            was started with ignored (nohup's SIGHUP) stays ignored;
//   SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGTRAP, SIGSYS (a fault):
//            restore, then the default action;
//   SIGPIPE is the host's (a reader gone away);
//   SIGTSTP: restore, then the process group stops; SIGCONT: raw mode back
//            and a whole redraw due (TakeResume);
//   SIGWINCH: a new size to look at (TakeResize).
bool SaveTerminalModes(int tty_fd, int out_fd);

// SIGINT as the break (NoteBreak), the one handler for it: the terminal's
// runs get it from SaveTerminalModes, the plain monitor's from the host.
// Without SA_RESTART, so that a read or a sleep returns and the break is
// seen at once.
void InstallBreak();

// No echo, no line editing, every byte as it comes (CR not turned into LF,
// no flow control, no output processing). The terminal's signals stay:
// interrupt, quit and suspend.
void EnterRawMode();

// During a key read the interrupt character is switched off, so Ctrl-C
// comes as the byte 3; after it, the interrupt is the break again.
void BeginKeyRead();
void EndKeyRead();

// The codes that leave the screen tidy, written by the restore before the
// settings go back: the monitor sets them after every frame (colours reset,
// cursor below what the screen shows, autowrap on, cursor visible). At most
// kLeaveBytes; nullptr or 0 for none.
inline constexpr std::size_t kLeaveBytes = 256;
void SetLeaveCodes(const char* codes, std::size_t count);

// Output the monitor has gathered and not yet sent (count bytes at bytes,
// which stay where they are until the next call): the restore writes them
// before the leave codes, so that a run a signal ends or stops loses none
// of it. nullptr or 0 for none.
void SetPendingOutput(const char* bytes, std::size_t count);
// True once, after a restore has written the pending output (a stop did):
// the monitor then no longer has it to send.
bool TakePendingWritten();

// The signals whose handlers run the restore: those from outside that end
// the run (SIGTERM, SIGHUP, SIGQUIT and the others above) and the stop
// (SIGTSTP). While the monitor changes what the restore would write (its
// pending output, the leave codes) or sends it, they wait: their handlers
// only note them, and the release acts on the one noted, as if it came
// then. No system call either way. Not nested.
void HoldRestoreSignals();
void ReleaseRestoreSignals();
// One of them came while they were held.
bool RestoreSignalHeld();

// Writes the pending output and the leave codes once and puts the saved
// settings back. Safe to run twice and from a signal handler.
void RestoreTerminal();

// Ends the process as a hang-up does: restore, then SIGHUP. For the host,
// once a run whose terminal hung up (KeyInputHungUp) has ended.
[[noreturn]] void EndAsHangUp();

// Ends the process as the signal does: restore (nothing, when the run has
// put everything back), then the signal with its default action.
[[noreturn]] void EndBySignal(int signal_number);

// The flags the handlers set; taking one clears it.
bool TakeResize();  // the terminal's size changed
bool TakeResume();  // the program was stopped and goes on: redraw whole
// True when the stop before the resume left the screen tidy (a Ctrl-Z that
// passed through the restore), so the region is opened afresh at the
// cursor's line; false: the region is still where it was.
bool ResumedFromTidyStop();

// The signals whose handlers set flags (SIGINT, SIGWINCH, SIGCONT,
// SIGTSTP) blocked, so that a wait can check the flags, then unblock them
// atomically in ppoll. previous receives the mask to hand to ppoll.
void BlockFlagSignals(sigset_t& previous);
void RestoreSignalMask(const sigset_t& previous);
