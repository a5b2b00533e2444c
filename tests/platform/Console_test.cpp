// The console on the test machine: text at the cursor, wrapping and
// scrolling, the console attribute, the mode switch at start-up, key reads,
// delays, the break and the ways a run ends.
#include "platform/dos/Console.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <regex>
#include <string>
#include <vector>

#include "platform/dos/Dos.h"
#include "platform/pc/Display.h"
#include "platform/pc/Machine.h"
#include "platform/pc/Monitor.h"
#include "platform/test/TestMachine.h"

namespace {

std::string Blanks(int count) { return std::string(static_cast<std::size_t>(count), ' '); }

// A page whose row r shows a capital at column 1 and a small letter at
// column 80 ('A' and 'a' on row 1), so that every move of a row shows.
std::array<std::uint8_t, kVideoPageBytes> MarkedPage(std::uint8_t attr) {
    std::array<std::uint8_t, kVideoPageBytes> page{};
    // A cell is two bytes, the character and then its attribute, so a row takes 160 bytes and
    // column 80 starts at byte 158 of its row. Row 25 has its 'Y' at 24 * 160 = 3840 and its 'y'
    // at 3998.
    for (std::size_t i = 0; i < kVideoPageBytes; i += 2) {
        page[i] = ' ';
        page[i + 1] = attr;
    }
    for (int row = 1; row <= 25; ++row) {
        page[static_cast<std::size_t>((row - 1) * 160)] = static_cast<std::uint8_t>('A' + row - 1);
        page[static_cast<std::size_t>((row - 1) * 160 + 158)] = static_cast<std::uint8_t>('a' + row - 1);
    }
    return page;
}

// The text of a row of MarkedPage, 1 + 78 + 1 characters. The two have to change together, since
// the tests build the expected page from this one.
std::string MarkedRow(int row) {
    return std::string(1, static_cast<char>('A' + row - 1)) + Blanks(78) +
           std::string(1, static_cast<char>('a' + row - 1));
}

std::vector<std::string> Rows(const std::array<std::uint8_t, kVideoPageBytes>& page) {
    std::vector<std::string> rows;
    for (int row = 1; row <= 25; ++row) rows.push_back(ScreenRow(page, row));
    return rows;
}

// What each test program does; set before the run, read by the program.
enum class Action { Write, LineEnd, WriteLine, Clear };
Action action;
const char* action_text = "";

// The start-up comes first because it takes the console attribute from the cell under the cursor;
// the action then writes or clears in that attribute.
void RunAction() {
    ConsoleStartUp();
    switch (action) {
        case Action::Write: ConsoleWrite(action_text); break;
        case Action::LineEnd: ConsoleLineEnd(); break;
        case Action::WriteLine: ConsoleWriteLine(action_text); break;
        case Action::Clear: ClearToLineEnd(); break;
    }
    ExitProgram(0);
}

TEST(Console, TextAtTheCursorWrapsAndScrolls) {
    struct Case {
        const char* name;
        std::uint8_t column, row;  // the cursor before
        Action action;
        const char* text;
        // The row numbers here are those after the scroll, if there is one. Rows end at their last
        // character that is not a blank, so a cleared row is "" and row 12 cleared from column 40
        // is just "L".
        std::vector<std::pair<int, std::string>> changed;  // rows that differ from the marked page
        bool scrolled;             // rows 2-25 moved up one before the changes
        std::uint8_t end_column, end_row;
    };
    // For the wrap at column 80, "12345" from column 78 puts 123 on columns 78 to 80 of row 3 and
    // 45 on row 4, which leaves the cursor at 3,4. On row 25, the 'a' of "ab" takes the place of
    // 'y' at column 80, the page moves up, and the row is now row 24 with 'b' below it. The cursor
    // wraps as soon as column 80 is written: the single 'Z' of the last case already scrolls the
    // page.
    const Case cases[] = {
        {"text at the cursor", 3, 1, Action::Write, "hi", {{1, "A hi" + Blanks(75) + "a"}}, false, 5, 1},
        {"wrap at column 80", 78, 3, Action::Write, "12345",
         {{3, "C" + Blanks(76) + "123"}, {4, "45" + Blanks(77) + "d"}}, false, 3, 4},
        {"line end", 10, 5, Action::LineEnd, "", {}, false, 1, 6},
        {"text and a line end", 3, 7, Action::WriteLine, "x", {{7, "G x" + Blanks(76) + "g"}}, false, 1, 8},
        {"line end on row 25 scrolls", 5, 25, Action::LineEnd, "", {{25, ""}}, true, 1, 25},
        {"wrap on row 25 scrolls", 80, 25, Action::Write, "ab",
         {{24, "Y" + Blanks(78) + "a"}, {25, "b"}}, true, 2, 25},
        {"control bytes are glyphs", 1, 10, Action::Write, "\r\n\a\x1b",
         {{10, "♪◙•←" + Blanks(75) + "j"}}, false, 5, 10},
        {"clear to the line end", 40, 12, Action::Clear, "", {{12, "L"}}, false, 40, 12},
        {"clear from column 1", 1, 13, Action::Clear, "", {{13, ""}}, false, 1, 13},
        // Placed at row and column 0, the BIOS keeps 255 for each, far off
        // the page: the text goes to the page's last cell, not before it.
        {"a cursor placed off the page writes at its edge", 0, 0, Action::Write, "Z",
         {{24, "Y" + Blanks(78) + "Z"}, {25, ""}}, true, 1, 25},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestMachineSetup setup;
        setup.set_screen = true;
        setup.screen = MarkedPage(0x1E);
        // The position is set up directly and not through GotoXY, which would ignore row or column
        // 0.
        setup.cursor_column = c.column;
        setup.cursor_row = c.row;
        action = c.action;
        action_text = c.text;
        const TestMachineResult result = RunOnTestMachine(setup, RunAction);

        std::vector<std::string> expected;
        for (int row = 1; row <= 25; ++row) expected.push_back(MarkedRow(row));
        // The scroll is applied before the changed rows, because those are numbered by where they
        // end up. Dropping the first row and adding a blank one keeps the count at 25.
        if (c.scrolled) {
            expected.erase(expected.begin());
            expected.push_back("");
        }
        for (const auto& [row, text] : c.changed) expected[static_cast<std::size_t>(row - 1)] = text;
        EXPECT_EQ(Rows(result.screen), expected);
        EXPECT_EQ(result.cursor_column, c.end_column);
        EXPECT_EQ(result.cursor_row, c.end_row);
        // Every cell the console touched, and a row that scrolled in, is in
        // the console attribute, which is that of the page here.
        for (int row = 1; row <= 25; ++row) {
            for (int column = 1; column <= 80; ++column) {
                if (AttrAt(result.screen, column, row) != 0x1E) {
                    ADD_FAILURE() << "attribute at " << column << "," << row;
                    // Ends the outer loop as well, so that a wrong attribute is reported once and
                    // not for up to 2000 cells.
                    row = 26;
                    break;
                }
            }
        }
    }
}

std::uint8_t attr_seen;

// The attribute is noted before the write, and the 'z' then shows that the text is really written
// in it.
void NoteConsoleAttr() {
    ConsoleStartUp();
    attr_seen = ConsoleAttr();
    ConsoleWrite("z");
    ExitProgram(0);
}

TEST(Console, AttributeFromTheCellUnderTheCursorWithoutBlink) {
    struct Case {
        std::uint8_t cell_attr;
        std::uint8_t console_attr;
    };
    // Only the top bit, blink, is dropped: 9Eh becomes 1Eh and F0h becomes 70h, while 4Fh has no
    // such bit and stays.
    const Case cases[] = {{0x07, 0x07}, {0x9E, 0x1E}, {0xF0, 0x70}, {0x8F, 0x0F}, {0x4F, 0x4F}};
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.cell_attr));
        TestMachineSetup setup;
        setup.set_screen = true;
        setup.screen = MarkedPage(0x07);
        // Only this cell differs from the 07h page, so a start-up that looked at another cell
        // would be caught. Its attribute is at byte (8 * 80 + 19) * 2 + 1 = 1319.
        setup.screen[((9 - 1) * 80 + (20 - 1)) * 2 + 1] = c.cell_attr;  // the cell at 20,9
        setup.cursor_column = 20;
        setup.cursor_row = 9;
        const TestMachineResult result = RunOnTestMachine(setup, NoteConsoleAttr);
        EXPECT_EQ(attr_seen, c.console_attr);
        EXPECT_EQ(CharAt(result.screen, 20, 9), 'z');
        EXPECT_EQ(AttrAt(result.screen, 20, 9), c.console_attr);
    }
}

