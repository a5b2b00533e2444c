// Terminals other than an 80 x 25 one that can place the cursor: 80 x 24,
// where every row that holds text stays on the screen or in the
// scrollback; one too small for the page, and TERM=dumb, which get the
// screens as lines with the keys still read from the terminal; and a resize
// between the two.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "tests/support/TmuxTerminal.h"
#include "tests/tty/Flds100Run.h"
#include "tests/tty/Pictures.h"

namespace {

class TtyTerminals : public TmuxTest {};

// Success when the lines hold the rows as one block, one after the other.
::testing::AssertionResult HoldsBlock(const std::vector<std::string>& lines, const Screen& block) {
    for (std::size_t start = 0; start + block.size() <= lines.size(); ++start) {
        bool same = true;
        for (std::size_t i = 0; i < block.size() && same; ++i) same = lines[start + i] == block[i];
        if (same) return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << "not found:\n" << Rows(block) << "in:\n" << Rows(lines);
}

Screen Joined(const Screen& first, const Screen& second) {
    Screen both = first;
    both.insert(both.end(), second.begin(), second.end());
    return both;
}

Screen PageAtPrompt(int page, const std::string& dos_path) {
    return ScreenOf(Flds100Page(page), kPromptRow, dos_path);
}

// Polls until the scrollback and the screen hold the rows as one block.
::testing::AssertionResult HistoryHolds(const TmuxTerminal& terminal, const Screen& block) {
    for (int tries = 0; tries < 500; ++tries) {
        if (HoldsBlock(terminal.History(), block)) return ::testing::AssertionSuccess();
        usleep(20000);
    }
    return HoldsBlock(terminal.History(), block);
}

// Polls until the screen is the picture (a resize is redrawn when the
// program's handler has run).
bool Shows(const TmuxTerminal& terminal, const Screen& expected) {
    for (int tries = 0; tries < 500; ++tries) {
        if (terminal.Screen() == expected) return true;
        usleep(20000);
    }
    return false;
}

// 80 x 24 at a prompt: rows 2 to 25 on the screen, the frame's top row just
// above them in the scrollback. After Esc the shell's line is the last
// line, under the frame's foot, and the frame's top is still above.
TEST_F(TtyTerminals, TwentyFourRowsKeepTheFrameTopAndThePrompt) {
    TmuxTerminal terminal(80, 24);
    ASSERT_TRUE(StartAtFirstPrompt(terminal));
    const std::string path = Flds100DosPath(terminal);
    EXPECT_EQ(terminal.Screen(), Clipped(PageAtPrompt(1, path), 2, 80)) << Rows(terminal.Screen());
    EXPECT_TRUE(HoldsBlock(terminal.History(), PageAtPrompt(1, path)));

    terminal.Keys({"Space"});
    ASSERT_TRUE(terminal.WaitForText("║ FIELD033")) << Rows(terminal.Screen());
    ASSERT_TRUE(terminal.WaitForText("Any Key to Continue"));
    EXPECT_EQ(terminal.Screen(), Clipped(PageAtPrompt(2, path), 2, 80)) << Rows(terminal.Screen());

    terminal.Keys({"Escape"});
    ASSERT_TRUE(terminal.WaitForEnd()) << Rows(terminal.Screen());
    EXPECT_EQ(terminal.ExitStatus(), 0);
    const Screen ended = ScreenOf(Flds100Page(2), "$", path);
    EXPECT_EQ(terminal.Screen(), Clipped(ended, 2, 80)) << Rows(terminal.Screen());
    EXPECT_TRUE(HoldsBlock(terminal.History(), ended));
    EXPECT_TRUE(TerminalRestored(terminal));
}

// The colour screen at 80 x 24 holds text on rows 1 and 25: its title goes
// up into the scrollback, its key help shows; after Esc its message on row
// 25 stays, with the shell's line under it.
TEST_F(TtyTerminals, TwentyFourRowsKeepTheColourScreensTitleAndMessage) {
    TmuxTerminal terminal(80, 24);
    ASSERT_TRUE(terminal.Ready());
    terminal.Start({"/C", "", ""});
    ASSERT_TRUE(terminal.WaitForText("Esc Quit")) << Rows(terminal.Screen());
    const std::vector<std::string> screen = terminal.Screen();
    EXPECT_EQ(screen.front(), "                              Color Configuration") << Rows(screen);
    EXPECT_EQ(screen.back().rfind("↑↓ Tab Item", 0), 0u) << Rows(screen);
    EXPECT_TRUE(HoldsBlock(terminal.History(), {"                                  STRUVU - 3.1",
                                                 "                              Color Configuration"}));

    terminal.Keys({"Escape"});
    ASSERT_TRUE(terminal.WaitForEnd()) << Rows(terminal.Screen());
    EXPECT_EQ(terminal.ExitStatus(), 0);
    const std::vector<std::string> ended = terminal.Screen();
    ASSERT_EQ(ended.size(), 24u);
    EXPECT_EQ(ended[22], " Colors not changed.") << Rows(ended);
    EXPECT_EQ(ended[23], "$") << Rows(ended);
    EXPECT_TRUE(HoldsBlock(terminal.History(), {"                                  STRUVU - 3.1"}));
    EXPECT_TRUE(TerminalRestored(terminal));
}

// Terminals that get the screens as lines, whose keys still turn the
// pages: 60 x 20, too narrow and too short for the page (the lines wrap),
// and TERM=dumb, which cannot place the cursor (and gets no terminal code
// at all: not one cell in a colour of the program's). Each page is written
// once, at its prompt; Esc ends the run there.
TEST_F(TtyTerminals, LinesWithKeysFromTheTerminal) {
    struct Case {
        const char* label;
        int columns;
        int rows;
        const char* environment;
    };
    const Case cases[] = {
        {"60 x 20", 60, 20, ""},
        {"TERM=dumb", 80, 25, "TERM=dumb"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        TmuxTerminal terminal(c.columns, c.rows);
        ASSERT_TRUE(terminal.Ready());
        ASSERT_TRUE(terminal.CopyIn(SamplePath("flds100.dbf")));
        terminal.Start({"flds100", c.environment, ""});
        ASSERT_TRUE(terminal.WaitForText("Any Key to Continue")) << Rows(terminal.Screen());
        const std::string path = Flds100DosPath(terminal);
        EXPECT_TRUE(HoldsBlock(terminal.History(), PageAtPrompt(1, path)));
        EXPECT_EQ(terminal.ExitStatus(), -1);  // the prompt waits

        terminal.Keys({"Space"});
        ASSERT_TRUE(HistoryHolds(terminal, PageAtPrompt(2, path))) << Rows(terminal.Screen());
        terminal.Keys({"Escape"});
        ASSERT_TRUE(terminal.WaitForEnd()) << Rows(terminal.Screen());
        EXPECT_EQ(terminal.ExitStatus(), 0);
        EXPECT_TRUE(HoldsBlock(terminal.History(),
                               Joined(Joined(PageAtPrompt(1, path), PageAtPrompt(2, path)), {"$"})));
        const std::vector<std::string> styles = StylePlane(terminal.Capture(), {});
        for (const std::string& row : styles) {
            EXPECT_EQ(row.find_first_not_of(". "), std::string::npos) << Rows(styles);
        }
        EXPECT_TRUE(TerminalRestored(terminal));
    }
}

// TERM=dumb: a signal at a prompt puts the terminal's settings back too,
// and the run ends with the signal's status.
TEST_F(TtyTerminals, DumbTerminalPutBackAfterASignal) {
    TmuxTerminal terminal(80, 25);
    ASSERT_TRUE(terminal.Ready());
    ASSERT_TRUE(terminal.CopyIn(SamplePath("flds100.dbf")));
    terminal.Start({"flds100", "TERM=dumb", ""});
    ASSERT_TRUE(terminal.WaitForText("Any Key to Continue")) << Rows(terminal.Screen());
    ASSERT_GT(terminal.ProgramPid(), 0);
    kill(terminal.ProgramPid(), SIGTERM);
    ASSERT_TRUE(terminal.WaitForEnd()) << Rows(terminal.Screen());
    EXPECT_EQ(terminal.ExitStatus(), 128 + SIGTERM);
    EXPECT_TRUE(TerminalRestored(terminal));
}

// TERM=dumb: the colour screen waits for its keys (Right changes the
// frame's foreground, and the screen shows it again), and Esc leaves it.
TEST_F(TtyTerminals, DumbTerminalColourScreenTakesKeys) {
    TmuxTerminal terminal(80, 25);
    ASSERT_TRUE(terminal.Ready());
    terminal.Start({"/C", "TERM=dumb", ""});
    ASSERT_TRUE(terminal.WaitForText("Esc Quit")) << Rows(terminal.Screen());
    terminal.Keys({"Right"});
    ASSERT_TRUE(terminal.WaitForText("Sample  10 on 0")) << Rows(terminal.Screen());
    EXPECT_EQ(terminal.ExitStatus(), -1);  // still waiting for a key
    terminal.Keys({"Escape"});
    ASSERT_TRUE(terminal.WaitForEnd()) << Rows(terminal.Screen());
    EXPECT_EQ(terminal.ExitStatus(), 0);
    const std::vector<std::string> screen = terminal.Screen();
    ASSERT_GE(screen.size(), 2u);
    EXPECT_TRUE(HoldsBlock(screen, {" Colors not changed.", "$"}));
    EXPECT_TRUE(TerminalRestored(terminal));
}

// A resize at a prompt to 60 x 20 writes the page as lines, the prompt
// last; back at 80 x 25 the page is drawn again; the prompt still answers.
TEST_F(TtyTerminals, ResizeBetweenTheRegionAndLines) {
    TmuxTerminal terminal(80, 25);
    ASSERT_TRUE(StartAtFirstPrompt(terminal));
    const Screen page = Flds100PageOne(Flds100DosPath(terminal));
    terminal.Resize(60, 20);
    bool as_lines = false;
    for (int tries = 0; tries < 500 && !as_lines; ++tries) {
        const std::vector<std::string> screen = terminal.Screen();
        as_lines = screen.size() == 20 && screen[18] == kPromptRow && screen[19].empty();
        if (!as_lines) usleep(20000);
    }
    EXPECT_TRUE(as_lines) << Rows(terminal.Screen());
    terminal.Resize(80, 25);
    EXPECT_TRUE(Shows(terminal, page)) << Rows(terminal.Screen());
    terminal.Keys({"Space"});
    ASSERT_TRUE(terminal.WaitForText("║ FIELD033")) << Rows(terminal.Screen());
    ASSERT_TRUE(terminal.WaitForText("Any Key to Continue"));
    terminal.Keys({"Escape"});
    ASSERT_TRUE(terminal.WaitForEnd()) << Rows(terminal.Screen());
    EXPECT_EQ(terminal.ExitStatus(), 0);
    EXPECT_TRUE(TerminalRestored(terminal));
}

}  // namespace
