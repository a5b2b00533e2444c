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
// letter it does not know is reported first, as typed, on a line of its own.
TEST(InfoScreen, OptionsShowItWithTheWrongLetterReportedFirst) {
    struct Case {
        std::vector<std::string> arguments;
        std::vector<std::string> console_lines;  // before the screen
    };
    const Case cases[] = {
        {{"/I"}, {}},
        {{"-i"}, {}},
        {{"customer", "/i"}, {}},                  // the option wins; no table is opened
        {{"/x"}, {"Incorrect Option: x"}},         // the letter as typed
        {{"/XI"}, {"Incorrect Option: X"}},        // the I is never looked at
    };
    for (const Case& c : cases) {
        std::string label;
        for (const std::string& argument : c.arguments) label += argument + " ";
        SCOPED_TRACE(label);
        const ChildOutcome outcome = RunWith(SamplesFolder(), c.arguments);
        const std::vector<std::string> lines = OutputLines(outcome.out);
        ASSERT_GE(lines.size(), c.console_lines.size());
        EXPECT_EQ(std::vector<std::string>(lines.begin(), lines.begin() + static_cast<long>(c.console_lines.size())),
                  c.console_lines);
        const std::vector<Screen> screens = OutputScreens(outcome.out, c.console_lines.size());
        ASSERT_EQ(screens.size(), 1u) << outcome.out;
        EXPECT_TRUE(SameScreen(screens[0], ScreenOf(kInformationScreen, "")));
        // The wrong letter's line is seen on standard error too, and the
        // run ends with 2.
        std::string err;
        for (const std::string& line : c.console_lines) err += line + "\n";
        EXPECT_EQ(outcome.err, err);
        EXPECT_EQ(outcome.exit_code, c.console_lines.empty() ? 0 : 2);
    }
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
        {"a folder with a trailing backslash", {"SUB\\"}},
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
