// The test machine: the whole platform reset and set up as a test asks, a
// test monitor and a scripted keyboard, the run, and what was left to see.
#include "platform/test/TestMachine.h"

#include <cstring>
#include <utility>

#include "platform/dos/CodePage.h"
#include "platform/dos/Console.h"
#include "platform/pc/Display.h"
#include "platform/dos/Dos.h"
#include "platform/dos/Handles.h"
#include "platform/host/HostFiles.h"
#include "platform/pc/Monitor.h"
#include "platform/test/MemoryDisk.h"

namespace {

// What the test monitor and the scripted keyboard saw during the run.
struct TestRun {
    // Points into the caller's setup, not at a copy, so it is good only while that setup lives.
    const std::vector<int>* script = nullptr;  // the key script of the setup
    // Counts codes, not key presses: an extended key takes two. RunOnTestMachine returns it as
    // keys_read.
    std::size_t next_key = 0;                  // entries taken from it
    std::uint32_t delay_ms = 0;                // delays asked for
    std::uint32_t screen_updates = 0;          // updates while the page was drawn
    std::string console_text;                  // every console byte
    std::string monitor_text;                  // console text the monitor was given
    std::string handle_output;                 // bytes written to handle 1
    std::string handle_error;                  // bytes written to handle 2
    bool finished = false;                     // the monitor's finish came
    std::vector<TestMachineResult::Shown> shown;  // what each update and the finish were handed
};

TestRun run;

void RecordConsole(const std::uint8_t* bytes, std::size_t count) {
    run.console_text.append(reinterpret_cast<const char*>(bytes), count);
}

void MonitorText(const std::uint8_t* bytes, std::size_t count) {
    run.monitor_text.append(reinterpret_cast<const char*>(bytes), count);
}

void NoteShown(const MachineState& machine, bool page_drawn) {
    // Pages are kept only once the program has drawn, so shown holds one entry for each counted
    // update, and one more when the finish comes with the page drawn.
    if (!page_drawn) return;
    TestMachineResult::Shown& shown = run.shown.emplace_back();
    // A copy, because the program goes on changing the video buffer after this update.
    std::memcpy(shown.screen.data(), VideoBuffer(DisplayedSegment()), kVideoPageBytes);
    shown.cursor_column = machine.cursor_column;
    shown.cursor_row = machine.cursor_row;
}

void MonitorUpdate(const MachineState& machine, bool page_drawn) {
    if (page_drawn) ++run.screen_updates;
    NoteShown(machine, page_drawn);
}

void MonitorFinish(const MachineState& machine, bool page_drawn) {
    run.finished = true;
    NoteShown(machine, page_drawn);
}

KeyResult ScriptedKey(KeyPress& key) {
    const std::vector<int>& script = *run.script;
    if (run.next_key >= script.size()) return KeyResult::End;
    const int code = script[run.next_key++];
    // Tested before the cast below, which would turn -1 into the ordinary character code 255.
    if (code == kScriptedBreak) return KeyResult::Break;
    key.char_code = static_cast<std::uint8_t>(code);
    key.scan_code = 0;
    // The entries 0, 72 become one press with char_code 0 and scan_code 72. A 0 that ends the
    // script has no partner and keeps scan code 0.
    if (code == 0 && run.next_key < script.size()) {
        key.scan_code = static_cast<std::uint8_t>(script[run.next_key++]);
    }
    return KeyResult::Key;
}

// Held outside RunOnTestMachine so that the lambda given to ConnectStandardHandles can read it
// without capturing anything.
bool test_output_is_console = true;  // the setup's, for DOS 44h/00h

bool RecordHandle(std::uint16_t handle, const std::uint8_t* bytes, std::size_t count) {
    // Whatever is not handle 1 is collected as error output.
    std::string& into = handle == kStandardOutputHandle ? run.handle_output : run.handle_error;
    into.append(reinterpret_cast<const char*>(bytes), count);
    return true;
}

// The script's keys come when they are read, never typed ahead.
bool NoKeyWaiting() { return false; }

// Only adds up the delay and returns at once, so a test does not wait in real time.
void ScriptedSleep(std::uint16_t delay_ms) { run.delay_ms += delay_ms; }

std::string GlyphText(std::uint8_t ch) {
    char utf8[4];
    // GlyphUtf8 fills the buffer and gives its length while the arguments are evaluated, before
    // the string copies from it.
    return std::string(utf8, GlyphUtf8(ch, utf8));
}

// The run's end, thrown back to RunOnTestMachine through the program's
// frames (and the test's own, which may hold objects to destroy).
struct RunEnded {
    std::uint8_t exit_code;
};

// Must not return to its caller, so an exception is the way out; it unwinds the program's frames
// up to the catch in RunOnTestMachine.
[[noreturn]] void ThrowRunEnded(std::uint8_t exit_code) { throw RunEnded{exit_code}; }

}  // namespace

