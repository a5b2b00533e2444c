// The host's standard streams, the part every host shares: messages copied
// to standard error, failed writes reported, --help and --version. The
// streams themselves are each host's (platform/linux/LinuxStreams.cpp, and
// platform/windows/WindowsStreams.cpp).
#include "platform/host/HostStreams.h"

#include <cstring>

#include "platform/dos/CodePage.h"

#ifndef STRUVU_BUILD_VERSION
// Must stay a string literal: kVersionText joins it to its neighbours at compile time, so a number
// or a bare word would not build.
#define STRUVU_BUILD_VERSION "unknown"
#endif

namespace {

// A threshold, not a hard cap: CopyToStandardError tests it after adding a glyph, so a line can
// end a little above it.
inline constexpr std::size_t kLineBytes = 512;  // a message line, in UTF-8, before it is sent

// Whether standard error is another file than standard output.
enum class ErrorApart : std::uint8_t { NotAsked, Apart, Same };

struct ErrorCopyState {
    // The 4 spare bytes take that overrun. With at most 511 bytes held before a glyph, a code page
    // 437 character of 3 UTF-8 bytes ends at 514, inside the 516.
    char line[kLineBytes + 4] = {};  // the message line being built
    std::size_t used = 0;            // bytes in it
    // Settled at the first message and kept for the rest of the run, so later messages follow the
    // same answer.
    ErrorApart apart = ErrorApart::NotAsked;  // for CopyToStandardErrorApart
};

// Outlives each call, so a message handed over in several pieces still builds up one line.
ErrorCopyState error_copy;  // written only here

// The keys every host's program takes, in the middle of its help.
constexpr char kHelpKeys[] =
    "Keys at the page prompt \"Any Key to Continue [ESC to Quit]\":\n"
    "  Esc, Ctrl-C        end the listing\n"
    "  any other key      the next page\n"
    "\n"
    "Keys of the colour configuration screen (/C):\n"
    "  Up, Down, Tab      choose the pair: frame, data or labels\n"
    "  Left, Right        its foreground colour\n"
    "  PgUp, PgDn         its background colour\n"
    "  B                  blinking on or off\n"
    "  R                  the built-in colours\n"
    "  Enter              save the colours\n"
    "  Esc                leave without saving\n"
    "\n";

// The POSIX program's help around them; the Windows program has its own
// (platform/windows/WindowsStreams.cpp).
#ifndef _WIN32
constexpr char kHelpBeforeKeys[] =
    "Usage: struvu filename[.DBF] ... list the structure of dBASE tables\n"
    "       struvu --json filename... the structure as JSON Lines, one object a table\n"
    "       struvu /I                 the information screen\n"
    "       struvu /C                 the colour configuration screen\n"
    "       struvu --help | --version\n"
    "\n"
    "Shows a .DBF table's path, field count, record count, record length and\n"
    "date of the last update, then every field's name, type, length and\n"
    "decimals, sixteen fields to a column on an 80 x 25 text screen: tables of\n"
    "dBASE III to 7, Clipper, FoxBASE, FoxPro 2, Visual FoxPro and SIx. What\n"
    "makes a table not whole is a line each after its fields. The .DBF\n"
    "extension is assumed when the name has none. /I and /C may also be\n"
    "written -I and -C, in either case; any other option letter is reported,\n"
    "then the information screen is shown. A word that names a host path, or\n"
    "holds a dot, a second slash, a backslash or a colon, is a name, not an\n"
    "option; \"--\" ends the options. Several names list each table in turn,\n"
    "the prompt between them.\n"
    "\n";

constexpr char kHelpAfterKeys[] =
    "Where colours are kept: in a program file of the user's own (owned by the\n"
    "real user, outside /usr, /bin, /sbin, /lib*, /opt, /snap), the file itself:\n"
    "saving writes a new copy of the program beside it and renames it over the\n"
    "old one. A shared program file (another user's or a package's, such as\n"
    "/usr/bin/struvu) is never written, by root either: each user's colours go\n"
    "to $XDG_CONFIG_HOME/struvu/colours (~/.config/struvu/colours). Every later\n"
    "run starts with them; the screen's last line says where they went.\n"
    "\n"
    "With standard output not a terminal, each screen is written as 25 lines of\n"
    "text, keys are read from piped standard input, and messages also go to\n"
    "standard error. With the screen on the terminal and standard input not\n"
    "one, the keys come from the terminal once piped keys run out. When no\n"
    "key can come, the listing goes on to its last page and the colour screen\n"
    "leaves without saving. NO_COLOR set and not empty draws as on a\n"
    "monochrome display.\n"
    "\n"
    "Exit status: 0 every table listed whole (also when ended at a prompt;\n"
    "two fields of one name lose nothing), /I, /C; 1 a table not listed, or\n"
    "not whole (its header, descriptors or records), or output that could not\n"
    "be written (the worst of several tables), or colours /C could not save;\n"
    "141 the reader went away; 2 the usage text or an incorrect option; 255 a\n"
    "break (Ctrl-C outside a key read); 128 + n the signal n. See struvu(1).\n";

#endif

constexpr char kVersionText[] = "STRUVU 3.1\nbuild " STRUVU_BUILD_VERSION "\n";

// Sends whatever is held, with or without a line end, and does nothing when the buffer is empty.
void SendLine() {
    if (error_copy.used == 0) return;
    (void)WriteWhole(kStandardErrorFd, error_copy.line, error_copy.used);  // nowhere to report a failure
    // Emptied even when the write failed: the line is lost, but the next one starts at the front
    // and the buffer cannot overrun.
    error_copy.used = 0;
}

// The whole word must match, case included: "--Help" or "--help=x" is not "--help".
bool SameWord(const char* argument, const char* word) { return std::strcmp(argument, word) == 0; }

}  // namespace

