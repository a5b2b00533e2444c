// The console: text at the BIOS cursor straight into the displayed page, the
// key read, the delay and the Ctrl-Break exit.
#include "platform/dos/Console.h"

#include <atomic>

#include "platform/pc/Display.h"
#include "platform/dos/Dos.h"
#include "platform/pc/Machine.h"

namespace {

inline constexpr std::uint8_t kColumns = 80;
inline constexpr std::uint8_t kRows = 25;
inline constexpr int kKeyboardBufferKeys = 15;  // the BIOS keyboard buffer's 16 words hold 15 keys

struct ConsoleState {
    std::uint8_t attr = 0x07;           // attribute of console text
    bool scan_code_pending = false;     // the last key read was an extended key
    std::uint8_t pending_scan_code = 0; // its scan code, for the next key read
    bool input_ended = false;           // a key read found that no key can come any more
    // Where the program's messages are copied as well, or none.
    void (*copy)(const std::uint8_t* bytes, std::size_t count) = nullptr;
};

ConsoleState console;  // written only here

// Set by NoteBreak, inside a signal handler or on the thread of Windows'
// console control handler; acted on at the next console output, key read or
// delay. Lock-free, so safe in a signal handler and between threads.
std::atomic<int> break_noted{0};
static_assert(std::atomic<int>::is_always_lock_free);

struct CursorPlace {
    std::uint8_t column;  // 1 to 80
    std::uint8_t row;     // 1 to 25
};

CursorPlace ReadCursor() {
    VideoRegisters regs;
    regs.ax = MakeWord(0x03, 0);
    VideoBios(regs);
    // A cursor someone placed off the page (up to 255, 0-based) writes at
    // the page's edge.
    const unsigned column = LowByte(regs.dx) + 1u;
    const unsigned row = HighByte(regs.dx) + 1u;
    return CursorPlace{static_cast<std::uint8_t>(column < kColumns ? column : kColumns),
                       static_cast<std::uint8_t>(row < kRows ? row : kRows)};
}

void SetCursor(CursorPlace place) {
    VideoRegisters regs;
    regs.ax = MakeWord(0x02, 0);
    regs.dx = MakeWord(static_cast<std::uint8_t>(place.row - 1),
                       static_cast<std::uint8_t>(place.column - 1));
    VideoBios(regs);
}

std::uint8_t* Cell(std::uint8_t column, std::uint8_t row) {
    return VideoBuffer(DisplayedSegment()) + ((row - 1) * kColumns + (column - 1)) * 2;
}

// Rows 2 to 25 move up one; row 25 is blanked in the console attribute.
void ScrollUp() {
    std::uint8_t* page = VideoBuffer(DisplayedSegment());
    constexpr std::size_t kRowBytes = kColumns * 2;
    for (std::size_t i = 0; i < kVideoPageBytes - kRowBytes; ++i) page[i] = page[i + kRowBytes];
    for (std::size_t i = kVideoPageBytes - kRowBytes; i < kVideoPageBytes; i += 2) {
        page[i] = ' ';
        page[i + 1] = console.attr;
    }
}

CursorPlace NextLine(CursorPlace place) {
    place.column = 1;
    if (place.row < kRows) {
        ++place.row;
    } else {
        ScrollUp();
    }
    return place;
}

[[noreturn]] void BreakExit();

void CheckBreak() {
    if (break_noted.load() != 0) BreakExit();
}

void WriteBytes(const std::uint8_t* bytes, std::size_t count) {
    DisplayBeforeConsole(bytes, count);
    CursorPlace place = ReadCursor();
    for (std::size_t i = 0; i < count; ++i) {
        std::uint8_t* cell = Cell(place.column, place.row);
        cell[0] = bytes[i];
        cell[1] = console.attr;
        if (place.column < kColumns) {
            ++place.column;
        } else {
            place = NextLine(place);
        }
    }
    SetCursor(place);
    DisplayAfterConsole();
}

constexpr std::uint8_t kLineEnd[2] = {'\r', '\n'};

// The program's own text (not the break's) to the copy, if there is one.
void CopyMessage(const std::uint8_t* bytes, std::size_t count) {
    if (console.copy != nullptr) console.copy(bytes, count);
}

void WriteLineEnd() {
    DisplayBeforeConsole(kLineEnd, 2);
    SetCursor(NextLine(ReadCursor()));
    DisplayAfterConsole();
}

// Ctrl-Break: the keys typed ahead are dropped, "^C" and a line end are
// written at the cursor, and the program ends with exit code 255.
void BreakExit() {
    break_noted.store(0);
    console.scan_code_pending = false;
    KeyPress dropped;
    for (int i = 0; i < kKeyboardBufferKeys && HostKeyWaiting(); ++i) {
        if (HostReadKey(dropped) != KeyResult::Key) break;
    }
    static constexpr std::uint8_t kCaretC[2] = {'^', 'C'};
    WriteBytes(kCaretC, 2);
    WriteLineEnd();
    ExitProgram(255);
}

}  // namespace

