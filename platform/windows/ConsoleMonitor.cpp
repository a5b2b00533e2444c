// The console monitor: the page in the console's buffer, changed cells in
// one write per update, the BIOS cursor as the console cursor; the console
// keyboard; the control handler that turns Ctrl-C into the break.
#include "platform/windows/ConsoleMonitor.h"

#include <windows.h>

#include <atomic>
#include <cwchar>

#include "platform/dos/CodePage.h"
#include "platform/dos/Console.h"
#include "platform/pc/Display.h"
#include "platform/pc/Machine.h"
#include "platform/keys/KeyDecoder.h"
#include "platform/plain/PlainMonitor.h"
#include "platform/windows/ByteKeyboard.h"
#include "platform/windows/ConsoleBreak.h"
#include "platform/windows/ConsoleCells.h"
#include "platform/windows/ConsoleKeys.h"
#include "platform/windows/WideText.h"

namespace {

struct ConsoleHostState {
    HANDLE out = INVALID_HANDLE_VALUE;  // standard output, a console
    HANDLE in = INVALID_HANDLE_VALUE;   // standard input
    bool in_is_console = false;         // keys come as console events
    DWORD saved_out_mode = 0;           // put back at the end
    DWORD saved_in_mode = 0;
    CONSOLE_CURSOR_INFO saved_cursor{};
    WORD saved_attributes = 0x07;
    bool as_lines = false;          // too small for the page: it goes out as lines
    bool region_open = false;       // the region's rows are reserved in the buffer
    int region_rows = kConsoleRows; // 25, or 24 in a console of 24 rows
    int window_top = 0;             // the page row (0-based) on the region's first row:
                                    // 1 only in 24 rows, while row 25 shows anything
    SHORT region_top = 0;           // the buffer row of the region's first row
    bool shown_valid = false;       // shown holds what the console shows
    ConsoleCell shown[kConsoleCells];  // the page last written
    ConsoleCell now[kConsoleCells];    // the page being written
    CHAR_INFO frame[kConsoleCells];    // the cells handed to the console
    std::uint8_t last_lines_page[kVideoPageBytes] = {};  // as_lines: the page last written
    bool lines_written = false;
    COORD cursor_shown{-1, -1};     // where the console cursor was put
    ConsoleCursorShape shape_shown{0, false};
    bool shape_valid = false;
    bool page_seen = false;         // the program has drawn on the page
    KeyQueue queue;                 // key presses read and not yet taken
};

ConsoleHostState host;  // written only here

// The console has been put back: by the end of the run, or by the control
// handler's thread when the console closes, whichever comes first; once.
std::atomic<bool> console_put_back{false};
static_assert(std::atomic<bool>::is_always_lock_free);

void WriteWide(const wchar_t* text, DWORD count) {
    DWORD written = 0;
    WriteConsoleW(host.out, text, count, &written, nullptr);
}

// Console text as lines, each byte by its glyph.
void ConsoleText(const std::uint8_t* bytes, std::size_t count) {
    wchar_t wide[256];
    DWORD used = 0;
    for (std::size_t i = 0; i < count; ++i) {
        const std::uint8_t ch = bytes[i];
        wide[used++] = (ch == '\r' || ch == '\n') ? static_cast<wchar_t>(ch)
                                                   : static_cast<wchar_t>(GlyphOf(ch));
        if (used == 256) {
            WriteWide(wide, used);
            used = 0;
        }
    }
    if (used > 0) WriteWide(wide, used);
}

// Reserves the region's rows below the current line: line ends move the
// cursor down (the console scrolls where the buffer ends), and the region
// is the rows ending at the cursor.
bool OpenRegion() {
    CONSOLE_SCREEN_BUFFER_INFO info;
    if (GetConsoleScreenBufferInfo(host.out, &info) == 0) return false;
    if (info.dwCursorPosition.X != 0) WriteWide(L"\r\n", 2);
    wchar_t line_ends[kConsoleRows - 1];
    for (wchar_t& ch : line_ends) ch = L'\n';
    WriteWide(line_ends, static_cast<DWORD>(host.region_rows - 1));
    if (GetConsoleScreenBufferInfo(host.out, &info) == 0) return false;
    host.region_top = static_cast<SHORT>(info.dwCursorPosition.Y - (host.region_rows - 1));
    if (host.region_top < 0) host.region_top = 0;
    host.region_open = true;
    host.shown_valid = false;
    return true;
}

// The buffer row of a page row (0-based), kept inside the region.
SHORT BufferRowOf(int page_row) {
    int row = page_row - host.window_top;
    if (row < 0) row = 0;
    if (row > host.region_rows - 1) row = host.region_rows - 1;
    return static_cast<SHORT>(host.region_top + row);
}

void PlaceCursor(const MachineState& machine) {
    const COORD place{static_cast<SHORT>(machine.cursor_column - 1), BufferRowOf(machine.cursor_row - 1)};
    if (place.X != host.cursor_shown.X || place.Y != host.cursor_shown.Y) {
        SetConsoleCursorPosition(host.out, place);
        host.cursor_shown = place;
    }
    const ConsoleCursorShape shape =
        CursorShapeOf(machine.cursor_start, machine.cursor_end, machine.video_mode == 7);
    if (!host.shape_valid || shape.percent != host.shape_shown.percent ||
        shape.visible != host.shape_shown.visible) {
        const CONSOLE_CURSOR_INFO cursor{shape.percent, shape.visible ? TRUE : FALSE};
        SetConsoleCursorInfo(host.out, &cursor);
        host.shape_shown = shape;
        host.shape_valid = true;
    }
}

// A console too small for the page: the page as lines, as the plain
// monitor makes them, only when it shows something new.
void UpdateAsLines(const MachineState& machine) {
    const std::uint8_t* page = PlainPageOf(machine);
    if (host.lines_written && !PlainPageDue(host.last_lines_page, page, DrawnSinceShown())) return;
    static char lines[kPlainPageBytes + 1];
    static wchar_t wide[kPlainPageBytes + 1];
    lines[PlainPageText(machine, lines, true, "\r\n")] = '\0';
    if (!WideFromUtf8(lines, wide, kPlainPageBytes + 1)) return;
    WriteWide(wide, static_cast<DWORD>(wcslen(wide)));
    for (std::size_t i = 0; i < kVideoPageBytes; ++i) host.last_lines_page[i] = page[i];
    host.lines_written = true;
}

void Update(const MachineState& machine, bool page_drawn) {
    if (!page_drawn || console_put_back.load()) return;
    host.page_seen = true;
    if (host.as_lines) {
        UpdateAsLines(machine);
        return;
    }
    if (!host.region_open && !OpenRegion()) return;
    PageCells(machine, host.now);
    // In 24 rows the window on the page moves: the region is written whole.
    const int top = FirstShownRow(host.now, host.region_rows);
    if (top != host.window_top) {
        host.window_top = top;
        host.shown_valid = false;
        host.cursor_shown = COORD{-1, -1};
    }
    CellRectangle changed;
    if (!host.shown_valid) {
        changed = CellRectangle{0, 0, kConsoleColumns - 1, kConsoleRows - 1};
    } else if (!ChangedRectangle(host.shown, host.now, changed)) {
        PlaceCursor(machine);
        return;
    }
    // Only the rows the region shows.
    if (changed.top < top) changed.top = top;
    if (changed.bottom > top + host.region_rows - 1) changed.bottom = top + host.region_rows - 1;
    for (std::size_t i = 0; i < kConsoleCells; ++i) {
        host.frame[i].Char.UnicodeChar = static_cast<WCHAR>(host.now[i].glyph);
        host.frame[i].Attributes = host.now[i].attributes;
        host.shown[i] = host.now[i];
    }
    host.shown_valid = true;
    if (changed.top > changed.bottom) {
        PlaceCursor(machine);
        return;
    }
    SMALL_RECT target{static_cast<SHORT>(changed.left), BufferRowOf(changed.top),
                      static_cast<SHORT>(changed.right), BufferRowOf(changed.bottom)};
    WriteConsoleOutputW(host.out, host.frame, COORD{kConsoleColumns, kConsoleRows},
                        COORD{static_cast<SHORT>(changed.left), static_cast<SHORT>(changed.top)}, &target);
    PlaceCursor(machine);
}

void PutConsoleBack() {
    if (console_put_back.exchange(true)) return;
    SetConsoleCursorInfo(host.out, &host.saved_cursor);
    SetConsoleTextAttribute(host.out, host.saved_attributes);
    SetConsoleMode(host.out, host.saved_out_mode);
    if (host.in_is_console) SetConsoleMode(host.in, host.saved_in_mode);
}

// The console cursor at column 1 of the line below the lowest row that
// shows anything or the emulated cursor's row (the cursor row last placed),
// whichever is lower.
void CursorBelowThePage(int cursor_row) {
    if (!host.region_open || console_put_back.load()) return;
    int lowest = LowestShownRow(host.shown);
    if (cursor_row > lowest) lowest = cursor_row;
    if (lowest < 0) lowest = 0;
    SetConsoleCursorPosition(host.out, COORD{0, BufferRowOf(lowest)});
    SetConsoleTextAttribute(host.out, host.saved_attributes);
    WriteWide(L"\n", 1);
}

void Finish(const MachineState& machine, bool page_drawn) {
    Update(machine, page_drawn);
    CursorBelowThePage(machine.cursor_row - 1);
    PutConsoleBack();
    RemoveBreakHandler();
}


// ---- The console keyboard ----------------------------------------------------

// The console's buffer has a new size: the page is drawn again whole, as
// lines when the console is now too small for it, else in the region. Where
// the console has put the old region (or the lines) is its own affair, as
// on a terminal: the window is cleared and the region drawn from its top
// row (kept inside the buffer).
void RedrawAfterResize() {
    CONSOLE_SCREEN_BUFFER_INFO info;
    if (console_put_back.load() || GetConsoleScreenBufferInfo(host.out, &info) == 0) return;
    const bool fits = info.dwSize.X >= kConsoleColumns && info.dwSize.Y >= kFewestConsoleRows;
    host.region_rows = info.dwSize.Y >= kConsoleRows ? kConsoleRows : kFewestConsoleRows;
    host.window_top = 0;
    if (!fits) {
        if (!host.as_lines) host.lines_written = false;
        host.as_lines = true;
        host.region_open = false;
    } else if (host.as_lines || host.region_open) {
        host.as_lines = false;
        const SHORT top = info.srWindow.Top;
        const DWORD cells = static_cast<DWORD>(info.dwSize.X) *
                            static_cast<DWORD>(info.srWindow.Bottom - info.srWindow.Top + 1);
        DWORD done = 0;
        FillConsoleOutputCharacterW(host.out, L' ', cells, COORD{0, top}, &done);
        FillConsoleOutputAttribute(host.out, host.saved_attributes, cells, COORD{0, top}, &done);
        host.region_top = top + host.region_rows > info.dwSize.Y ? static_cast<SHORT>(info.dwSize.Y - host.region_rows) : top;
        host.region_open = true;
        host.shown_valid = false;
    }
    host.cursor_shown = COORD{-1, -1};
    host.shape_valid = false;
    if (host.page_seen) Update(MachineView(), true);
}

// The console's waiting events into the queue, as key presses; a change of
// the buffer's size draws the page again.
void TakeEvents() {
    INPUT_RECORD records[32];
    DWORD count = 0;
    if (ReadConsoleInputW(host.in, records, 32, &count) == 0) return;
    bool resized = false;
    for (DWORD i = 0; i < count; ++i) {
        resized = resized || records[i].EventType == WINDOW_BUFFER_SIZE_EVENT;
        if (records[i].EventType != KEY_EVENT) continue;
        const KEY_EVENT_RECORD& record = records[i].Event.KeyEvent;
        const ConsoleKeyEvent event{record.bKeyDown != 0, record.wVirtualKeyCode,
                                    record.wVirtualScanCode,
                                    static_cast<char16_t>(record.uChar.UnicodeChar),
                                    record.dwControlKeyState};
        KeyPress key;
        if (!KeyPressOfEvent(event, key)) continue;
        for (WORD repeat = 0; repeat < (record.wRepeatCount == 0 ? 1 : record.wRepeatCount); ++repeat) {
            PushKey(host.queue, key);
        }
    }
    if (resized) RedrawAfterResize();
}

// Outside key reads Ctrl-C is the break (processed input); during one it
// is a key like any other. Changes of the buffer's size come as events.
constexpr DWORD kOutsideReadMode = ENABLE_PROCESSED_INPUT | ENABLE_WINDOW_INPUT;
constexpr DWORD kInReadMode = ENABLE_WINDOW_INPUT;

KeyResult ReadConsoleKey(KeyPress& key) {
    for (;;) {
        if (PopKey(host.queue, key)) return KeyResult::Key;
        if (BreakPending()) return KeyResult::Break;
        SetConsoleMode(host.in, kInReadMode);
        SetReadingKey(true);
        HANDLE waits[3] = {host.in, BreakEvent(), CtrlCKeyEvent()};
        const DWORD woke = WaitForMultipleObjects(3, waits, FALSE, INFINITE);
        SetReadingKey(false);
        if (woke == WAIT_OBJECT_0) TakeEvents();
        SetConsoleMode(host.in, kOutsideReadMode);
        if (woke == WAIT_OBJECT_0 + 1) {
            ClearBreakEvent();
            return KeyResult::Break;
        }
        if (woke == WAIT_OBJECT_0 + 2) {
            ClearCtrlCKeyEvent();
            PushKey(host.queue, KeyPress{3, 0x2E});  // Ctrl-C, with the C key's scan code
            continue;
        }
        if (woke != WAIT_OBJECT_0) return KeyResult::End;  // the console is gone
    }
}

bool ConsoleKeyWaiting() {
    DWORD count = 0;
    while (GetNumberOfConsoleInputEvents(host.in, &count) != 0 && count > 0) TakeEvents();
    return host.queue.count > 0;
}

}  // namespace