void StartUpOnly() {
    ConsoleStartUp();
    ExitProgram(0);
}

TEST(Console, GraphicsModeIsSwitchedToColourText) {
    struct Case {
        std::uint8_t mode_before;
        std::uint8_t mode_after;
    };
    // The text modes 0 to 3 and 7 stay as they are; each of the others tried here becomes mode 3.
    const Case cases[] = {{0, 0}, {1, 1}, {2, 2}, {3, 3}, {7, 7}, {4, 3}, {6, 3}, {0x0D, 3}, {0x12, 3}, {0x13, 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.mode_before));
        TestMachineSetup setup;
        setup.video_mode = c.mode_before;
        setup.set_screen = true;
        setup.screen = MarkedPage(0x1E);
        setup.cursor_column = 5;
        setup.cursor_row = 5;
        const TestMachineResult result = RunOnTestMachine(setup, StartUpOnly);
        EXPECT_EQ(result.video_mode, c.mode_after);
        // A mode that stays must leave the page and the cursor alone, so the same test also shows
        // that start-up does not clear a text screen.
        const bool switched = c.mode_before != c.mode_after;
        // The switch clears the page and homes the cursor; that is the
        // console's doing, not a drawing of the program's.
        EXPECT_EQ(ScreenRow(result.screen, 1), switched ? "" : MarkedRow(1));
        EXPECT_EQ(result.cursor_row, switched ? 1 : 5);
        EXPECT_FALSE(result.page_drawn);
    }
}

