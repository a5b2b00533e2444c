// The real run: the machine, drive C: and the command line from the host;
// the monitor and the keyboard chosen from what standard input and output
// are; Ctrl-C as the break; the program run to its exit.
#include "platform/host/Host.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "platform/dos/Console.h"
#include "platform/pc/Display.h"
#include "platform/dos/Dos.h"
#include "platform/dos/Handles.h"
#include "platform/host/HostFiles.h"
#include "platform/host/HostStreams.h"
#include "platform/host/SettingsFile.h"
#include "platform/pc/Machine.h"
#include "platform/pc/Monitor.h"
#include "platform/plain/PlainMonitor.h"
#include "platform/terminal/KeyInput.h"
#include "platform/terminal/TerminalModes.h"
#include "platform/terminal/TerminalMonitor.h"

namespace {

inline constexpr int kInputFd = 0;
inline constexpr int kOutputFd = 1;

// ---- The keyboard that has no keys --------------------------------------
// For a terminal nobody sees the prompts on (standard input a terminal,
// standard output not), and for standard input that gives no keys: every
// key read answers at once that no key will come; a delay waits as the
// other keyboards' do (InputSleep).

KeyResult NoKeyRead(KeyPress&) { return KeyResult::End; }

bool NoKeyWaiting() { return false; }

// ---- The standard handles ----------------------------------------------------
// DOS's handles 1 and 2 are the host's descriptors 1 and 2. Standard
// output's first failed write is kept (nothing more is sent there after
// it) and told at the end as the plain monitor's is; standard error's
// failures have nowhere to go.

int handle_write_error = 0;  // written only by WriteStandardHandle

bool WriteStandardHandle(std::uint16_t handle, const std::uint8_t* bytes, std::size_t count) {
    const char* text = reinterpret_cast<const char*>(bytes);
    if (handle == kStandardErrorHandle) {
        FlushStandardError();  // after any message line already begun
        return WriteWhole(kStandardErrorFd, text, count) == 0;
    }
    if (handle_write_error == 0) handle_write_error = WriteOutput(kOutputFd, text, count);
    return handle_write_error == 0;
}

// ---- Signals -----------------------------------------------------------------
// The terminal monitor installs its own handlers (the break among them); the
// plain monitor's run has the same break installed here (InstallBreak).
// Either way a reader gone away is a failed write, not an end in the middle
// of a write: the run ends first, then the process as SIGPIPE ends it
// (EndAsReaderGone). Nothing puts them back: the process ends with the run.

void InstallSignals(bool with_break) {
    if (with_break) InstallBreak();
    struct sigaction ignore{};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    sigaction(SIGPIPE, &ignore, nullptr);
}

// ---- The monitor that shows nothing ----------------------------------------
// For a run whose output is data (--json): no screen reaches standard output,
// the console's messages go to standard error through the console's copy.

void ShowNoText(const std::uint8_t*, std::size_t) {}
void ShowNoPage(const MachineState&, bool) {}

// ---- The choice of monitor and keyboard -----------------------------------

// The controlling terminal, opened for its keys, when standard output (a
// terminal) is that terminal: a pager's keys when standard input has none,
// as less and more take theirs; -1 when standard output is another
// terminal, or there is no controlling terminal to ask.
int TerminalForKeys() {
    // Its foreground group is told only for the session's own terminal.
    if (tcgetpgrp(kOutputFd) < 0) return -1;
    return open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
}

// The monitor and the keyboard: the terminal monitor, with its keyboard and
// its own signal handling, when standard output is a terminal (one that
// cannot place the cursor, or has no room for the page, gets the page as
// lines, its keys still read raw); else the plain monitor, with standard
// input decoded as a terminal's keys when it is a script's, or no keys at
// all when it is a terminal whose user cannot see the prompts. Standard
// input that gives no keys (ClassifyStandardInput) is never read: the
// terminal monitor is handed no descriptor for it, the plain monitor the
// keyboard that has none. A run whose output is data (json) shows no screen
// and reads no keys. True when the terminal monitor is in use.
bool ChooseMonitorAndKeyboard(bool json) {
    Monitor monitor{};
    Keyboard keyboard{};
    if (json) {
        ConnectHost(Monitor{ShowNoText, ShowNoPage, ShowNoPage, false}, Keyboard{NoKeyRead, NoKeyWaiting, InputSleep});
        return false;
    }
    const StandardInputKind input = ClassifyStandardInput(kInputFd);
    const int key_fd = input == StandardInputKind::NoKeys ? -1 : kInputFd;
    const bool output_terminal = isatty(kOutputFd) == 1;
    const int tty_fd = output_terminal && input != StandardInputKind::Terminal ? TerminalForKeys() : -1;
    if (output_terminal && StartTerminalHost(key_fd, kOutputFd, monitor, keyboard, tty_fd)) {
        ConnectHost(monitor, keyboard);
        return true;
    }
    bool (*no_key_can_come)() = nullptr;
    if (input == StandardInputKind::Stream) {
        keyboard = ByteStreamKeyboard(kInputFd);
        no_key_can_come = NoKeyCanCome;  // a look at the script's input, without waiting
    } else {
        keyboard = Keyboard{NoKeyRead, NoKeyWaiting, InputSleep};
        no_key_can_come = [] { return true; };  // nobody sees the prompts, or no key can come at all
    }
    ConnectHost(PlainMonitor(kOutputFd, WriteOutput, no_key_can_come), keyboard);
    return false;
}

// The reader of standard output went away (a write gave EPIPE): the process
// ends as the host's own tools end then, by SIGPIPE itself, with no message,
// so that a shell sees 141 every time. The run has ended and put back what
// it changed.
[[noreturn]] void EndAsReaderGone() { EndBySignal(SIGPIPE); }

// Whether the terminal monitor shows the run (ChooseMonitorAndKeyboard).
bool on_terminal = false;

// The run's end, its exit code given: the process ends here.
[[noreturn]] void EndHostRun(std::uint8_t code) {
    int exit_code = code;
    // A terminal that hung up: the run has ended and put everything back,
    // and the process ends as SIGHUP ends it.
    if (on_terminal && KeyInputHungUp()) EndAsHangUp();
    FlushStandardError();
    ReportSettingsWarning();  // a colours file not taken, said once the terminal is back
    SetConsoleCopy(nullptr);
    // Output that did not arrive is reported, and a run that would have
    // ended with 0 ends with 1; output whose reader went away is not.
    const int write_error = handle_write_error != 0 ? handle_write_error : on_terminal ? 0 : PlainWriteError();
    if (write_error == EPIPE) EndAsReaderGone();
    if (write_error != 0) {
        ReportOutputFailure(write_error);
        if (exit_code == 0) exit_code = 1;
    }
    std::exit(exit_code);
}

}  // namespace