#ifndef _WIN32
// Both pointers lead to constant arrays that last as long as the program, so the caller frees
// nothing.
HostHelp HostHelpText() { return HostHelp{kHelpBeforeKeys, kHelpAfterKeys}; }
#endif

void CopyToStandardError(const std::uint8_t* bytes, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) {
        const std::uint8_t ch = bytes[i];
        // "AB\r\n" goes out as "AB\n". A CR without an LF is dropped too, and what follows it
        // joins the same line.
        if (ch == '\r') continue;  // CR LF ends a line; LF alone makes it
        if (ch == '\n') {
            // There is always room here, since every pass of the loop leaves used below
            // kLineBytes.
            error_copy.line[error_copy.used++] = '\n';
            SendLine();
            continue;
        }
        // Every other byte as its glyph: no control byte reaches the host.
        error_copy.used += GlyphUtf8(ch, error_copy.line + error_copy.used);
        // An overlong line goes out in pieces with no line end added between them, so the reader
        // still sees one line.
        if (error_copy.used >= kLineBytes) SendLine();
    }
}

void CopyToStandardErrorApart(const std::uint8_t* bytes, std::size_t count) {
    if (error_copy.apart == ErrorApart::NotAsked) {
        error_copy.apart = MessagesWantStandardError() ? ErrorApart::Apart : ErrorApart::Same;
    }
    // When both are the same file the bytes are dropped, not held for later.
    if (error_copy.apart == ErrorApart::Apart) CopyToStandardError(bytes, count);
}

// Adds no line end of its own, and may be called when nothing is held.
void FlushStandardError() { SendLine(); }

// Builds its line in a local buffer, so a message half built in error_copy is neither mixed in nor
// sent first.
void ReportOutputFailure(int error) {
    char line[256];
    std::size_t used = 0;
    auto add = [&](const char* text) {
        const std::size_t length = std::strlen(text);
        // One byte is kept back for the line end. The opening words take 33 of the 255 left, so
        // the host's text is cut after 222 bytes.
        const std::size_t room = sizeof line - 1 - used;
        const std::size_t n = length < room ? length : room;
        std::memcpy(line + used, text, n);
        used += n;
    };
    add("struvu: cannot write the output: ");
    add(HostErrorText(error));
    line[used++] = '\n';
    (void)WriteWhole(kStandardErrorFd, line, used);
}

// Scans from the first word after the program's name, and the first match decides: "--version
// --help" writes only the version. exit_code is set only when the result is true.
bool TakeHostOption(int argc, const char* const* argv, int& exit_code) {
    for (int i = 1; i < argc; ++i) {
        if (SameWord(argv[i], "--")) return false;  // every word after it is a table's name
        // Entries left null are skipped when writing, so the version needs one part and the help
        // up to three.
        const char* parts[3] = {};
        if (SameWord(argv[i], "--help")) {
            const HostHelp help = HostHelpText();
            parts[0] = help.before_keys;
            parts[1] = kHelpKeys;
            parts[2] = help.after_keys;
        } else if (SameWord(argv[i], "--version")) {
            parts[0] = kVersionText;
        } else {
            continue;
        }
        int error = 0;
        for (const char* part : parts) {
            // After a failed write the remaining parts are skipped, which keeps the first error
            // for the report.
            if (part != nullptr && error == 0) error = WriteWhole(kStandardOutputFd, part, std::strlen(part));
        }
        if (error != 0) ReportOutputFailure(error);
        exit_code = error == 0 ? 0 : 1;
        return true;
    }
    return false;
}

// Only looks and takes nothing out of argv. In "-- --json" the second word is a table's name, so
// the answer is false.
bool JsonAsked(int argc, const char* const* argv) {
    for (int i = 1; i < argc; ++i) {
        if (SameWord(argv[i], "--")) return false;
        if (SameWord(argv[i], "--json")) return true;
    }
    return false;
}
