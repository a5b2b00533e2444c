// Keys from the terminal when standard input has none: on a terminal (a
// tmux pane of our own), a listing whose standard input is at its end, or
// whose piped keys have run out, or that xargs starts, waits at each
// prompt for the terminal's keys, as less and more take theirs, and no
// page is drawn over unseen.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/BuiltProgram.h"
#include "tests/support/Shell.h"
#include "tests/support/TmuxTerminal.h"

namespace {

bool Holds(const std::vector<std::string>& rows, const std::string& text) {
    for (const std::string& row : rows) {
        if (row.find(text) != std::string::npos) return true;
    }
    return false;
}

class TerminalKeys : public ::testing::Test {
protected:
    void SetUp() override {
        if (!TmuxInstalled()) GTEST_SKIP() << "tmux is not installed";
    }
};

// Standard input at its end or its piped keys used up: the page waits for
// the terminal's key, and Esc there ends the run with the page kept.
TEST_F(TerminalKeys, APromptWaitsForTheTerminalWhenStandardInputHasNoKeys) {
    struct Case {
        const char* what;
        std::string arguments;
        const char* waits_at;  // the first field of the page that waits
    } const cases[] = {
        {"standard input at its end", "flds100 < /dev/null", "║ FIELD001"},
        {"standard input an empty file", "flds100 < empty", "║ FIELD001"},
        {"one key piped in, then none", "flds100 < one_key", "║ FIELD033"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TmuxTerminal terminal(80, 25);
        ASSERT_TRUE(terminal.Ready());
        ASSERT_TRUE(terminal.CopyIn(SamplePath("flds100.dbf")));
        terminal.Start({c.arguments, "", "printf '' > empty; printf ' ' > one_key"});
        ASSERT_TRUE(terminal.WaitForText(c.waits_at)) << Rows(terminal.Screen());
        ASSERT_TRUE(terminal.WaitForText("Any Key to Continue [ESC to Quit]")) << Rows(terminal.Screen());
        EXPECT_EQ(terminal.ExitStatus(), -1);  // it waits: the run has not ended
        terminal.Keys({"Space"});
        ASSERT_TRUE(terminal.WaitForText(std::string(c.waits_at) == "║ FIELD001" ? "║ FIELD033" : "║ FIELD065"))
            << Rows(terminal.Screen());
        terminal.Keys({"Escape"});
        ASSERT_TRUE(terminal.WaitForEnd()) << Rows(terminal.Screen());
        EXPECT_EQ(terminal.ExitStatus(), 0);
        EXPECT_TRUE(TerminalRestored(terminal));
    }
}

// ls | xargs struvu: each run's pages wait for their keys, and each run's
// last page stays in the terminal above the next run's, none drawn over.
TEST_F(TerminalKeys, XargsRunsEachTableAPageAtATime) {
    TmuxTerminal terminal(80, 25);
    ASSERT_TRUE(terminal.Ready());
    ASSERT_TRUE(terminal.CopyIn(SamplePath("flds64.dbf")));
    ASSERT_TRUE(terminal.CopyIn(SamplePath("flds33.dbf")));
    terminal.UseProgram("/bin/sh");
    terminal.Start({"-c " + ShellWord("printf 'flds64.dbf\\nflds33.dbf\\n' | xargs -n1 " + ShellWord(BuiltProgram())),
                    "", ""});
    // Each table's first page waits for its key; its second, the last,
    // ends its run, and the next run's screen opens below it.
    for (const char* path : {"FLDS64.DBF", "FLDS33.DBF"}) {
        SCOPED_TRACE(path);
        ASSERT_TRUE(terminal.WaitForText(path)) << Rows(terminal.Screen());
        ASSERT_TRUE(terminal.WaitForText("Any Key to Continue [ESC to Quit]")) << Rows(terminal.Screen());
        EXPECT_TRUE(Holds(terminal.Screen(), "║ FIELD001")) << Rows(terminal.Screen());
        EXPECT_EQ(terminal.ExitStatus(), -1);
        terminal.Keys({"Space"});
    }
    ASSERT_TRUE(terminal.WaitForEnd()) << Rows(terminal.Screen());
    EXPECT_EQ(terminal.ExitStatus(), 0);
    // The first table's last page went up above the second's, which stays.
    const std::vector<std::string> history = terminal.History();
    EXPECT_TRUE(Holds(history, "║ FIELD049")) << Rows(history);  // flds64's second page, right column
    EXPECT_TRUE(Holds(terminal.Screen(), "║ FIELD033")) << Rows(terminal.Screen());  // flds33's second
    EXPECT_TRUE(Holds(terminal.Screen(), "FLDS33.DBF"));
    EXPECT_TRUE(TerminalRestored(terminal));
}

// --json on a terminal: the objects as lines of text, no screen drawn, no
// key waited for, the terminal as it was.
TEST_F(TerminalKeys, JsonOnATerminalIsLinesOfText) {
    TmuxTerminal terminal(100, 25);
    ASSERT_TRUE(terminal.Ready());
    ASSERT_TRUE(terminal.CopyIn(SamplePath("flds100.dbf")));
    ASSERT_TRUE(terminal.CopyIn(SamplePath("customer.dbf")));
    terminal.Start({"--json customer flds100", "", ""});
    ASSERT_TRUE(terminal.WaitForEnd()) << Rows(terminal.Screen());
    EXPECT_EQ(terminal.ExitStatus(), 0);
    // Each object one line (the terminal wrapped the long ones), none
    // drawn over another.
    std::vector<std::string> objects;
    for (const std::string& line : terminal.History()) {
        if (line.starts_with("{")) objects.push_back(line);
    }
    ASSERT_EQ(objects.size(), 2u) << Rows(terminal.History());
    EXPECT_TRUE(objects[0].starts_with("{\"argument\":\"customer\",")) << objects[0];
    EXPECT_TRUE(objects[1].starts_with("{\"argument\":\"flds100\",")) << objects[1];
    for (const std::string& object : objects) EXPECT_TRUE(object.ends_with("}")) << object;
    EXPECT_FALSE(Holds(terminal.History(), "╓"));
    EXPECT_TRUE(TerminalRestored(terminal));
}

}  // namespace