int RunOnHost(int argc, char** argv, void (*program)()) {
    // A missing standard stream gets /dev/null, so that the first file the
    // program opens does not become one of them (a closed standard input
    // reads as its end, a closed standard output fails every write).
    ProvideStandardStreams();
    int option_exit_code = 0;
    if (TakeHostOption(argc, argv, option_exit_code)) return option_exit_code;

    const char* no_color = std::getenv("NO_COLOR");
    ResetMachine(AdapterModel::Vga, (no_color != nullptr && no_color[0] != '\0') ? 7 : 3);

    SetUpHostDrive();  // C: as the host's root, the working directory current
    SetHostCommandTail(argc, argv);  // host paths on the command line in DOS form
    SetTypedWords(argv + 1, argc - 1);
    ResetFiles();
    ResetConsole();
    ConnectSettingsStore(HostSettingsStore());  // the colours: the program file's or the user's own

    handle_write_error = 0;
    ConnectStandardHandles(StandardHandles{[] { return isatty(kOutputFd) == 1; }, WriteStandardHandle});
    const bool json = JsonAsked(argc, argv);
    on_terminal = ChooseMonitorAndKeyboard(json);
    DisplayReset();
    // Output in a file or a pipe (the terminal monitor takes every terminal):
    // the messages are seen on standard error too, unless it is the same
    // file; with --json only there.
    if (json) {
        SetConsoleCopy(CopyToStandardError);
    } else if (!on_terminal) {
        SetConsoleCopy(CopyToStandardErrorApart);
    }

    InstallSignals(!on_terminal);
    RunUntilExit(program, EndHostRun);
}
