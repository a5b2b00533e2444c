// The real run on Windows: the machine, the drives and the command line
// from the process; the console monitor when standard output is a console, else
// the plain monitor; the break through the console control handler; the
// program run to its exit.
#include "platform/host/Host.h"

#include <windows.h>

#include <cstdlib>
#include <cstring>
#include <cwchar>

#include "platform/dos/Console.h"
#include "platform/pc/Display.h"
#include "platform/dos/Dos.h"
#include "platform/host/HostFiles.h"
#include "platform/host/HostStreams.h"
#include "platform/pc/Machine.h"
#include "platform/pc/Monitor.h"
#include "platform/plain/PlainMonitor.h"
#include "platform/windows/ByteKeyboard.h"
#include "platform/windows/ConsoleBreak.h"
#include "platform/windows/ConsoleMonitor.h"
#include "platform/windows/WideText.h"
#include "platform/windows/WindowsPaths.h"
#include "platform/windows/WindowsCommandLine.h"
#include "platform/windows/WindowsProgramFile.h"

namespace {

inline constexpr int kMaxWords = 1024;
inline constexpr std::size_t kWordBytes = 65536;

// The command line's words in UTF-8, Windows paths in the tree's form.
struct HostArguments {
    char pool[kWordBytes] = {};
    char* words[kMaxWords + 1] = {};
    int count = 0;
};

HostArguments arguments;  // written only here

// A Windows path argument on the current drive ("C:\data\x.dbf",
// "data\x.dbf") made full and in the tree's form ("//data/x.dbf"); one on
// another drive stays as typed for that drive's own DOS form
// (HostOtherDriveArgument), and a network path is reported as the program
// reads it.
void TreeFormOf(const wchar_t* word, char* out, std::size_t capacity) {
    static char full_utf8[kWidePathUnits];
    wchar_t drive[2] = {};
    static wchar_t current[kWidePathUnits];
    if (GetCurrentDirectoryW(kWidePathUnits, current) >= 2) drive[0] = current[0];
    if (drive[0] != 0 && FullPathUtf8(word, full_utf8, sizeof full_utf8) &&
        capacity > 1 && TreePathOf(full_utf8, static_cast<char>(drive[0]), out + 1, capacity - 1)) {
        // "/" in front: "//cust.dbf" is a path where "/cust.dbf" would be
        // taken for options; runs of "/" count as one.
        out[0] = '/';
        // A path that ended in a separator names a folder: it keeps it.
        const std::size_t typed = wcslen(word);
        if (typed > 0 && (word[typed - 1] == L'\\' || word[typed - 1] == L'/')) {
            const std::size_t n = std::strlen(out);
            if (n + 2 <= capacity && (n == 0 || out[n - 1] != '/')) out[n] = '/', out[n + 1] = '\0';
        }
        return;
    }
    Utf8FromWide(word, out, capacity);
}

// The process's own command line, as Windows programs split it, in UTF-8.
void TakeCommandLine() {
    static wchar_t pool[kWordBytes];
    static wchar_t* wide[kMaxWords + 1];
    const int count = SplitCommandLine(GetCommandLineW(), pool, kWordBytes, wide, kMaxWords + 1);
    arguments.count = 0;
    std::size_t used = 0;
    for (int i = 0; i < count; ++i) {
        char* out = arguments.pool + used;
        const std::size_t room = kWordBytes - used;
        static char typed[kWordBytes];
        if (!Utf8FromWide(wide[i], typed, sizeof typed)) typed[0] = '\0';
        if (i > 0 && IsWindowsPathArgument(typed)) {
            TreeFormOf(wide[i], out, room);
        } else if (!Utf8FromWide(wide[i], out, room)) {
            break;
        }
        arguments.words[arguments.count++] = out;
        used += std::strlen(out) + 1;
    }
}

KeyResult NoKeyRead(KeyPress&) { return KeyResult::End; }
bool NoKeyWaiting() { return false; }

bool IsConsoleHandle(HANDLE handle) {
    DWORD mode = 0;
    return GetConsoleMode(handle, &mode) != 0;
}

// The console monitor when standard output is a console; else the plain
// monitor, with standard input's bytes as keys, or no keys at all when it
// is a console whose user cannot see the prompts. True for the console.
bool ChooseMonitorAndKeyboard() {
    Monitor monitor{};
    Keyboard keyboard{};
    if (StartConsoleHost(monitor, keyboard)) {
        ConnectHost(monitor, keyboard);
        return true;
    }
    if (IsConsoleHandle(GetStdHandle(STD_INPUT_HANDLE))) {
        keyboard = Keyboard{NoKeyRead, NoKeyWaiting, SleepUnlessBreak};
    } else {
        keyboard = WindowsByteKeyboard();
    }
    ConnectHost(PlainMonitor(kStandardOutputFd, WriteWhole), keyboard);
    return false;
}

// Whether the console monitor shows the run (ChooseMonitorAndKeyboard).
bool on_console = false;

// The run's end, its exit code given: the process ends here.
[[noreturn]] void EndHostRun(std::uint8_t code) {
    int exit_code = code;
    if (!on_console) RemoveBreakHandler();
    FlushStandardError();
    SetConsoleCopy(nullptr);
    const int write_error = on_console ? 0 : PlainWriteError();
    if (write_error != 0) {
        ReportOutputFailure(write_error);
        if (exit_code == 0) exit_code = 1;
    }
    std::exit(exit_code);
}

}  // namespace

int RunOnHost(int, char**, void (*program)()) {
    ProvideStandardStreams();
    TakeCommandLine();
    int option_exit_code = 0;
    if (TakeHostOption(arguments.count, arguments.words, option_exit_code)) return option_exit_code;
    RemoveOldProgramCopy();

    const char* no_color = std::getenv("NO_COLOR");
    ResetMachine(AdapterModel::Vga, (no_color != nullptr && no_color[0] != '\0') ? 7 : 3);

    SetUpHostDrive();  // the current drive, the working directory current, then the other drives
    SetHostCommandTail(arguments.count, arguments.words);
    ResetFiles();
    ResetConsole();

    on_console = ChooseMonitorAndKeyboard();
    DisplayReset();
    if (!on_console && MessagesWantStandardError()) SetConsoleCopy(CopyToStandardError);
    if (!on_console) InstallBreakHandler();

    RunUntilExit(program, EndHostRun);
}
