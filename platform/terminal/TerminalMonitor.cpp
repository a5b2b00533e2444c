// The terminal monitor and keyboard.
#include "platform/terminal/TerminalMonitor.h"

#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "platform/dos/AsciiText.h"
#include "platform/dos/CodePage.h"
#include "platform/dos/Console.h"
#include "platform/pc/Display.h"
#include "platform/plain/PlainMonitor.h"
#include "platform/terminal/KeyInput.h"
#include "platform/terminal/TerminalModes.h"

namespace {

constexpr std::size_t kConsoleBytes = 8192;  // console text held until the next update
// Updates gathered while no key can come are sent before they would pass
// this (and at the end): a pseudo-terminal passes its reader at most 4 KiB
// at a time, so a larger write wakes the reader more than once and waits
// for it; sent in writes of up to 4 KiB a 64-page listing takes 788 us
// here, in writes of up to 6, 8 or 32 KiB 833 to 870 us.
constexpr std::size_t kGatherBytes = 4096;
constexpr std::uint8_t kPageRows = 25;
constexpr std::uint8_t kPageColumns = 80;
constexpr std::uint16_t kFewestRows = 24;  // a terminal with fewer gets the page as lines
constexpr std::size_t kRowBytes = kPageColumns * 2;

// The one terminal of the run. Written only here.
struct TerminalHostState {
    int out_fd = 1;
    TerminalChoice choice;              // from the environment
    RenderOptions options;              // size, colours and glyphs of the next frame
    bool region_open = false;           // the page is mirrored on the terminal
    bool redraw_due = false;            // the next frame sends the region whole
    std::uint8_t window_top = 1;        // the first page row shown: 2 only on 24 rows, when row
                                        // 1 has gone up into the scrollback
    std::uint8_t row_one_above[kRowBytes] = {};  // page row 1 as it went up, when window_top is 2
    bool lines_shown = false;           // the terminal shows the page as lines (it cannot
                                        // place the cursor, or it is too small for the region)
    ColourMode shown_colours = ColourMode::Ansi16;  // the colour mode it was sent in
    std::uint8_t shown_font = 0;        // the machine's font it was sent in
    TerminalPen pen;                    // the terminal's cursor and SGR after the last frame
    bool cursor_shown = false;          // the terminal cursor was left visible
    std::uint8_t cursor_row = 0;        // where it was left (page row and column)
    std::uint8_t cursor_column = 0;
    std::uint8_t emulated_cursor_row = 0;  // the emulated cursor's row at the last frame
    const MachineState* machine = nullptr;  // the machine the last update showed
    bool last_page_drawn = false;       // as the last update was told
    std::size_t console_length = 0;     // of the console text not yet sent
    std::size_t gathered = 0;           // bytes of updates in buffers.frames not yet sent
    unsigned console_column = 0;        // characters on the current console line
    TerminalOutputStats stats;
};

TerminalHostState host;

// Its buffers, apart from the settings above: all zero until the run
// writes them, so that they take no room in the program file. Every frame
// reads and writes the first two, so they come first, together.
struct TerminalBuffers {
    std::uint8_t shown[kVideoPageBytes];       // the page as the terminal shows it
    // The updates not yet sent, in order, and room after them for one more:
    // each is sent at once while a key may come, else before they would
    // pass kGatherBytes, before a delay, and at the end.
    char frames[kGatherBytes + kFrameBytes];
    char console[kConsoleBytes];               // console text not yet sent
    std::uint8_t lines_page[kVideoPageBytes];  // the page last written as lines
};

TerminalBuffers buffers;  // written only here

// Sends the bytes, however many writes it takes; returns how many were not
// sent (the terminal has gone, or takes nothing more while a signal waits
// to end the run). pending: they are the restore's pending output, which
// then follows what is still to be sent.
std::size_t SendToTerminal(const char* bytes, std::size_t count, bool pending = false) {
    if (count == 0) return 0;
    ++host.stats.writes;
    host.stats.bytes += count;
    while (count > 0) {
        const ssize_t written = write(host.out_fd, bytes, count);
        if (written < 0) {
            if (errno == EINTR) continue;
            if (errno == EAGAIN && !RestoreSignalHeld()) {
                pollfd out{host.out_fd, POLLOUT, 0};
                poll(&out, 1, 1000);
                continue;
            }
            return count;  // the terminal has gone (the next key read finds out), or the run is ending
        }
        bytes += written;
        count -= static_cast<std::size_t>(written);
        if (pending) SetPendingOutput(bytes, count);
    }
    return 0;
}

// The size the terminal gave; 80 x 25 when it gave none.
void TakeSize(const winsize& size) {
    if (size.ws_row > 0 && size.ws_col > 0) {
        host.options.rows = size.ws_row;
        host.options.columns = size.ws_col;
    } else {
        host.options.rows = kPageRows;
        host.options.columns = kPageColumns;
    }
}

void ReadSize() {
    winsize size{};
    if (ioctl(host.out_fd, TIOCGWINSZ, &size) != 0) size = winsize{};
    TakeSize(size);
}

// The region is drawn on a terminal that can place the cursor and has room
// for 80 columns and 24 rows; else the page comes as lines.
bool RegionFits() {
    return host.choice.usable && host.options.columns >= kPageColumns &&
           host.options.rows >= kFewestRows;
}

// The renderer's first row: the window's top on a 24-row terminal, every
// row on a taller one.
void SetWindowTop(std::uint8_t top) {
    host.window_top = top;
    host.options.first_row = host.options.rows < kPageRows ? top : 1;
}

// The gathered updates, sent; from here on the restore has none to write.
// Called with the ending signals held.
void SendGathered() {
    if (TakePendingWritten()) host.gathered = 0;  // a stop has written them
    if (host.gathered == 0) return;
    // What a terminal that has gone did not take is dropped; what one left
    // while the run ends waits for the restore, as pending output.
    SendToTerminal(buffers.frames, host.gathered, true);
    host.gathered = 0;
}

// The frame of length bytes just built after the gathered updates joins
// them; when together they would pass kGatherBytes, those before it are
// sent first. Called with the ending signals held.
void AddGathered(std::size_t length) {
    if (host.gathered > 0 && host.gathered + length > kGatherBytes) {
        SetPendingOutput(buffers.frames, host.gathered);
        const std::size_t left = SendToTerminal(buffers.frames, host.gathered, true);
        // Whatever the terminal did not take stays before the new frame.
        std::memmove(buffers.frames, buffers.frames + host.gathered - left, left + length);
        host.gathered = left;
    }
    host.gathered += length;
}

void ConsoleAppend(const char* bytes, std::size_t count) {
    if (host.console_length + count > kConsoleBytes) {
        HoldRestoreSignals();
        SendGathered();
        // Not after what a terminal left while the run ends (the restore's).
        if (!RestoreSignalHeld()) SendToTerminal(buffers.console, host.console_length);
        ReleaseRestoreSignals();
        host.console_length = 0;
    }
    std::memcpy(buffers.console + host.console_length, bytes, count);
    host.console_length += count;
}

// Console text as lines: each byte its glyph, CR and LF as they are, a line
// wrapped after 80 characters as the console wraps it.
void OnConsoleText(const std::uint8_t* bytes, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) {
        const std::uint8_t ch = bytes[i];
        if (ch == '\r') {
            ConsoleAppend("\r", 1);
            host.console_column = 0;
            continue;
        }
        if (ch == '\n') {
            ConsoleAppend("\n", 1);
            continue;
        }
        char glyph[4];
        std::size_t length = 1;
        if (host.options.utf8) {
            length = GlyphUtf8(ch, glyph);
        } else {
            glyph[0] = AsciiFallback(ch);
        }
        ConsoleAppend(glyph, length);
        if (++host.console_column == kPageColumns) {
            ConsoleAppend("\r\n", 2);
            host.console_column = 0;
        }
    }
}

