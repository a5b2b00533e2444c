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
#include "platform/dos/Handles.h"
#include "platform/host/HostFiles.h"
#include "platform/host/HostStreams.h"
#include "platform/host/SettingsFile.h"
#include "platform/pc/Machine.h"
#include "platform/pc/Monitor.h"
#include "platform/plain/PlainMonitor.h"
#include "platform/windows/ByteKeyboard.h"
#include "platform/windows/ConsoleBreak.h"
#include "platform/windows/ConsoleMonitor.h"
#include "platform/windows/OwnWindow.h"
#include "platform/windows/WideText.h"
#include "platform/windows/WindowsPaths.h"
#include "platform/windows/WindowsCommandLine.h"
#include "platform/windows/WindowsProgramFile.h"
#include "platform/windows/WindowsStreams.h"

namespace {

inline constexpr int kMaxWords = 1024;
inline constexpr std::size_t kWordBytes = 65536;

// The command line's words in UTF-8, Windows paths in the tree's form,
// and each word as it was typed (for --json's "argument").
struct HostArguments {
    char pool[kWordBytes] = {};
    char* words[kMaxWords + 1] = {};
    char typed_pool[kWordBytes] = {};
    const char* typed[kMaxWords + 1] = {};  // a word's own form where the pool had no room for it
    int count = 0;
    bool whole = true;  // every word of the command line is here, none cut
};

HostArguments arguments;  // written only here

// "\\server\share..." or "//server/share...": a network path, which Windows
// reaches by its server; not the long forms "\\?\" and "\\.\".
bool IsNetworkPath(const wchar_t* word) {
    const auto separator = [](wchar_t ch) { return ch == L'\\' || ch == L'/'; };
    if (!separator(word[0]) || !separator(word[1])) return false;
    if ((word[2] == L'?' || word[2] == L'.') && separator(word[3])) return false;
    return word[2] != L'\0' && !separator(word[2]);
}

// The long form of a path of a drive or a share ("\\?\C:\data\t.dbf",
// "\\.\C:\data\t.dbf", "\\?\UNC\server\share\t.dbf") as the path itself
// ("C:\data\t.dbf", "\\server\share\t.dbf"), for it to be completed and
// shown as every other; the word itself for every other word. What is left
// of "\\?\" and "\\.\" the program refuses as a device.
const wchar_t* WithoutLongForm(const wchar_t* word) {
    static wchar_t network[kWidePathUnits];
    const auto separator = [](wchar_t ch) { return ch == L'\\' || ch == L'/'; };
    if (!separator(word[0]) || !separator(word[1]) || word[2] == L'\0' || !separator(word[3])) return word;
    const wchar_t* rest = word + 4;
    const bool letter = (rest[0] >= L'A' && rest[0] <= L'Z') || (rest[0] >= L'a' && rest[0] <= L'z');
    if ((word[2] == L'?' || word[2] == L'.') && letter && rest[1] == L':' && separator(rest[2])) return rest;
    if (word[2] == L'?' && CompareStringOrdinal(rest, 3, L"UNC", 3, TRUE) == CSTR_EQUAL && separator(rest[3])) {
        network[0] = L'\\';
        const std::size_t units = wcslen(rest + 3);
        if (units + 2 > kWidePathUnits) return word;
        std::wmemcpy(network + 1, rest + 3, units + 1);
        return network;
    }
    return word;
}

// A Windows path argument on the current drive ("C:\data\x.dbf",
// "data\x.dbf") made full and in the tree's form ("//data/x.dbf"); one on
// another drive stays as typed, and a network path is given with "\"
// ("\\server\share\t.dbf", never "//server/share", a path of the tree),
// each for its own DOS form (HostOtherDriveArgument). False when it does
// not fit out.
bool TreeFormOf(const wchar_t* word, char* out, std::size_t capacity) {
    static char full_utf8[kWidePathUnits];
    if (IsNetworkPath(word)) {
        if (!Utf8FromWide(word, out, capacity)) return false;
        for (char* at = out; *at != '\0'; ++at) *at = *at == '/' ? '\\' : *at;
        return true;
    }
    // Relative to a working directory on a share (a window started from a
    // network folder): the network path it names there.
    if (FullPathUtf8(word, full_utf8, sizeof full_utf8) && NetworkRootLength(full_utf8) > 0) {
        const std::size_t length = std::strlen(full_utf8);
        if (length + 1 > capacity) return false;
        std::memcpy(out, full_utf8, length + 1);
        return true;
    }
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
            if (n + 2 > capacity) return false;
            if (n == 0 || out[n - 1] != '/') out[n] = '/', out[n + 1] = '\0';
        }
        return true;
    }
    return Utf8FromWide(word, out, capacity);
}

// ---- Names in another case ------------------------------------------------
// Windows finds a file by its name in any case, every character compared as
// the file system compares them ("CAFÉ" finds "café.dbf"); the program's
// own resolution compares a to z only. A word with a character past ASCII
// that Windows finds as a file (as typed, or with ".dbf" where its name has
// no dot) is handed on as the file system spells it: its folder's path as
// the file system gives it, then the entry's own name. A name Windows finds
// only by an 8.3 name it keeps, a folder, or a word with a wildcard is left
// to the program's own resolution.

