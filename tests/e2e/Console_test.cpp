// The runs that end without a listing: the information screen and the
// option error before it, the usage text, and the one-line report of a
// table that cannot be opened. Console text comes out as lines; the
// information screen, drawn on the screen directly, as one 25-line screen.
#include <gtest/gtest.h>

#include "tests/support/ChildRun.h"
#include "tests/e2e/Folders.h"
#include "tests/e2e/Screens.h"

namespace {

ChildOutcome RunWith(const std::string& working_directory, std::vector<std::string> arguments) {
    ChildRun run;
    run.working_directory = working_directory;
    run.arguments = std::move(arguments);
    run.input = InputKind::DevNull;
    return RunProgram(run);
}

// The information screen is printed once, when the program ends a second
// after drawing it (the wait for that second is no key read); an option
// letter it does not know is reported first, as typed, on a line of its
// own, and on standard error too. Every spelling of the options, and
// which of them wins, is the in-process CommandLineOptions test's: each run
// here takes the second the screen stands, so one run shows the whole of it.
TEST(InfoScreen, AWrongOptionLetterIsReportedBeforeIt) {
    const ChildOutcome outcome = RunWith(SamplesFolder(), {"/x"});
    const std::vector<std::string> lines = OutputLines(outcome.out);
    ASSERT_GE(lines.size(), 1u) << outcome.out;
    EXPECT_EQ(lines[0], "Incorrect Option: x");  // the letter as typed
    const std::vector<Screen> screens = OutputScreens(outcome.out, 1);
    ASSERT_EQ(screens.size(), 1u) << outcome.out;
    EXPECT_TRUE(SameScreen(screens[0], ScreenOf(kInformationScreen, "")));
    EXPECT_EQ(outcome.err, "Incorrect Option: x\n");
    EXPECT_EQ(outcome.exit_code, 2);
}

// No file name, or a name that is empty once split: the six usage lines
// and nothing else, on standard error as well, exit code 2.
TEST(UsageText, SixLinesWhenNoFileNameIsGiven) {
    const std::string usage =
        "Syntax : STRUVU filename[.DBF]\n"
        "(The \".DBF\" extension is assumed).\n"
        "\n"
        "Options :\n"
        "STRUVU /I - Information Screen.\n"
        "STRUVU /C - Color Configuration Screen.\n";
    struct Case {
        const char* label;
        std::vector<std::string> arguments;
    };
    const Case cases[] = {
        {"no arguments", {}},
        {"a lone slash", {"/"}},
        {"a lone dash", {"-"}},
        {"an extension alone", {".DBF"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const ChildOutcome outcome = RunWith(SamplesFolder(), c.arguments);
        EXPECT_EQ(outcome.out, usage);
        EXPECT_EQ(outcome.err, usage);
        EXPECT_EQ(outcome.exit_code, 2);
    }
}

// A table that cannot be opened: one report line naming the completed
// path, on standard error as well, exit code 1, no screen.
TEST(IoErrorReport, OneLineForATableThatCannotBeOpened) {
    ScratchFolder folder;
    ASSERT_FALSE(folder.HostPath().empty());
    struct Case {
        const char* argument;
        std::string line;
    };
    const Case cases[] = {
        {"nosuch", "Error Reported #   2 File Not Found : " + folder.DosPath("NOSUCH.DBF")},
        {"nosuch.dat", "Error Reported #   2 File Not Found : " + folder.DosPath("NOSUCH.DAT")},
        {"nodir\\x", "Error Reported #   3 Path Not Found : " + folder.DosPath("NODIR\\X.DBF")},
        {"nodir/x", "Error Reported #   3 Path Not Found : " + folder.DosPath("NODIR\\X.DBF")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.argument);
        const ChildOutcome outcome = RunWith(folder.HostPath(), {c.argument});
        EXPECT_EQ(outcome.out, c.line + "\n");
        EXPECT_EQ(outcome.err, c.line + "\n");
        EXPECT_EQ(outcome.exit_code, 1);
    }
}

}  // namespace