const std::uint8_t* PageOf(const MachineState& machine) {
    return machine.video_mode == 7 ? machine.mono_page : machine.colour_page;
}

// The cursor shows unless its shape hides it: bit 5 of the start line set,
// or a start line below the end line (the shape the program hides it with;
// a VGA then draws no cursor).
bool EmulatedCursorVisible(const MachineState& machine) {
    if ((machine.cursor_start & 0x20) != 0) return false;
    return (machine.cursor_start & 0x1F) <= (machine.cursor_end & 0x1F);
}

// The lowest page row the shell's line must come below: the lowest that
// shows anything, or the emulated cursor's, whichever is lower.
std::uint8_t LowestRowLeft(const std::uint8_t* page, std::uint8_t cursor_row) {
    const std::uint8_t showing = LowestShowingRow(page, host.options.colours);
    return showing > cursor_row ? showing : cursor_row;
}

void AppendCount(RenderOutput& out, unsigned count, const char* letter) {
    char digits[kMaxDecimalDigits + 1] = {};
    DecimalDigits(count, digits);
    AppendBytes(out, "\x1b[");
    AppendBytes(out, digits);
    AppendBytes(out, letter);
}

// The codes that leave the terminal tidy from where the pen stands: the
// colours reset, the cursor at column 1 of the line below the given page
// row, the region's rows from there down (which show nothing) back in the
// terminal's own colours for the shell, autowrap on and the cursor visible.
void AppendLeave(RenderOutput& out, TerminalPen& pen, std::uint8_t lowest_row) {
    AppendStyle(out, pen, CellStyle{}, ColourMode::Ansi16);
    unsigned below = lowest_row + 1u;
    const std::uint8_t first = FirstShownRow(host.options);
    const std::uint8_t last = LastShownRow(host.options);
    if (below < first) below = first;
    if (below > last) {
        AppendMove(out, pen, last, 1);
        AppendBytes(out, "\n");  // at the bottom the terminal scrolls
    } else {
        AppendMove(out, pen, static_cast<std::uint8_t>(below), 1);
        for (unsigned row = below; row <= last; ++row) {
            AppendBytes(out, "\x1b[2K");
            if (row < last) AppendBytes(out, "\x1b[B");
        }
        if (below < last) AppendCount(out, last - below, "A");
    }
    AppendBytes(out, "\x1b[?7h\x1b[?25h");
}