bool StartConsoleHost(Monitor& monitor, Keyboard& keyboard) {
    const HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
    DWORD out_mode = 0;
    CONSOLE_SCREEN_BUFFER_INFO info;
    if (GetConsoleMode(out, &out_mode) == 0 || GetConsoleScreenBufferInfo(out, &info) == 0) {
        return false;
    }
    host = ConsoleHostState{};
    console_put_back.store(false);
    host.out = out;
    host.in = GetStdHandle(STD_INPUT_HANDLE);
    host.saved_out_mode = out_mode;
    host.saved_attributes = info.wAttributes;
    GetConsoleCursorInfo(out, &host.saved_cursor);
    host.in_is_console = GetConsoleMode(host.in, &host.saved_in_mode) != 0;
    host.as_lines = info.dwSize.X < kConsoleColumns || info.dwSize.Y < kFewestConsoleRows;
    host.region_rows = info.dwSize.Y >= kConsoleRows ? kConsoleRows : kFewestConsoleRows;
    InstallBreakHandler(PutConsoleBack);  // the console closes under the program
    if (host.in_is_console) {
        SetConsoleMode(host.in, kOutsideReadMode);
        keyboard = Keyboard{ReadConsoleKey, ConsoleKeyWaiting, SleepUnlessBreak};
    } else {
        keyboard = WindowsByteKeyboard();
    }
    monitor = Monitor{ConsoleText, Update, Finish, true};
    return true;
}
