// The Windows host's standard streams: each of the three handles kept open,
// whether standard error is another file than standard output, whole writes
// (text in the console's code page) and the text of a Windows error code.
#include "platform/host/HostStreams.h"

#include <windows.h>

#include <cstdio>
#include <cstdint>
#include <cstring>

#include "platform/dos/CodePage.h"
#include "platform/windows/WindowsStreams.h"

namespace {

HANDLE StandardHandle(int fd) {
    switch (fd) {
        case kStandardInputFd: return GetStdHandle(STD_INPUT_HANDLE);
        case kStandardOutputFd: return GetStdHandle(STD_OUTPUT_HANDLE);
        case kStandardErrorFd: return GetStdHandle(STD_ERROR_HANDLE);
        default: return INVALID_HANDLE_VALUE;
    }
}

bool IsConsole(HANDLE handle) {
    DWORD mode = 0;
    return GetConsoleMode(handle, &mode) != 0;
}

char error_text[256];  // the last error's text, for ReportOutputFailure

}  // namespace

unsigned OutputCodePage() {
    DWORD process = 0;
    if (GetConsoleProcessList(&process, 1) == 0) return 0;  // no console
    return GetConsoleOutputCP();
}

void ProvideStandardStreams() {
    static constexpr DWORD kWhich[] = {STD_INPUT_HANDLE, STD_OUTPUT_HANDLE, STD_ERROR_HANDLE};
    // Standard output is opened for reading only, so every write to it fails
    // and is reported; standard input reads its end at once.
    static constexpr DWORD kAccess[] = {GENERIC_READ, GENERIC_READ, GENERIC_WRITE};
    for (int fd = kStandardInputFd; fd <= kStandardErrorFd; ++fd) {
        const HANDLE handle = GetStdHandle(kWhich[fd]);
        if (handle != nullptr && handle != INVALID_HANDLE_VALUE) continue;
        const HANDLE nul = CreateFileW(L"NUL", kAccess[fd], FILE_SHARE_READ | FILE_SHARE_WRITE,
                                       nullptr, OPEN_EXISTING, 0, nullptr);
        if (nul != INVALID_HANDLE_VALUE) SetStdHandle(kWhich[fd], nul);
    }
}

bool MessagesWantStandardError() {
    const HANDLE out = StandardHandle(kStandardOutputFd);
    const HANDLE err = StandardHandle(kStandardErrorFd);
    if (IsConsole(out)) return false;
    if (out == err) return false;
    BY_HANDLE_FILE_INFORMATION out_info;
    BY_HANDLE_FILE_INFORMATION err_info;
    if (GetFileInformationByHandle(out, &out_info) == 0 ||
        GetFileInformationByHandle(err, &err_info) == 0) {
        return true;
    }
    return out_info.dwVolumeSerialNumber != err_info.dwVolumeSerialNumber ||
           out_info.nFileIndexHigh != err_info.nFileIndexHigh ||
           out_info.nFileIndexLow != err_info.nFileIndexLow;
}