// The leave codes for a run that a signal ends or stops, from the page as
// the terminal shows it and the emulated cursor of the last frame.
void ArmLeave() {
    char codes[kLeaveBytes];
    RenderOutput out{codes, sizeof codes, 0, false};
    TerminalPen pen = host.pen;
    AppendLeave(out, pen, LowestRowLeft(buffers.shown, host.emulated_cursor_row));
    SetLeaveCodes(codes, out.overflow ? 0 : out.length);
}

// Opens the region at the current line: as many line feeds as the region
// has rows less one (the terminal scrolls as it needs), then back up.
void AppendOpenRegion(RenderOutput& out) {
    if (host.console_column != 0) AppendBytes(out, "\r\n");
    host.console_column = 0;
    const unsigned shown_rows =
        static_cast<unsigned>(LastShownRow(host.options) + 1 - FirstShownRow(host.options));
    AppendBytes(out, "\r");
    for (unsigned i = 1; i < shown_rows; ++i) AppendBytes(out, "\n");
    if (shown_rows > 1) {
        AppendCount(out, shown_rows - 1, "A");
    }
    host.pen = TerminalPen{};
    host.pen.row = FirstShownRow(host.options);
    host.region_open = true;
    host.redraw_due = true;
}

// Where a 24-row terminal's window on the page should stand: on rows 2 to
// 25 while row 25 shows anything (row 1 having gone up into the
// scrollback), else on rows 1 to 24, unless row 1 is what went up and the
// window can stay.
std::uint8_t WindowTopFor(const std::uint8_t* page) {
    if (host.options.rows >= kPageRows) return 1;
    const std::uint8_t* row_25 = page + (kPageRows - 1) * kRowBytes;
    for (std::size_t at = 0; at < kRowBytes; at += 2) {
        if (CellShows(row_25[at], row_25[at + 1], host.options.colours)) return 2;
    }
    if (host.window_top == 2 && std::memcmp(page, host.row_one_above, kRowBytes) == 0) return 2;
    return 1;
}

// Rows 1 to 24 shown: the terminal scrolls up one line from its bottom,
// taking row 1 into the scrollback, and row 25 is drawn on the new line.
void AppendWindowDown(RenderOutput& out, const std::uint8_t* page) {
    AppendStyle(out, host.pen, CellStyle{}, host.options.colours);
    AppendMove(out, host.pen, kPageRows - 1, 1);
    AppendBytes(out, "\n");
    host.pen.row = kPageRows;
    std::memcpy(host.row_one_above, page, kRowBytes);
    SetWindowTop(2);
    RenderErasedRow(page, kPageRows, host.options, host.pen, out);
}