std::vector<int> keys_seen;

// Always four reads, whatever the script holds, so a case can show both a script that is too long
// and one that runs out.
void ReadFourKeys() {
    for (int i = 0; i < 4; ++i) keys_seen.push_back(ReadKey());
    ExitProgram(0);
}

TEST(Console, KeyRead) {
    struct Case {
        const char* name;
        std::vector<int> script;
        std::vector<int> codes;  // what four key reads give
        std::size_t keys_read;
    };
    // The extended key case reads four codes but takes five from the script: the fourth read gives
    // the 0 of the second pair, and its scan code 81 has already been taken along with it. An Esc
    // given because the script is empty is not counted as a key read.
    const Case cases[] = {
        {"plain keys", {'a', 13, 3, 27}, {'a', 13, 3, 27}, 4},
        {"an extended key: 0, then its scan code", {0, 72, 'x', 0, 81}, {0, 72, 'x', 0}, 5},
        {"no more keys: Esc", {'q'}, {'q', 27, 27, 27}, 1},
        {"empty script", {}, {27, 27, 27, 27}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestMachineSetup setup;
        setup.keys = c.script;
        // The list outlives a run, so it is emptied before each one; otherwise the codes of the
        // case before would still be in it.
        keys_seen.clear();
        const TestMachineResult result = RunOnTestMachine(setup, ReadFourKeys);
        EXPECT_EQ(keys_seen, c.codes);
        EXPECT_EQ(result.keys_read, c.keys_read);
        EXPECT_EQ(result.exit_code, 0);
    }
}

void WriteThenReadKeys() {
    ConsoleStartUp();
    GotoXY(10, 4);
    ConsoleWrite("before");
    keys_seen.push_back(ReadKey());
    // With the scripted break as the second key, this read does not return: no code is noted and
    // "after" is not written.
    keys_seen.push_back(ReadKey());
    ConsoleWrite("after");
    ExitProgram(0);
}

void BreakBeforeOutput() {
    ConsoleStartUp();
    GotoXY(10, 4);
    // The break is only noted here. The console write that follows acts on it, putting ^C at the
    // cursor in place of the text.
    NoteBreak();
    ConsoleWrite("never");
    ExitProgram(0);
}

void BreakBeforeDelay() {
    NoteBreak();
    // The noted break ends the run before any of the 500 ms is asked for, so the test expects a
    // delay of 0.
    Delay(500);
    ExitProgram(0);
}

TEST(Console, BreakWritesCaretCAndEndsWith255) {
    struct Case {
        const char* name;
        void (*program)();
        std::vector<int> script;
        std::vector<int> codes;
        std::string row4;
        std::uint32_t delay_ms;
    };
    const Case cases[] = {
        {"scripted break at a key read", WriteThenReadKeys, {'k', kScriptedBreak, 'z'}, {'k'},
         Blanks(9) + "before^C", 0},
        {"break before console output", BreakBeforeOutput, {}, {}, Blanks(9) + "^C", 0},
        {"break before a delay", BreakBeforeDelay, {}, {}, "", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestMachineSetup setup;
        setup.keys = c.script;
        keys_seen.clear();
        const TestMachineResult result = RunOnTestMachine(setup, c.program);
        EXPECT_EQ(result.exit_code, 255);
        EXPECT_EQ(keys_seen, c.codes);
        EXPECT_EQ(ScreenRow(result.screen, 4), c.row4);
        // Only the end of the console text is compared, because the first case has written
        // "before" ahead of the ^C.
        EXPECT_EQ(result.console_text.substr(result.console_text.size() - 4), "^C\r\n");
        EXPECT_EQ(result.delay_ms, c.delay_ms);
    }
}

void TwoDelays() {
    Delay(1000);
    Delay(250);
    ExitProgram(0);
}

TEST(Console, DelayAsksTheKeyboardToSleep) {
    const TestMachineResult result = RunOnTestMachine(TestMachineSetup{}, TwoDelays);
    // The times of both calls are added up: 1000 + 250.
    EXPECT_EQ(result.delay_ms, 1250u);
    EXPECT_EQ(result.exit_code, 0);
}

void CursorPlacement() {
    GotoXY(80, 25);
    keys_seen.push_back(WhereX());
    keys_seen.push_back(WhereY());
    GotoXY(81, 3);  // off the screen: ignored
    // Column 5 would be valid, but row 0 makes the whole call void: the column does not move
    // either. The cursor is therefore still at 80,25 when it is read again.
    GotoXY(5, 0);
    keys_seen.push_back(WhereX());
    keys_seen.push_back(WhereY());
    // A last placement on the screen, so that the result shows where the run itself left the
    // cursor.
    GotoXY(1, 24);
    ExitProgram(0);
}

TEST(Console, CursorPlacementIsOneBasedAndStaysOnTheScreen) {
    keys_seen.clear();
    const TestMachineResult result = RunOnTestMachine(TestMachineSetup{}, CursorPlacement);
    EXPECT_EQ(keys_seen, (std::vector<int>{80, 25, 80, 25}));
    EXPECT_EQ(result.cursor_column, 1);
    EXPECT_EQ(result.cursor_row, 24);
}

// ---- The ways a run ends ----------------------------------------------------

bool ran_past_exit;

// The flag is set only if ExitProgram comes back to its caller, which it must not do.
void ExitWithSeven() {
    ExitProgram(7);
    ran_past_exit = true;
}

// A program need not call ExitProgram: returning from it ends the run with code 0.
void JustReturn() {}

void RangeCheckFails() {
    ConsoleStartUp();
    // The error number is also the exit code, and the message on the console gives it with an
    // address that the test matches only by its form.
    RunTimeError(201);
    ran_past_exit = true;
}

TEST(Exit, EveryEndReachesTheTest) {
    struct Case {
        const char* name;
        void (*program)();
        int exit_code;
        const char* console_pattern;
    };
    const Case cases[] = {
        {"exit with a code", ExitWithSeven, 7, ""},
        {"a program that returns", JustReturn, 0, ""},
        {"run-time error", RangeCheckFails, 201, "Runtime error 201 at [0-9A-F]{4}:[0-9A-F]{4}\\.\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ran_past_exit = false;
        const TestMachineResult result = RunOnTestMachine(TestMachineSetup{}, c.program);
        EXPECT_EQ(result.exit_code, c.exit_code);
        EXPECT_FALSE(ran_past_exit);
        // The pattern has to match the whole console text, so an empty pattern means that the run
        // wrote nothing.
        EXPECT_TRUE(std::regex_match(result.console_text, std::regex(c.console_pattern)))
            << result.console_text;
    }
}

// An end from deep in the program, with frames on the way that hold objects
// to destroy (as a test's callbacks do): each is destroyed, and the test
// gets the exit code.
int destroyed;

struct CountsItsEnd {
    std::string held = "a text on the heap, to be freed";
    // The count goes up only when the destructor runs, so an end that jumped over the frames would
    // leave it too low.
    ~CountsItsEnd() { ++destroyed; }
};

void EndsDeepDown() {
    CountsItsEnd inner;
    ExitProgram(9);
}

void HoldsObjectsThenEnds() {
    CountsItsEnd outer;
    EndsDeepDown();
    ran_past_exit = true;
}

TEST(Exit, FramesBetweenTheRunAndItsEndAreLeftAsCppLeavesThem) {
    destroyed = 0;
    ran_past_exit = false;
    const TestMachineResult result = RunOnTestMachine(TestMachineSetup{}, HoldsObjectsThenEnds);
    EXPECT_EQ(result.exit_code, 9);
    // One for inner in EndsDeepDown, which calls ExitProgram, and one for outer in its caller.
    EXPECT_EQ(destroyed, 2);
    EXPECT_FALSE(ran_past_exit);
}

TEST(ExitDeathTest, AnEndWithNoRunStopsTheProcess) {
    // A death test runs the statement in a child process and takes exit code 0 as no death, so an
    // ExitProgram that just left the process with its code would fail here. The empty pattern
    // accepts any error text.
    EXPECT_DEATH(ExitProgram(0), "");
}

// A host's key read that ended the run itself would leave its own frames
// (which may hold objects) behind a jump: the run stops instead.
KeyResult EndsTheRunFromTheHost(KeyPress&) { ExitProgram(0); }
// This and the next three only fill the other places of the host's keyboard and monitor; the test
// is about the key read.
bool NoKeyWaits() { return false; }
void NoWait(std::uint16_t) {}
void NoText(const std::uint8_t*, std::size_t) {}
void NoUpdate(const MachineState&, bool) {}
void ReadsAKey() { ReadKey(); }

TEST(ExitDeathTest, AnEndFromInsideAHostCallStopsTheProcess) {
    // If the run did end in the usual way, its end handler would leave the child process with code
    // 0, which does not count as a death, and the test would fail.
    EXPECT_DEATH(
        {
            ConnectHost(Monitor{NoText, NoUpdate, NoUpdate}, Keyboard{EndsTheRunFromTheHost, NoKeyWaits, NoWait});
            RunUntilExit(ReadsAKey, [](std::uint8_t) { std::exit(0); });
        },
        "");
}

// ---- What the monitor is shown ------------------------------------------------

void OptionErrorThenScreen() {
    ConsoleStartUp();
    ConsoleWriteLine("Incorrect Option: X");
    // Byte 0 is the character of the top left cell. Written past the console, it makes the page
    // count as drawn; from here on, console text still goes to the page and to the console's
    // record but no longer to the monitor as text.
    VideoBuffer(DisplayedSegment())[0] = '#';  // the program draws directly
    ConsoleWriteLine("on the page only");
    ReadKey();
    ReadKey();
    ExitProgram(0);
}

void ConsoleOnly() {
    ConsoleStartUp();
    ConsoleWriteLine("Syntax");
    // A key read alone does not make the page count as drawn: no screen update is expected for
    // this program, and "done" still reaches the monitor as text.
    ReadKey();
    ConsoleWrite("done");
    ExitProgram(0);
}

TEST(Display, ConsoleTextReachesTheMonitorUntilThePageIsDrawn) {
    struct Case {
        const char* name;
        void (*program)();
        const char* monitor_text;
        const char* console_text;
        bool page_drawn;
        std::uint32_t screen_updates;
    };
    const Case cases[] = {
        {"message, then a drawn screen", OptionErrorThenScreen, "Incorrect Option: X\r\n",
         "Incorrect Option: X\r\non the page only\r\n", true, 2},
        {"console text alone", ConsoleOnly, "Syntax\r\ndone", "Syntax\r\ndone", false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const TestMachineResult result = RunOnTestMachine(TestMachineSetup{}, c.program);
        EXPECT_EQ(result.monitor_text, c.monitor_text);
        EXPECT_EQ(result.console_text, c.console_text);
        EXPECT_EQ(result.page_drawn, c.page_drawn);
        EXPECT_EQ(result.screen_updates, c.screen_updates);
    }
}

}  // namespace
