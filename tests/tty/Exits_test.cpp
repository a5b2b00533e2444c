// The ways a run ends or pauses on a real terminal: the information
// screen's second, the break during it, the colour screen's message, the
// signals that end a run at a prompt (and those it was started with
// ignored), and a stop and a resume. After each,
// the terminal is as the run found it, with the shell's line below all the
// program left.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "tests/support/TmuxTerminal.h"
#include "tests/tty/Flds100Run.h"
#include "tests/tty/Pictures.h"

namespace {

// Its colours: Y yellow, M light magenta, C light cyan, F light blue, V
// white, L light red, each on black; _ a blank on black (rows 1 to 24 are
// cleared white on black); . the shell's prompt in the terminal's own colours.
const char* const kInfoColours = R"(__________________________________YYYYYY_Y_YYY__________________________________
_________________MMM_MMMMMMMM_MMMMM_MMMMMMMMM_MMMMMMM_MMMMMMM_M_________________
________________________________________________________________________________
________________________________________________________________________________
________________________________________________________________________________
________________________________________________________________________________
________________________________________________________________________________
________________________________________________________________________________
________________________________________________________________________________
________________________________________________________________________________
________________________________________________________________________________
________________________________________________________________________________
________________________________________________________________________________
________________________________________________________________________________
__________CCCC_CCCCCCC_CCCC_CCCC_CCCC_CCCCC_CCC_CCC_CCCC_CCCCCC_CCCCC___________
______CCC_CCCC_CCCCC_CCC_C_CCC_CC_CCCCCCCC_CCCCCC_CC_CCCCCC_CCCCCC_CCC_CCC______
________________________________________________________________________________
___________________________FFFFFFF_FFFFF_FFFFFFFFFFF____________________________
______________________________FFFFFFF_FFFFF_FFFFF_______________________________
______________________________VVVVVVV_VVVV_VVVVV________________________________
______________________________LLLLLLL_LLLLL_LLLLL_______________________________
________________________________________________________________________________
________________________________________________________________________________
________________________________________________________________________________
.
)";

class TtyExits : public TmuxTest {};

// /I: the page is shown and the run ends by itself a second later.
TEST_F(TtyExits, InformationScreenEndsAlone) {
    TmuxTerminal terminal(80, 25);
    ASSERT_TRUE(terminal.Ready());
    terminal.Start({"/I", "", ""});
    ASSERT_TRUE(terminal.WaitForText("Current Label Color")) << Rows(terminal.Screen());
    ASSERT_TRUE(terminal.WaitForEnd()) << Rows(terminal.Screen());
    EXPECT_EQ(terminal.ExitStatus(), 0);
    EXPECT_EQ(terminal.Screen(), ScreenOf(kInformationScreen, "$")) << Rows(terminal.Screen());
    const Screen colours = StylePlane(terminal.Capture(), {{"93|40|", 'Y'},
                                                            {"95|40|", 'M'},
                                                            {"96|40|", 'C'},
                                                            {"94|40|", 'F'},
                                                            {"97|40|", 'V'},
                                                            {"91|40|", 'L'},
                                                            {"blank|40", '_'}});
    EXPECT_EQ(colours, Picture(kInfoColours)) << Rows(colours);
    EXPECT_TRUE(TerminalRestored(terminal));
}

// Ctrl-C during the information screen's second is the break: "^C" and a
// line end at the console cursor (row 1, which the page did not move) and
// exit code 255; the shell's line comes below the screen's lowest text, not
// at the cursor inside it.
TEST_F(TtyExits, BreakDuringTheInformationScreen) {
    TmuxTerminal terminal(80, 25);
    ASSERT_TRUE(terminal.Ready());
    terminal.Start({"/I", "", ""});
    ASSERT_TRUE(terminal.WaitForText("Current Label Color")) << Rows(terminal.Screen());
    terminal.Keys({"C-c"});
    ASSERT_TRUE(terminal.WaitForEnd()) << Rows(terminal.Screen());
    EXPECT_EQ(terminal.ExitStatus(), 255);
    Screen expected = ScreenOf(kInformationScreen, "");
    expected[0].replace(0, 2, "^C");
    expected.resize(22);
    expected[21] = "$";
    EXPECT_EQ(RowsOf(terminal.Screen(), 1, 22), expected) << Rows(terminal.Screen());
    EXPECT_TRUE(TerminalRestored(terminal));
}