// Rows 2 to 25 shown: the terminal scrolls down one line from its top
// (row 25 leaves at the bottom), and row 1 is drawn on the new line.
void AppendWindowUp(RenderOutput& out, const std::uint8_t* page) {
    AppendStyle(out, host.pen, CellStyle{}, host.options.colours);
    AppendMove(out, host.pen, 2, 1);
    AppendBytes(out, "\x1bM");
    host.pen.row = 1;
    SetWindowTop(1);
    RenderErasedRow(page, 1, host.options, host.pen, out);
    std::memcpy(buffers.shown, page, kRowBytes);
}

// The page as lines, for a terminal that cannot place the cursor or has no
// room for the region: when it shows something new, or always (again).
// Leaving the region first puts the terminal back as for the shell and
// clears it.
void AppendLines(RenderOutput& out, const MachineState& machine, bool again) {
    if (host.region_open) {
        AppendBytes(out, "\x1b[0m\x1b[H\x1b[2J\x1b[?7h\x1b[?25h");
        host.region_open = false;
        host.cursor_shown = false;
        again = true;
    }
    const std::uint8_t* page = PlainPageOf(machine);
    if (host.lines_shown && !again && !PlainPageDue(buffers.lines_page, page, DrawnSinceShown())) {
        return;
    }
    if (host.console_column != 0) AppendBytes(out, "\r\n");
    host.console_column = 0;
    if (out.capacity - out.length < kPlainPageBytes) {
        out.overflow = true;
        return;
    }
    out.length += PlainPageText(machine, out.bytes + out.length, host.options.utf8, "\r\n");
    std::memcpy(buffers.lines_page, page, kVideoPageBytes);
    host.lines_shown = true;
}

// Builds one frame into buffers.frames after the updates gathered there:
// what the terminal needs to show the page, and (finishing) the codes that
// leave it tidy. Returns its length. Called with the ending signals held.
std::size_t BuildFrame(const MachineState& machine, bool page_drawn, bool finishing) {
    if (TakePendingWritten()) host.gathered = 0;  // a stop has written them
    if (host.gathered > kGatherBytes) SendGathered();  // room for a frame of any size
    RenderOutput out{buffers.frames + host.gathered, kFrameBytes, 0, false};
    // Console text first: it was written before anything on the page.
    if (host.console_length > 0) {
        const std::size_t count =
            host.console_length < out.capacity ? host.console_length : out.capacity;
        std::memcpy(out.bytes, buffers.console, count);
        out.length = count;
        host.console_length = 0;
    }
    const bool resized = TakeResize();
    if (resized) ReadSize();
    const bool resumed = TakeResume();
    const bool tidy_stop = resumed && ResumedFromTidyStop();
    if (!page_drawn) return out.length;
    host.options.colours = machine.video_mode == 7 ? ColourMode::Monochrome : host.choice.colours;
    host.emulated_cursor_row = machine.cursor_row;
    if (!RegionFits()) {
        AppendLines(out, machine, resumed);
        return out.length;
    }

    const std::size_t before_codes = out.length;
    AppendBytes(out, "\x1b[?25l\x1b[?7l");
    const std::size_t before_page = out.length;
    if (!host.region_open && !host.lines_shown) {
        SetWindowTop(1);
        AppendOpenRegion(out);
    } else if (!host.region_open || resized) {
        // Where the terminal has put the old region (or the lines) is its
        // own affair: the screen is cleared and the region drawn again from
        // the top.
        AppendBytes(out, "\x1b[0m\x1b[H\x1b[2J");
        SetWindowTop(1);
        host.pen = TerminalPen{};
        host.pen.row = FirstShownRow(host.options);
        host.region_open = true;
        host.lines_shown = false;
        host.redraw_due = true;
    } else if (tidy_stop) {
        SetWindowTop(1);
        AppendOpenRegion(out);
    } else if (resumed) {
        host.redraw_due = true;
    }
    SetWindowTop(host.window_top);
    if (host.options.colours != host.shown_colours) host.redraw_due = true;
    // Another font shows every cell anew, though no byte changed.
    if (machine.font != host.shown_font) host.redraw_due = true;

    const std::uint8_t* page = PageOf(machine);
    const std::uint8_t window_top = WindowTopFor(page);
    if (window_top < host.window_top) AppendWindowUp(out, page);
    RenderPage(buffers.shown, page, host.redraw_due, host.options, host.pen, out);
    if (window_top > host.window_top) AppendWindowDown(out, page);
    bool changed = out.length != before_page;

    // The emulated cursor, where its shape shows.
    const bool cursor_visible = EmulatedCursorVisible(machine) &&
                                machine.cursor_row >= FirstShownRow(host.options) &&
                                machine.cursor_row <= LastShownRow(host.options) &&
                                machine.cursor_column <= host.options.columns;
    if (cursor_visible != host.cursor_shown ||
        (cursor_visible && (machine.cursor_row != host.cursor_row ||
                            machine.cursor_column != host.cursor_column))) {
        changed = true;
    }
    if (!changed && !finishing) {
        out.length = before_codes;  // nothing to send
        return out.length;
    }
    AppendStyle(out, host.pen, CellStyle{}, host.options.colours);
    if (finishing) {
        AppendLeave(out, host.pen, LowestRowLeft(page, machine.cursor_row));
    } else {
        AppendBytes(out, "\x1b[?7h");
        if (cursor_visible) {
            AppendMove(out, host.pen, machine.cursor_row, machine.cursor_column);
            AppendBytes(out, "\x1b[?25h");
        }
    }
    host.cursor_shown = cursor_visible;
    host.cursor_row = machine.cursor_row;
    host.cursor_column = machine.cursor_column;
    std::memcpy(buffers.shown, page, kVideoPageBytes);
    host.shown_colours = host.options.colours;
    host.shown_font = machine.font;
    host.redraw_due = out.overflow;  // a frame cut short is sent whole next time
    return out.length;
}