void ConsoleStartUp() {
    const std::uint8_t mode = MachineView().video_mode;
    const bool text_mode = mode <= 3 || mode == 7;
    if (!text_mode) {
        DisplayBeforeConsole(nullptr, 0);
        VideoRegisters regs;
        regs.ax = MakeWord(0x00, 0x03);
        VideoBios(regs);
        DisplayAfterConsole();  // the console's own doing: a cleared page is not a drawing
    }
    const CursorPlace place = ReadCursor();
    console.attr = static_cast<std::uint8_t>(Cell(place.column, place.row)[1] & 0x7F);
    // The Ctrl-Break handler: the host's signal handling is in place before
    // the program starts, and every break is acted on here.
}

std::uint8_t ConsoleAttr() { return console.attr; }

void ConsoleWrite(const ShortText<>& text) {
    CheckBreak();
    CopyMessage(text.chars, text.length);
    WriteBytes(text.chars, text.length);
}

void ConsoleLineEnd() {
    CheckBreak();
    CopyMessage(kLineEnd, 2);
    WriteLineEnd();
}

void ConsoleWriteLine(const ShortText<>& text) {
    CheckBreak();
    CopyMessage(text.chars, text.length);
    CopyMessage(kLineEnd, 2);
    WriteBytes(text.chars, text.length);
    WriteLineEnd();
}

void GotoXY(std::uint8_t column, std::uint8_t row) {
    // A place off the screen is ignored, as the console does for any place
    // outside its window.
    if (column < 1 || column > kColumns || row < 1 || row > kRows) return;
    SetCursor(CursorPlace{column, row});
}

std::uint8_t WhereX() { return ReadCursor().column; }

std::uint8_t WhereY() { return ReadCursor().row; }

void ClearToLineEnd() {
    CheckBreak();
    DisplayBeforeConsole(nullptr, 0);
    const CursorPlace place = ReadCursor();
    for (std::uint8_t column = place.column; column <= kColumns; ++column) {
        std::uint8_t* cell = Cell(column, place.row);
        cell[0] = ' ';
        cell[1] = console.attr;
    }
    DisplayAfterConsole();
}

std::uint8_t ReadKey() {
    if (console.scan_code_pending) {
        console.scan_code_pending = false;
        return console.pending_scan_code;
    }
    CheckBreak();
    DisplayUpdate();
    KeyPress key;
    switch (HostReadKey(key)) {
        case KeyResult::Key:
            if (key.char_code == 0) {
                console.scan_code_pending = true;
                console.pending_scan_code = key.scan_code;
            }
            return key.char_code;
        case KeyResult::End:
            console.input_ended = true;
            return 27;  // nobody will type any more: as if Esc were pressed
        case KeyResult::HangUp:
            // Nobody is there to see anything more: the run ends at once,
            // through the one exit, as a hang-up ends it (the host, which
            // knows the terminal, ends the process by SIGHUP after it).
            ExitProgram(kHangUpExitCode);
        case KeyResult::Break:
            break;
    }
    BreakExit();
}

void Delay(std::uint16_t delay_ms) {
    CheckBreak();
    DisplayUpdate(true);
    HostSleep(delay_ms);
    CheckBreak();
}

bool KeysRanOut() { return console.input_ended; }

void NoteBreak() { break_noted.store(1); }

bool BreakPending() { return break_noted.load() != 0; }

void ResetConsole() {
    console = ConsoleState{};
    break_noted.store(0);
}

void CopyMessageLine(const std::uint8_t* bytes, std::size_t count) {
    CopyMessage(bytes, count);
    CopyMessage(kLineEnd, 2);
}

void SetConsoleCopy(void (*copy)(const std::uint8_t* bytes, std::size_t count)) {
    console.copy = copy;
}
