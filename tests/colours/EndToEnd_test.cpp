// The built program end to end: a copy of it in a folder of its own saves a
// colour with /C, and the copy's later runs show it while the original keeps
// the colours it was built with. Under tmux, as a user at a terminal; with
// keys from a pipe, as a script would run it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/colours/ConfigRun.h"
#include "tests/support/BuiltProgram.h"
#include "tests/support/ProgramRun.h"
#include "tests/support/Shell.h"
#include "tests/support/TmuxTerminal.h"

namespace {

// The colour text is drawn in on a captured screen.
std::string ColourOf(const std::string& capture, const std::string& text) {
    for (const std::vector<StyledCell>& row : CellStyles(capture)) {
        std::string line;
        std::vector<std::size_t> cell_of_byte;
        for (std::size_t cell = 0; cell < row.size(); ++cell) {
            line += row[cell].text;
            cell_of_byte.resize(line.size(), cell);
        }
        const std::size_t at = line.find(text);
        if (at != std::string::npos) return row[cell_of_byte[at]].style;
    }
    return "(" + text + " not on the screen)";
}

// The screen, with its colours, of a program run on an 80 x 25 terminal
// once it shows the text.
std::string ScreenShowing(const std::string& program, const std::string& arguments, const std::string& text) {
    TmuxTerminal terminal(80, 25);
    terminal.UseProgram(program);
    terminal.HoldAfterRun();
    terminal.Start({arguments, "", ""});
    terminal.WaitForText(text);
    return terminal.Capture();
}

// The information screen of a program, with its colours.
std::string InfoScreen(const std::string& program) {
    // The page reaches the terminal whole, before the second's wait.
    return ScreenShowing(program, "/I", "Current Label Color");
}

TEST(ColoursEndToEnd, SavedInTheCopyShownByItsLaterRunsOnly) {
    if (!TmuxInstalled()) GTEST_SKIP() << "tmux is not installed";
    ProgramCopy copy;
    {
        TmuxTerminal terminal(80, 25);
        ASSERT_TRUE(terminal.Ready());
        terminal.UseProgram(copy.Path());
        terminal.HoldAfterRun();
        terminal.Start({"/C", "", ""});
        ASSERT_TRUE(terminal.WaitForText("Color Configuration"));
        if (terminal.Capture().find('\x1b') == std::string::npos) {
            GTEST_SKIP() << "the program shows no colours on a terminal: its terminal monitor "
                            "is not connected to the host";
        }
        // The frame from 9 (light blue) to 14 (yellow), the colour of the
        // information screen's title.
        for (int i = 0; i < 5; ++i) terminal.Keys({"Right"});
        ASSERT_TRUE(terminal.WaitForText("14 on 0"));
        terminal.Keys({"Enter"});
        ASSERT_TRUE(terminal.WaitForText("Colors saved"));
    }

    const std::string copy_info = InfoScreen(copy.Path());
    const std::string original_info = InfoScreen(BuiltProgram());
    const std::string title = ColourOf(copy_info, "STRUVU - 3.1");
    EXPECT_EQ(ColourOf(copy_info, "Current Frame Color"), title);
    EXPECT_EQ(ColourOf(copy_info, "Current Color Definitions"), title);
    EXPECT_NE(ColourOf(original_info, "Current Frame Color"), title);
    // The other two pairs stay as they were.
    EXPECT_EQ(ColourOf(copy_info, "Current Data Color"), ColourOf(original_info, "Current Data Color"));
    EXPECT_EQ(ColourOf(copy_info, "Current Label Color"), ColourOf(original_info, "Current Label Color"));

    // The listing's frame changes with it; its labels do not.
    const std::string table = SamplePath("customer.dbf");
    const auto listing = [&](const std::string& program) {
        return ScreenShowing(program, ShellWord(table), "Record Length");
    };
    const std::string copy_listing = listing(copy.Path());
    const std::string original_listing = listing(BuiltProgram());
    EXPECT_NE(ColourOf(copy_listing, "╟───"), ColourOf(original_listing, "╟───"));
    EXPECT_EQ(ColourOf(copy_listing, "Fields :"), ColourOf(original_listing, "Fields :"));
}

// With keys from a pipe the program shows its screens as plain text: the
// saved pair is seen in the copy's next /C, and the original is unchanged.
TEST(ColoursEndToEnd, SavedWithKeysFromAPipe) {
    ProgramCopy copy;
    const std::vector<std::uint8_t> original = ReadFileBytes(BuiltProgram());

    const std::string saved = ShellOutput("printf '\\033[C\\033[C\\r' | " + copy.Path() + " /C");
    EXPECT_NE(saved.find("Colors saved in the program file: the next run of STRUVU starts with them."), std::string::npos);
    // A copy its user owns keeps its colours itself: no file of the user's is made.
    EXPECT_FALSE(std::filesystem::exists(std::string(std::getenv("XDG_CONFIG_HOME")) + "/struvu"));

    const std::string frame_row = "  ►    Frame     Frame                                     Sample  ";
    EXPECT_NE(ShellOutput(copy.Path() + " /C </dev/null").find(frame_row + "11 on 0"), std::string::npos);
    EXPECT_NE(ShellOutput(BuiltProgram() + " /C </dev/null").find(frame_row + " 9 on 0"), std::string::npos);

    // Only the six bytes of the current set differ from the original.
    const std::vector<std::uint8_t> changed = ReadFileBytes(copy.Path());
    ASSERT_EQ(changed.size(), original.size());
    std::vector<std::size_t> differing;
    for (std::size_t i = 0; i < changed.size(); ++i) {
        if (changed[i] != original[i]) differing.push_back(i);
    }
    ASSERT_EQ(differing.size(), 1u);  // of the six, only the frame's foreground was changed
    EXPECT_EQ(changed[differing[0]], 11);
    EXPECT_EQ(original[differing[0]], 9);
}

}  // namespace