// Whether someone may still answer: then an update goes out at once, as
// they are looking at it. Once no key can come the program goes on by
// itself, and its updates are gathered.
bool KeyMayCome() { return !KeysRanOut() && !NoKeyCanCome(); }

// The update is added to those gathered; the restore, should a signal end
// the run, writes them all before its leave codes.
void OnUpdate(const MachineState& machine, bool page_drawn) {
    host.machine = &machine;
    host.last_page_drawn = page_drawn;
    HoldRestoreSignals();
    const std::size_t length = BuildFrame(machine, page_drawn, false);
    if (length > 0) {
        AddGathered(length);
        ++host.stats.frames;
        host.stats.last_frame_bytes = length;
        if (host.region_open) {
            ArmLeave();
        } else {
            SetLeaveCodes(nullptr, 0);  // lines need nothing put back
        }
        SetPendingOutput(buffers.frames, host.gathered);
    }
    if (KeyMayCome()) SendGathered();
    ReleaseRestoreSignals();
}

void OnFinish(const MachineState& machine, bool page_drawn) {
    host.last_page_drawn = page_drawn;
    HoldRestoreSignals();
    const std::size_t length = BuildFrame(machine, page_drawn, true);
    AddGathered(length);
    if (length > 0) {
        ++host.stats.frames;
        host.stats.last_frame_bytes = length;
    }
    SetLeaveCodes(nullptr, 0);  // the last frame itself leaves the terminal tidy
    SetPendingOutput(buffers.frames, host.gathered);
    SendGathered();
    RestoreTerminal();
    ReleaseRestoreSignals();  // a signal that came meanwhile finds nothing to put back
}

// A delay shows the page while it lasts: what is gathered goes out first.
void OnSleep(std::uint16_t delay_ms) {
    if (host.gathered > 0) {
        HoldRestoreSignals();
        SendGathered();
        ReleaseRestoreSignals();
    }
    InputSleep(delay_ms);
}

// A resize or a resume while the program waits: the page is shown again
// now, also during a delay once no key can come.
void ServiceTerminalEvents() {
    if ((host.region_open || host.lines_shown) && host.machine != nullptr) {
        OnUpdate(*host.machine, host.last_page_drawn);
        if (host.gathered > 0) {
            HoldRestoreSignals();
            SendGathered();
            ReleaseRestoreSignals();
        }
    }
}

KeyResult OnReadKey(KeyPress& key) {
    if (host.gathered > 0 && KeyMayCome()) {
        // Never the case after an update, which has just looked: a key
        // read that may wait shows the screen first.
        HoldRestoreSignals();
        SendGathered();
        ReleaseRestoreSignals();
    }
    BeginKeyRead();
    const KeyResult result = ReadInputKey(key);
    EndKeyRead();
    return result;
}

