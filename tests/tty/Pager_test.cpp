// The field pager on a real terminal: keys as the terminal sends them turn
// the pages of the 100-field sample, the quit keys end it with the page
// kept and the shell's prompt under the frame, a key typed before the
// program starts answers the first prompt, output to a file is the whole
// listing, and so is a listing whose standard input can never deliver.
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "tests/support/Shell.h"
#include "tests/support/TmuxTerminal.h"
#include "tests/tty/Flds100Run.h"
#include "tests/tty/Pictures.h"

namespace {

class TtyPager : public TmuxTest {};

// Space, Enter, a letter, an arrow key and PgDn each turn one page (an
// arrow key's two codes are one press); after the last page the run ends
// with it kept and the prompt under the frame.
TEST_F(TtyPager, KeysTurnThePages) {
    struct Step {
        const char* key;          // tmux's name for it
        const char* first_field;  // row 8 after it
    };
    const std::vector<Step> steps = {
        {"Space", "FIELD033"}, {"Enter", "FIELD065"}, {"NPage", "FIELD097"},
    };
    TmuxTerminal terminal(80, 25);
    ASSERT_TRUE(StartAtFirstPrompt(terminal));
    EXPECT_EQ(terminal.Screen(), Flds100PageOne(Flds100DosPath(terminal))) << Rows(terminal.Screen());
    for (const Step& step : steps) {
        SCOPED_TRACE(step.key);
        terminal.Keys({step.key});
        ASSERT_TRUE(terminal.WaitForText("║ " + std::string(step.first_field)))
            << Rows(terminal.Screen());
    }
    ASSERT_TRUE(terminal.WaitForEnd()) << Rows(terminal.Screen());
    EXPECT_EQ(terminal.ExitStatus(), 0);
    EXPECT_EQ(terminal.Screen(), Flds100LastPage(Flds100DosPath(terminal))) << Rows(terminal.Screen());
    EXPECT_TRUE(TerminalRestored(terminal));
}

// The other keys, each at the first prompt of a run of its own: one page on.
TEST_F(TtyPager, ArrowAndLetterTurnOnePage) {
    for (const char* key : {"Down", "Right", "x"}) {
        SCOPED_TRACE(key);
        TmuxTerminal terminal(80, 25);
        ASSERT_TRUE(StartAtFirstPrompt(terminal));
        terminal.Keys({key});
        ASSERT_TRUE(terminal.WaitForText("║ FIELD033")) << Rows(terminal.Screen());
        // The page waits at its prompt: the key was one press, not two.
        ASSERT_TRUE(terminal.WaitForText("Any Key to Continue"));
        EXPECT_EQ(terminal.ExitStatus(), -1);
        terminal.Keys({"Escape"});
        ASSERT_TRUE(terminal.WaitForEnd()) << Rows(terminal.Screen());
        EXPECT_EQ(RowsOf(terminal.Screen(), 8, 1), Picture(
            "║ FIELD033                 D     8  0  ║║ FIELD049                 L     1  0  ║\n"));
        EXPECT_TRUE(TerminalRestored(terminal));
    }
}

// Esc and Ctrl-C at the prompt: exit code 0, page 1 kept with its prompt
// cleared and the shell's prompt on row 25 under the intact frame.
TEST_F(TtyPager, QuitKeysKeepThePage) {
    for (const char* key : {"Escape", "C-c"}) {
        SCOPED_TRACE(key);
        TmuxTerminal terminal(80, 25);
        ASSERT_TRUE(StartAtFirstPrompt(terminal));
        terminal.Keys({key});
        ASSERT_TRUE(terminal.WaitForEnd()) << Rows(terminal.Screen());
        EXPECT_EQ(terminal.ExitStatus(), 0);
        Screen expected = Flds100PageOne(Flds100DosPath(terminal));
        expected[24] = "$";
        EXPECT_EQ(terminal.Screen(), expected) << Rows(terminal.Screen());
        EXPECT_TRUE(TerminalRestored(terminal));
    }
}

// A key typed while the shell still runs the command before the program
// waits in the terminal's input and answers the first prompt: page 2 is
// shown without another key. The shell holds at a gate (a FIFO) until the
// key is in: its echo is on the screen before the program may start.
TEST_F(TtyPager, KeyTypedAheadAnswersTheFirstPrompt) {
    TmuxTerminal terminal(80, 25);
    ASSERT_TRUE(terminal.Ready());
    const std::string gate = terminal.Folder() + "/gate";
    ASSERT_EQ(mkfifo(gate.c_str(), 0600), 0);
    ASSERT_TRUE(StartAtFirstPrompt(terminal, "echo at the gate; read line < \"$HOME/gate\""));
    ASSERT_TRUE(terminal.WaitForText("at the gate")) << Rows(terminal.Screen());
    terminal.Keys({"x"});
    ASSERT_TRUE(terminal.WaitForText("x")) << Rows(terminal.Screen());  // echoed: in the input
    ASSERT_EQ(terminal.ProgramPid(), 0) << "the program had started before the key was typed";
    const int fd = open(gate.c_str(), O_WRONLY);  // the shell has it open for reading
    ASSERT_GE(fd, 0);
    ASSERT_EQ(write(fd, "\n", 1), 1);
    close(fd);
    ASSERT_TRUE(terminal.WaitForText("║ FIELD033")) << Rows(terminal.Screen());
    ASSERT_TRUE(terminal.WaitForText("Any Key to Continue"));
    terminal.Keys({"Escape"});
    ASSERT_TRUE(terminal.WaitForEnd()) << Rows(terminal.Screen());
    EXPECT_EQ(terminal.ExitStatus(), 0);
    EXPECT_TRUE(TerminalRestored(terminal));
}

// Output to a file while the keyboard is the terminal: nobody sees the
// prompts, so the listing does not wait for keys; the file holds every page
// once, 25 lines each, each page but the last with its prompt.
TEST_F(TtyPager, OutputToAFileListsEveryPage) {
    TmuxTerminal terminal(80, 25);
    ASSERT_TRUE(terminal.Ready());
    ASSERT_TRUE(terminal.CopyIn(SamplePath("flds100.dbf")));
    terminal.Start({"flds100 > listing.txt", "", ""});
    ASSERT_TRUE(terminal.WaitForEnd()) << Rows(terminal.Screen());
    EXPECT_EQ(terminal.ExitStatus(), 0);
    std::ifstream in(terminal.Folder() + "/listing.txt");
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    ASSERT_EQ(lines.size(), 4 * kScreenRows);
    for (std::size_t page = 1; page <= 4; ++page) {
        SCOPED_TRACE("page " + std::to_string(page));
        const Screen expected = ScreenOf(Flds100Page(static_cast<int>(page)), page < 4 ? kPromptRow : "",
                                         Flds100DosPath(terminal));
        const Screen written(lines.begin() + static_cast<long>((page - 1) * kScreenRows),
                             lines.begin() + static_cast<long>(page * kScreenRows));
        EXPECT_TRUE(SameScreen(written, expected));
    }
    EXPECT_TRUE(TerminalRestored(terminal));
}

// Standard input a socket that can never deliver (one that listens, one
// bound to nothing), in a session with no controlling terminal: no key can
// come, so the pages go by to the last one, the terminal as it was.
TEST_F(TtyPager, InputThatCanNeverDeliverListsEveryPage) {
    for (const char* kind : {"listening", "datagram"}) {
        SCOPED_TRACE(kind);
        TmuxTerminal terminal(80, 25);
        ASSERT_TRUE(terminal.Ready());
        ASSERT_TRUE(terminal.CopyIn(SamplePath("flds100.dbf")));
        terminal.UseProgram(STRUVU_SOCKET_INPUT);
        terminal.Start({std::string(kind) + " " + ShellWord(BuiltProgram()) + " flds100", "", ""});
        const bool ended = terminal.WaitForEnd();
        // In a session of its own, a run that waits would outlive the terminal.
        if (!ended && terminal.ProgramPid() > 0) kill(terminal.ProgramPid(), SIGKILL);
        ASSERT_TRUE(ended) << Rows(terminal.Screen());
        EXPECT_EQ(terminal.ExitStatus(), 0);
        EXPECT_EQ(terminal.Screen(), Flds100LastPage(Flds100DosPath(terminal))) << Rows(terminal.Screen());
        EXPECT_TRUE(TerminalRestored(terminal));
    }
}

}  // namespace