bool HasCharacterPastAscii(const wchar_t* word) {
    for (; *word != L'\0'; ++word) {
        if (*word >= 0x80) return true;
    }
    return false;
}

// The file system's spelling of a folder's full path, without "\\?\" in
// front; false when it cannot be opened.
bool FolderSpelling(const wchar_t* folder, wchar_t* out, std::size_t capacity) {
    const HANDLE handle = CreateFileW(folder, 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                      OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return false;
    static wchar_t final_path[kWidePathUnits];
    const DWORD length = GetFinalPathNameByHandleW(handle, final_path, kWidePathUnits, FILE_NAME_NORMALIZED);
    CloseHandle(handle);
    if (length == 0 || length >= kWidePathUnits) return false;
    const wchar_t* from = final_path;
    std::size_t used = 0;
    // A share's folder that the host gives by no network path (Wine gives
    // its Unix folder's, on Z:) keeps its path as typed.
    const bool on_share = folder[0] == L'\\' && folder[1] == L'\\';
    if (on_share && std::wcsncmp(from, L"\\\\?\\UNC\\", 8) != 0) from = folder;
    if (std::wcsncmp(from, L"\\\\?\\UNC\\", 8) == 0) {
        from += 8;
        out[used++] = L'\\';
        out[used++] = L'\\';
    } else if (std::wcsncmp(from, L"\\\\?\\", 4) == 0) {
        from += 4;
    }
    const std::size_t rest = std::wcslen(from);
    if (used + rest + 1 > capacity) return false;
    std::wmemcpy(out + used, from, rest + 1);
    return true;
}

// The candidate (a full path) as the file system spells it, when it names
// a file by its own name.
bool FileSpelling(const wchar_t* candidate, wchar_t* out, std::size_t capacity) {
    WIN32_FIND_DATAW found;
    const HANDLE search = FindFirstFileExW(candidate, FindExInfoBasic, &found, FindExSearchNameMatch, nullptr, 0);
    if (search == INVALID_HANDLE_VALUE) return false;
    FindClose(search);
    const wchar_t* last = std::wcsrchr(candidate, L'\\');
    if (last == nullptr || (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0 ||
        CompareStringOrdinal(found.cFileName, -1, last + 1, -1, TRUE) != CSTR_EQUAL) {
        return false;
    }
    static wchar_t folder[kWidePathUnits];
    const std::size_t folder_units = static_cast<std::size_t>(last - candidate);
    std::wmemcpy(folder, candidate, folder_units);
    // The root keeps its separator: "C:\\" is a folder, "C:" a drive's current one.
    const bool root = folder_units == 2 && folder[1] == L':';
    folder[folder_units] = L'\\';
    folder[folder_units + (root ? 1 : 0)] = L'\0';
    if (!FolderSpelling(folder, out, capacity)) return false;
    std::size_t used = std::wcslen(out);
    const std::size_t name_units = std::wcslen(found.cFileName);
    if (used > 0 && out[used - 1] != L'\\') out[used++] = L'\\';
    if (used + name_units + 1 > capacity) return false;
    std::wmemcpy(out + used, found.cFileName, name_units + 1);
    return true;
}

// The word as the file system spells the file it names, into out; false to
// leave the word as it is.
bool SpellingOfWord(const wchar_t* word, wchar_t* out, std::size_t capacity) {
    // Options are the program's: "-x", and "/x" without another separator.
    const bool option = word[0] == L'-' || (word[0] == L'/' && std::wcspbrk(word + 1, L"/\\") == nullptr);
    if (option || !HasCharacterPastAscii(word) || std::wcspbrk(word, L"*?") != nullptr) return false;
    static wchar_t full[kWidePathUnits];
    const DWORD length = GetFullPathNameW(word, kWidePathUnits - 5, full, nullptr);
    if (length == 0 || length >= kWidePathUnits - 5) return false;
    const std::size_t typed = std::wcslen(word);
    const wchar_t* last = std::wcsrchr(full, L'\\');
    // A name without a dot is the table with ".dbf" first; "CAFÉ." is the
    // name alone, as the program reads it.
    if (last != nullptr && std::wcschr(last, L'.') == nullptr && typed > 0 && word[typed - 1] != L'.') {
        std::wcscat(full, L".dbf");
        if (FileSpelling(full, out, capacity)) return true;
        full[length] = L'\0';
    }
    return FileSpelling(full, out, capacity);
}

// The process's own command line, as Windows programs split it, in UTF-8.
// Words past the room for them, or too long for it, are not cut: the tail
// is marked not whole, and the program reports it as on any host.
void TakeCommandLine() {
    static wchar_t pool[kWordBytes];
    static wchar_t* wide[kMaxWords + 1];
    const int count = SplitCommandLine(GetCommandLineW(), pool, kWordBytes, wide, kMaxWords + 1, arguments.whole);
    arguments.count = 0;
    std::size_t used = 0;
    std::size_t typed_used = 0;
    // In a working directory on a share every name is a path of the share:
    // the tree has no drive for it.
    static wchar_t current[kWidePathUnits];
    const DWORD current_units = GetCurrentDirectoryW(kWidePathUnits, current);
    const bool on_share = current_units > 0 && current_units < kWidePathUnits && IsNetworkPath(current);
    for (int i = 0; i < count; ++i) {
        char* out = arguments.pool + used;
        const std::size_t room = kWordBytes - used;
        static char typed[kWordBytes];
        static wchar_t spelt[kWidePathUnits];
        const wchar_t* word = i > 0 ? WithoutLongForm(wide[i]) : wide[i];
        // A network path keeps its server and share (Wine spells a share's
        // file by its Unix folder's path on Z:).
        if (i > 0 && SpellingOfWord(word, spelt, kWidePathUnits) && (!IsNetworkPath(word) || IsNetworkPath(spelt))) {
            word = spelt;
        }
        if (!Utf8FromWide(word, typed, sizeof typed)) typed[0] = '\0';
        const bool name_on_share = on_share && word[0] != L'-' && word[0] != L'/';
        const bool as_path = i > 0 && (IsWindowsPathArgument(typed) || IsNetworkPath(word) || name_on_share);
        const bool taken = as_path ? TreeFormOf(word, out, room) : Utf8FromWide(word, out, room);
        if (!taken) {
            arguments.whole = false;
            break;
        }
        char* const as_typed = arguments.typed_pool + typed_used;
        if (Utf8FromWide(wide[i], as_typed, kWordBytes - typed_used)) {
            arguments.typed[arguments.count] = as_typed;
            typed_used += std::strlen(as_typed) + 1;
        } else {
            arguments.typed[arguments.count] = out;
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
void ShowNoText(const std::uint8_t*, std::size_t) {}
void ShowNoPage(const MachineState&, bool) {}

// DOS's handles 1 and 2 as the process's standard output and error; a
// failed write to standard output is the plain monitor's to tell (--json
// runs have no other writer there).
int handle_write_error = 0;  // written only by WriteStandardHandle

bool WriteStandardHandle(std::uint16_t handle, const std::uint8_t* bytes, std::size_t count) {
    const char* text = reinterpret_cast<const char*>(bytes);
    if (handle == kStandardErrorHandle) {
        FlushStandardError();
        return WriteWhole(kStandardErrorFd, text, count) == 0;
    }
    // Standard output's bytes are data (--json's UTF-8), not text to be put
    // in the console's code page.
    if (handle_write_error == 0) handle_write_error = WriteData(kStandardOutputFd, text, count);
    return handle_write_error == 0;
}

bool ChooseMonitorAndKeyboard(bool json) {
    Monitor monitor{};
    Keyboard keyboard{};
    if (json) {  // the output is data: no screen, no keys
        ConnectHost(Monitor{ShowNoText, ShowNoPage, ShowNoPage, false},
                    Keyboard{NoKeyRead, NoKeyWaiting, SleepUnlessBreak});
        return false;
    }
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
    ReportSettingsWarning();  // a colours file not taken, said once the console is back
    SetConsoleCopy(nullptr);
    const int write_error = handle_write_error != 0 ? handle_write_error : on_console ? 0 : PlainWriteError();
    if (write_error != 0) {
        ReportOutputFailure(write_error);
        if (exit_code == 0) exit_code = 1;
    }
    std::exit(exit_code);
}

}  // namespace

int RunOnHost(int, char**, void (*program)()) {
    ProvideStandardStreams();
    // No "insert a disk" or "drive not ready" box: a failing drive is a
    // status the report tells.
    SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);
    TakeCommandLine();
    // "/?" is the help, as Windows programs have it.
    static char help_word[] = "--help";
    for (int i = 1; i < arguments.count; ++i) {
        if (std::strcmp(arguments.words[i], "/?") == 0) arguments.words[i] = help_word;
    }
    int option_exit_code = 0;
    if (TakeHostOption(arguments.count, arguments.words, option_exit_code)) return option_exit_code;
    RemoveOldProgramCopy();

    const char* no_color = std::getenv("NO_COLOR");
    ResetMachine(AdapterModel::Vga, (no_color != nullptr && no_color[0] != '\0') ? 7 : 3);

    SetUpHostDrive();  // the current drive, the working directory current, then the other drives
    SetHostCommandTail(arguments.count, arguments.words, arguments.whole);
    SetTypedWords(arguments.typed + 1, arguments.count - 1);
    ResetFiles();
    ResetConsole();
    ConnectSettingsStore(HostSettingsStore());  // the colours: the program file's or the user's own

    const bool json = JsonAsked(arguments.count, arguments.words);
    ConnectStandardHandles(
        StandardHandles{[] { return IsConsoleHandle(GetStdHandle(STD_OUTPUT_HANDLE)); }, WriteStandardHandle});
    on_console = ChooseMonitorAndKeyboard(json);
    DisplayReset();
    if (json || (!on_console && MessagesWantStandardError())) SetConsoleCopy(CopyToStandardError);
    if (!on_console) InstallBreakHandler();

    RunUntilExit(program, EndHostRun);
}