bool SameCodeset(const char* codeset, const char* name) {
    // "UTF-8", "utf8", "UTF8": letters without case, dashes left out; a
    // locale name's "@modifier" ends its codeset.
    while ((*codeset != '\0' && *codeset != '@') || *name != '\0') {
        if (*codeset == '-' || *codeset == '_') {
            ++codeset;
            continue;
        }
        if (UpperAscii(*codeset) != *name) return false;
        ++codeset;
        ++name;
    }
    return true;
}

// Whether TERM names a kind of terminal that shows no colour: the DEC
// terminals by number (vt100, vt220-8bit), and a kind named as its
// monochrome variant (xterm-mono, linux-m). Any other kind is taken to have
// the 16 ANSI colours.
bool HasNoColour(const char* term) {
    const std::size_t length = std::strlen(term);
    const auto ends_with = [&](const char* end) {
        const std::size_t count = std::strlen(end);
        return length >= count && std::strcmp(term + length - count, end) == 0;
    };
    if (ends_with("-mono") || ends_with("-m")) return true;
    return term[0] == 'v' && term[1] == 't' && term[2] >= '0' && term[2] <= '9' &&
           std::strstr(term, "color") == nullptr;
}

}  // namespace

TerminalChoice ChooseTerminal(const char* term, const char* colorterm, const char* codeset) {
    TerminalChoice choice;
    choice.usable = term != nullptr && term[0] != '\0' && std::strcmp(term, "dumb") != 0;
    if (colorterm != nullptr &&
        (std::strcmp(colorterm, "truecolor") == 0 || std::strcmp(colorterm, "24bit") == 0)) {
        choice.colours = ColourMode::TrueColour;
    } else if (choice.usable && HasNoColour(term)) {
        choice.colours = ColourMode::NoColour;
    }
    choice.utf8 = codeset != nullptr && SameCodeset(codeset, "UTF8");
    return choice;
}

const char* LocaleCodeset(const char* lc_all, const char* lc_ctype, const char* lang) {
    const char* const chosen[] = {lc_all, lc_ctype, lang};
    const char* name = "";
    for (const char* value : chosen) {
        if (value != nullptr && value[0] != '\0') {
            name = value;
            break;
        }
    }
    const char* dot = std::strchr(name, '.');
    return dot == nullptr ? "" : dot + 1;
}

bool StartTerminalHost(int in_fd, int out_fd, Monitor& monitor, Keyboard& keyboard, int tty_fd) {
    // Asking for the size is also the question whether out_fd is a
    // terminal at all.
    winsize size{};
    if (ioctl(out_fd, TIOCGWINSZ, &size) != 0) return false;
    // The codeset from the locale's name: the locale itself is not loaded
    // (a file of 350 kB and ten system calls a run).
    const TerminalChoice choice = ChooseTerminal(
        std::getenv("TERM"), std::getenv("COLORTERM"),
        LocaleCodeset(std::getenv("LC_ALL"), std::getenv("LC_CTYPE"), std::getenv("LANG")));

    host.out_fd = out_fd;
    host.choice = choice;
    host.options.colours = choice.colours;
    host.options.utf8 = choice.utf8;
    TakeSize(size);
    host.region_open = false;
    host.lines_shown = false;
    SetWindowTop(1);
    host.redraw_due = true;
    host.console_length = 0;
    host.console_column = 0;
    host.gathered = 0;
    host.cursor_shown = false;
    host.shown_colours = choice.colours;
    host.shown_font = 0;
    // Saving the keyboard's settings is what finds whether it is a terminal.
    // With a terminal to take the keys from once in_fd has none, that
    // terminal's settings are the ones saved and made raw, from the start.
    if (tty_fd >= 0) {
        StartKeyInput(in_fd, false, ServiceTerminalEvents, SaveTerminalModes(tty_fd, out_fd) ? tty_fd : -1);
    } else {
        StartKeyInput(in_fd, SaveTerminalModes(in_fd, out_fd), ServiceTerminalEvents);
    }
    EnterRawMode();
    TakeResize();  // the size was just read
    monitor = Monitor{OnConsoleText, OnUpdate, OnFinish};
    keyboard = Keyboard{OnReadKey, InputKeyWaiting, OnSleep};
    return true;
}

const TerminalOutputStats& TerminalStats() { return host.stats; }