TestMachineResult RunOnTestMachine(const TestMachineSetup& setup, void (*program)()) {
    // Comes before the preset page and cursor, which are written onto the machine in its fresh
    // state and would otherwise be set up too early.
    ResetMachine(setup.adapter, setup.video_mode);
    if (setup.set_screen) {
        std::memcpy(VideoBuffer(DisplayedSegment()), setup.screen.data(), kVideoPageBytes);
        VideoRegisters regs;
        regs.ax = MakeWord(0x02, 0);
        // The BIOS counts from 0 and the setup from 1: row 3, column 5 goes in as 2 in the high
        // byte and 4 in the low byte.
        regs.dx = MakeWord(static_cast<std::uint8_t>(setup.cursor_row - 1),
                           static_cast<std::uint8_t>(setup.cursor_column - 1));
        VideoBios(regs);
    }

    bool on_memory = setup.memory_disk;
    // One disk is connected for the whole run, so a single drive on the memory disk puts all the
    // drives there.
    for (const TestDrive& drive : setup.drives) on_memory = on_memory || drive.on_memory_disk;
    ConnectDisk(on_memory ? MemoryDisk() : HostDisk());  // where the drives' folders are
    ClearDrives();
    if (setup.drives.empty()) {
        AddDrive('C', "/", ShortText<>{});
        SetCurrentDrive('C');
    } else {
        for (const TestDrive& drive : setup.drives) {
            AddDrive(static_cast<std::uint8_t>(drive.letter), drive.host_folder.c_str(),
                     PathText(drive.current_directory.c_str()));
        }
        // The first drive in the setup's order becomes current, whatever its letter.
        SetCurrentDrive(static_cast<std::uint8_t>(setup.drives.front().letter));
    }

    std::vector<const char*> words;
    for (const std::string& arg : setup.args) words.push_back(arg.c_str());
    SetCommandTail(words.data(), static_cast<int>(words.size()));

    ResetFiles();
    ResetConsole();
    // Clears what an earlier run recorded. The script is set before the keyboard is connected,
    // because ScriptedKey dereferences it without a test.
    run = TestRun{};
    run.script = &setup.keys;
    ConnectHost(Monitor{MonitorText, MonitorUpdate, MonitorFinish},
                Keyboard{ScriptedKey, NoKeyWaiting, ScriptedSleep});
    SetConsoleTap(RecordConsole);
    test_output_is_console = setup.output_is_console;
    ConnectStandardHandles(StandardHandles{[] { return test_output_is_console; }, RecordHandle});
    DisplayReset();

    TestMachineResult result;
    try {
        RunUntilExit(program, ThrowRunEnded);
    } catch (const RunEnded& ended) {
        // Reached only through the thrown end; otherwise exit_code keeps its initial -1.
        result.exit_code = ended.exit_code;
    }
    // Taken off before the results are gathered, so later console output is not added to this
    // run's text.
    SetConsoleTap(nullptr);

    const MachineState& machine = MachineView();
    // Asks for the displayed segment again, since the program may have changed it during the run.
    std::memcpy(result.screen.data(), VideoBuffer(DisplayedSegment()), kVideoPageBytes);
    result.video_mode = machine.video_mode;
    result.screen_segment = DisplayedSegment();
    result.cursor_column = machine.cursor_column;
    result.cursor_row = machine.cursor_row;
    result.cursor_start = machine.cursor_start;
    result.cursor_end = machine.cursor_end;
    result.console_text = run.console_text;
    result.monitor_text = run.monitor_text;
    result.handle_output = run.handle_output;
    result.handle_error = run.handle_error;
    result.page_drawn = PageDrawn();
    result.keys_read = run.next_key;
    result.delay_ms = run.delay_ms;
    result.screen_updates = run.screen_updates;
    // Moved, not copied, as a run with many waits holds many whole pages; the next run starts with
    // a new TestRun anyway.
    result.shown = std::move(run.shown);
    return result;
}

std::string ScreenRow(const std::array<std::uint8_t, kVideoPageBytes>& page, int row) {
    std::string text;
    // A 1-based column that ends as the last one to keep. It falls to 0 on a blank row, which then
    // gives an empty string. Code 0 counts as blank like a space, and attributes play no part.
    int last = 80;
    while (last > 0) {
        const std::uint8_t ch = CharAt(page, last, row);
        if (ch != ' ' && ch != 0) break;
        --last;
    }
    for (int column = 1; column <= last; ++column) text += GlyphText(CharAt(page, column, row));
    return text;
}

std::string ScreenText(const std::array<std::uint8_t, kVideoPageBytes>& page) {
    std::string text;
    for (int row = 1; row <= 25; ++row) {
        // The separator goes before each row but the first, so the text does not end in a line
        // break.
        if (row > 1) text += '\n';
        for (int column = 1; column <= 80; ++column) text += GlyphText(CharAt(page, column, row));
    }
    return text;
}

std::uint8_t AttrAt(const std::array<std::uint8_t, kVideoPageBytes>& page, int column, int row) {
    // A cell is two bytes, character then attribute, in rows of 80. Column 5, row 3 is cell 2 * 80
    // + 4 = 164, so its attribute is at byte 329.
    return page[static_cast<std::size_t>(((row - 1) * 80 + (column - 1)) * 2 + 1)];
}

std::uint8_t CharAt(const std::array<std::uint8_t, kVideoPageBytes>& page, int column, int row) {
    // For the same cell the character is at byte 328. The range is not checked: column 81 of row 1
    // would read column 1 of row 2.
    return page[static_cast<std::size_t>(((row - 1) * 80 + (column - 1)) * 2)];
}