namespace {

// Bytes to a handle, however many writes it takes: 0, or the Windows error.
int WriteBytes(HANDLE handle, const char* bytes, std::size_t count) {
    while (count > 0) {
        const DWORD chunk = count > 0x40000000 ? 0x40000000 : static_cast<DWORD>(count);
        DWORD sent = 0;
        if (WriteFile(handle, bytes, chunk, &sent, nullptr) == 0) {
            const DWORD error = GetLastError();
            return error == 0 ? static_cast<int>(ERROR_WRITE_FAULT) : static_cast<int>(error);
        }
        if (sent == 0) return static_cast<int>(ERROR_WRITE_FAULT);
        bytes += sent;
        count -= sent;
    }
    return 0;
}

// The program's text is UTF-8 made of whole characters; a piece of it is
// converted at a time, cut where a character begins.
inline constexpr std::size_t kPieceBytes = 4096;

// How many of the first count bytes (at most kPieceBytes) end on a
// character's end.
std::size_t WholeCharacters(const char* bytes, std::size_t count) {
    if (count <= kPieceBytes) return count;
    std::size_t end = kPieceBytes;
    while (end > 0 && (static_cast<unsigned char>(bytes[end]) & 0xC0) == 0x80) --end;
    return end == 0 ? kPieceBytes : end;
}

// Text for the console itself, as UTF-16 through the console's own call.
int WriteToConsole(HANDLE handle, const char* bytes, std::size_t count) {
    static wchar_t wide[kPieceBytes];
    while (count > 0) {
        const std::size_t piece = WholeCharacters(bytes, count);
        const int units = MultiByteToWideChar(CP_UTF8, 0, bytes, static_cast<int>(piece), wide, kPieceBytes);
        for (int done = 0; done < units;) {
            DWORD written = 0;
            if (WriteConsoleW(handle, wide + done, static_cast<DWORD>(units - done), &written, nullptr) == 0 ||
                written == 0) {
                const DWORD error = GetLastError();
                return error == 0 ? static_cast<int>(ERROR_WRITE_FAULT) : static_cast<int>(error);
            }
            done += static_cast<int>(written);
        }
        bytes += piece;
        count -= piece;
    }
    return 0;
}

// Text for a pipe or a file in the console's code page: code page 437's
// own glyphs as their bytes, any other code page through Windows, "?" for
// a character it lacks (a control byte's glyph too: no control byte
// reaches the reader but the line ends).
int WriteInCodePage(HANDLE handle, UINT code_page, const char* bytes, std::size_t count) {
    static char out[kPieceBytes * 2];
    static wchar_t wide[kPieceBytes];
    while (count > 0) {
        const std::size_t piece = WholeCharacters(bytes, count);
        std::size_t used = 0;
        if (code_page == 437) {
            for (std::size_t at = 0; at < piece;) {
                const auto ch = static_cast<std::uint8_t>(bytes[at]);
                if (ch < 0x80) {
                    out[used++] = static_cast<char>(ch);
                    ++at;
                    continue;
                }
                std::size_t taken = 0;
                const int code = Cp437FromUnicode(DecodeUtf8(reinterpret_cast<const std::uint8_t*>(bytes + at),
                                                             piece - at, taken));
                at += taken == 0 ? 1 : taken;
                out[used++] = (code < 0x20 || code == 0x7F || code > 0xFF) ? '?' : static_cast<char>(code);
            }
        } else {
            const int units = MultiByteToWideChar(CP_UTF8, 0, bytes, static_cast<int>(piece), wide, kPieceBytes);
            int made = WideCharToMultiByte(code_page, WC_NO_BEST_FIT_CHARS, wide, units, out, sizeof out, "?", nullptr);
            // Some code pages take neither the flag nor a stand-in of ours.
            if (made <= 0) made = WideCharToMultiByte(code_page, 0, wide, units, out, sizeof out, nullptr, nullptr);
            if (made <= 0) return WriteBytes(handle, bytes, count);  // a code page Windows cannot write: UTF-8
            used = static_cast<std::size_t>(made);
        }
        if (const int error = WriteBytes(handle, out, used); error != 0) return error;
        bytes += piece;
        count -= piece;
    }
    return 0;
}

// The Windows program's help around the keys every host's program takes:
// where its colours are kept and how a save replaces the running program;
// no signals, no manual page.
constexpr char kHelpBeforeKeys[] =
    "Usage: struvu filename[.DBF] ... list the structure of dBASE tables\n"
    "       struvu --json filename... the structure as JSON Lines, one object a table\n"
    "       struvu /I                 the information screen\n"
    "       struvu /C                 the colour configuration screen\n"
    "       struvu /? | --help | --version\n"
    "\n"
    "Shows a .DBF table's path, field count, record count, record length and\n"
    "date of the last update, then every field's name, type, length and\n"
    "decimals, sixteen fields to a column on an 80 x 25 text screen: tables of\n"
    "dBASE III to 7, Clipper, FoxBASE, FoxPro 2, Visual FoxPro and SIx. What\n"
    "makes a table not whole is a line each after its fields. The .DBF\n"
    "extension is assumed when the name has none; a name may be typed in any\n"
    "case, with \\ or /, on any drive (D:cust is relative to D:'s current\n"
    "folder). /I and /C may also be written -I and -C, in either case; any\n"
    "other option letter is reported, then the information screen is shown.\n"
    "\"--\" ends the options. Several names list each table in turn, the prompt\n"
    "between them.\n"
    "\n";

constexpr char kHelpAfterKeys[] =
    "Where colours are kept: in the program file itself, struvu.exe. A running\n"
    "program cannot be overwritten, so saving writes a new copy beside it,\n"
    "renames the running file struvu.exe.old and the copy struvu.exe; the next\n"
    "run removes the old file, and every later run of struvu.exe starts with\n"
    "the new colours. A struvu.exe under %ProgramFiles% or %SystemRoot% is\n"
    "shared and never written: each user's colours go to\n"
    "%APPDATA%\\struvu\\colours instead. A program file the user may not write\n"
    "otherwise keeps its colours, and the screen says why.\n"
    "\n"
    "In a console the screen is drawn in the console's own window, in 25 rows\n"
    "below the current line (24 rows in a console of 24). A console window\n"
    "opened for the program alone (a double-click, a table dropped on it)\n"
    "waits for a key before it closes. With standard output redirected, each\n"
    "screen is written as 25 lines of text in the console's code page (UTF-8\n"
    "where it is 65001 or there is no console), keys are read from redirected\n"
    "standard input, and messages also go to standard error. When no key can\n"
    "come, the listing goes on to its last page and the colour screen leaves\n"
    "without saving. NO_COLOR set and not empty draws as on a monochrome\n"
    "display.\n"
    "\n"
    "Exit status: 0 every table listed whole (also when ended at a prompt;\n"
    "two fields of one name lose nothing), /I, /C; 1 a table not listed, or\n"
    "not whole (its header, descriptors or records), or output that could not\n"
    "be written (the worst of several tables), or colours /C could not save;\n"
    "2 the usage text or an incorrect option; 255 a break (Ctrl-C or\n"
    "Ctrl-Break outside a key read).\n"
    "README.txt beside the program tells more.\n";

}  // namespace