// The colour screen's closing message on row 25 stays on the screen: the
// shell's line comes under it (the terminal scrolls one line, the screen's
// title going up).
TEST_F(TtyExits, ColourScreenMessageStaysAboveTheShellsLine) {
    TmuxTerminal terminal(80, 25);
    ASSERT_TRUE(terminal.Ready());
    terminal.Start({"/C", "", ""});
    ASSERT_TRUE(terminal.WaitForText("Esc Quit")) << Rows(terminal.Screen());
    terminal.Keys({"Escape"});
    ASSERT_TRUE(terminal.WaitForEnd()) << Rows(terminal.Screen());
    EXPECT_EQ(terminal.ExitStatus(), 0);
    EXPECT_EQ(RowsOf(terminal.Screen(), 22, 4), Picture(R"(          ╙──────────────────────────────────────────────────────────╜

 Colors not changed.
$
)")) << Rows(terminal.Screen());
    EXPECT_TRUE(TerminalRestored(terminal));
}

// A signal that ends the run at a prompt, each signal whose default is to
// end the process (but SIGINT, the break; SIGPIPE, a reader gone away; and
// SIGKILL, which no program can catch), from outside or as a fault: the
// terminal restored first (cooked, echo on, the cursor shown), then the
// status of that signal; the page stays, the shell's lines below it. The
// program's parent is a script, not an interactive shell that would put the
// terminal back itself.
TEST_F(TtyExits, EndingSignalsAtAPrompt) {
    struct Case {
        std::string label;
        int signal_number;  // sent to the program
        const char* key;    // else typed
    };
    const std::vector<Case> cases = {
        {"SIGTERM", SIGTERM, nullptr},     {"SIGHUP", SIGHUP, nullptr},
        {"Ctrl-\\ (SIGQUIT)", SIGQUIT, "C-\\\\"},
        {"SIGUSR1", SIGUSR1, nullptr},     {"SIGUSR2", SIGUSR2, nullptr},
        {"SIGALRM", SIGALRM, nullptr},     {"SIGVTALRM", SIGVTALRM, nullptr},
        {"SIGPROF", SIGPROF, nullptr},     {"SIGXCPU", SIGXCPU, nullptr},
        {"SIGXFSZ", SIGXFSZ, nullptr},     {"SIGTRAP", SIGTRAP, nullptr},
        {"SIGSYS", SIGSYS, nullptr},       {"SIGIO (SIGPOLL)", SIGIO, nullptr},
        {"SIGPWR", SIGPWR, nullptr},       {"SIGSTKFLT", SIGSTKFLT, nullptr},
        {"SIGRTMIN", SIGRTMIN, nullptr},   {"SIGRTMIN+1", SIGRTMIN + 1, nullptr},
        {"SIGRTMAX-1", SIGRTMAX - 1, nullptr}, {"SIGRTMAX", SIGRTMAX, nullptr},
        {"SIGSEGV", SIGSEGV, nullptr},     {"SIGBUS", SIGBUS, nullptr},
        {"SIGFPE", SIGFPE, nullptr},       {"SIGILL", SIGILL, nullptr},
        {"SIGABRT", SIGABRT, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        TmuxTerminal terminal(80, 25);
        ASSERT_TRUE(StartAtFirstPrompt(terminal));
        if (c.key == nullptr) {
            ASSERT_GT(terminal.ProgramPid(), 0);
            kill(terminal.ProgramPid(), c.signal_number);
        } else {
            terminal.Keys({c.key});
        }
        ASSERT_TRUE(terminal.WaitForEnd()) << Rows(terminal.Screen());
        EXPECT_EQ(terminal.ExitStatus(), 128 + c.signal_number);
        // The page as it was, up to its prompt row; the shell's lines
        // below it (the terminal scrolled to make room for them).
        const Screen screen = terminal.Screen();
        std::size_t prompt_row = 0;
        while (prompt_row < screen.size() && screen[prompt_row].find("Any Key") == std::string::npos) {
            ++prompt_row;
        }
        ASSERT_LT(prompt_row, screen.size()) << Rows(screen);
        ASSERT_GT(prompt_row, 20u) << Rows(screen);
        const Screen page = Clipped(Flds100PageOne(Flds100DosPath(terminal)), 25 - prompt_row, 80);
        EXPECT_EQ(RowsOf(screen, 1, prompt_row + 1), page) << Rows(screen);
        EXPECT_TRUE(TerminalRestored(terminal));
    }
}

// A signal the run was started with ignored (as nohup starts it with
// SIGHUP) stays ignored: the run goes on, and Esc at the prompt ends it.
TEST_F(TtyExits, IgnoredSignalsStayIgnored) {
    for (const char* name : {"HUP", "USR1"}) {
        SCOPED_TRACE(name);
        TmuxTerminal terminal(80, 25);
        ASSERT_TRUE(StartAtFirstPrompt(terminal, std::string("trap '' ") + name));
        ASSERT_TRUE(terminal.WaitForText("Any Key to Continue")) << Rows(terminal.Screen());
        ASSERT_GT(terminal.ProgramPid(), 0);
        kill(terminal.ProgramPid(), std::string(name) == "HUP" ? SIGHUP : SIGUSR1);
        terminal.Keys({"Escape"});
        ASSERT_TRUE(terminal.WaitForEnd()) << Rows(terminal.Screen());
        EXPECT_EQ(terminal.ExitStatus(), 0);
        EXPECT_TRUE(TerminalRestored(terminal));
    }
}

// Ctrl-Z at a prompt stops the program with the terminal restored for the
// shell; fg brings it back with the page drawn again and the prompt
// answering. The program is the shell's job itself, as a user starts it,
// or runs inside a script; then the script stops at once and the shell
// takes the terminal back while the program is still restoring it.
TEST_F(TtyExits, StopAndResumeAtAPrompt) {
    for (const bool in_script : {false, true}) {
        SCOPED_TRACE(in_script ? "inside a script" : "the shell's job");
        TmuxTerminal terminal(80, 25);
        ASSERT_TRUE(terminal.Ready());
        ASSERT_TRUE(terminal.CopyIn(SamplePath("flds100.dbf")));
        if (in_script) {
            terminal.Start({"flds100", "", ""});
        } else {
            terminal.StartAsJob({"flds100", "", ""});
        }
        ASSERT_TRUE(terminal.WaitForText("Any Key to Continue")) << Rows(terminal.Screen());
        terminal.Keys({"C-z"});
        ASSERT_TRUE(terminal.WaitForText("Stopped")) << Rows(terminal.Screen());
        // Around a script the shell may write its prompt before the program
        // has put the settings back (with no line-end processing yet), so
        // only the shell's own job is sure to have it at column 1.
        if (!in_script) {
            ASSERT_TRUE(terminal.WaitForPrompt()) << Rows(terminal.Screen());
        }
        // The shell has its terminal as it was before the run.
        // (The word waited for is not on the typed line itself, which shows
        // before the shell has run it.)
        terminal.TypeLine("stty -a > \"$HOME/stty.after\"; echo no''ted");
        ASSERT_TRUE(terminal.WaitForText("noted")) << Rows(terminal.Screen());
        EXPECT_TRUE(terminal.SettingsKept()) << terminal.SettingsDifference();
        const CursorState stopped = terminal.Cursor();
        EXPECT_TRUE(stopped.visible);
        EXPECT_TRUE(stopped.autowrap);

        // Opened afresh at the shell's line, the region fills the terminal.
        terminal.TypeLine("fg");
        const Screen page = Flds100PageOne(Flds100DosPath(terminal));
        bool redrawn = false;
        for (int tries = 0; tries < 500 && !redrawn; ++tries) {
            redrawn = terminal.Screen() == page;
            if (!redrawn) usleep(20000);
        }
        EXPECT_TRUE(redrawn) << Rows(terminal.Screen());
        terminal.Keys({"Space"});
        ASSERT_TRUE(terminal.WaitForText("║ FIELD033")) << Rows(terminal.Screen());
        ASSERT_TRUE(terminal.WaitForText("Any Key to Continue"));
        terminal.Keys({"Escape"});
        ASSERT_TRUE(terminal.WaitForPrompt()) << Rows(terminal.Screen());
        if (!in_script) terminal.NoteJobEnd();
        ASSERT_TRUE(terminal.WaitForEnd()) << Rows(terminal.Screen());
        EXPECT_EQ(terminal.ExitStatus(), 0);
        EXPECT_TRUE(TerminalRestored(terminal));
    }
}

// Ctrl-Z at a prompt where the system does not stop the program (its
// process group is orphaned: it is a terminal window's own command): the
// run goes on as after a stop and a resume, the terminal raw again and the
// page drawn again, so that the prompt still takes a key at once, and the
// cursor is hidden again until the end.
TEST_F(TtyExits, CtrlZWhereNothingCanStopTheRunLeavesThePromptAnswering) {
    TmuxTerminal terminal(80, 25);
    ASSERT_TRUE(terminal.Ready());
    ASSERT_TRUE(terminal.CopyIn(SamplePath("flds100.dbf")));
    terminal.HoldAfterRun();
    terminal.StartInPlaceOfShell({"flds100", "", ""});
    ASSERT_TRUE(terminal.WaitForText("Any Key to Continue")) << Rows(terminal.Screen());
    terminal.Keys({"C-z"});
    const Screen page = Flds100PageOne(Flds100DosPath(terminal));
    bool redrawn = false;
    for (int tries = 0; tries < 500 && !(redrawn && !terminal.Cursor().visible); ++tries) {
        redrawn = terminal.Screen() == page;
        usleep(20000);
    }
    EXPECT_TRUE(redrawn) << Rows(terminal.Screen());
    EXPECT_FALSE(terminal.Cursor().visible);
    terminal.Keys({"Space"});
    ASSERT_TRUE(terminal.WaitForText("║ FIELD033")) << Rows(terminal.Screen());
    terminal.Keys({"Escape"});
    int status = -1;
    for (int tries = 0; tries < 500 && status < 0; ++tries) {
        status = terminal.ExitStatus();
        if (status < 0) usleep(20000);
    }
    EXPECT_EQ(status, 0);
    EXPECT_TRUE(terminal.SettingsKept()) << terminal.SettingsDifference();
}

}  // namespace