HostHelp HostHelpText() { return HostHelp{kHelpBeforeKeys, kHelpAfterKeys}; }

// Text to the console through the wide console calls; to a pipe or a file
// in the console's output code page, or as it is (UTF-8) where that is
// UTF-8 or there is no console.
int WriteWhole(int fd, const char* bytes, std::size_t count) {
    const HANDLE handle = StandardHandle(fd);
    if (IsConsole(handle)) return WriteToConsole(handle, bytes, count);
    const UINT code_page = OutputCodePage();
    if (code_page == 0 || code_page == CP_UTF8) return WriteBytes(handle, bytes, count);
    return WriteInCodePage(handle, code_page, bytes, count);
}

int WriteData(int fd, const char* bytes, std::size_t count) {
    const HANDLE handle = StandardHandle(fd);
    return IsConsole(handle) ? WriteToConsole(handle, bytes, count) : WriteBytes(handle, bytes, count);
}

const char* HostErrorText(int error) {
    const DWORD length = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                                        nullptr, static_cast<DWORD>(error), 0, error_text,
                                        sizeof error_text, nullptr);
    std::size_t n = length;
    // The system's text ends with a full stop and a line end; the report adds its own.
    while (n > 0 && (error_text[n - 1] == '\n' || error_text[n - 1] == '\r' ||
                     error_text[n - 1] == '.' || error_text[n - 1] == ' ')) {
        --n;
    }
    if (n == 0) {
        std::snprintf(error_text, sizeof error_text, "Windows error %d", error);
    } else {
        error_text[n] = '\0';
    }
    return error_text;
}
