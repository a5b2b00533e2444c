// The Windows program (struvu.exe of the windows preset's build) under Wine,
// started from a tmux pane, against the POSIX program on the same terminal:
// every sample table's screens the same cell for cell, characters and
// colours, at each prompt and at the end; the same exit statuses; the
// information and colour screens, the monochrome display and an error
// report too. Skipped where there is no Windows build or no Wine.
#include <gtest/gtest.h>

#include <filesystem>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/BuiltProgram.h"
#include "tests/support/TmuxTerminal.h"

namespace {

namespace fs = std::filesystem;

// The Windows program and the Wine prefix its build made, or empty.
std::string WindowsProgram() {
    const fs::path program = fs::path(STRUVU_WINDOWS_BUILD) / "struvu.exe";
    const fs::path prefix = fs::path(STRUVU_WINDOWS_BUILD) / "wineprefix";
    if (!fs::exists(program) || !fs::exists(prefix / "system.reg")) return "";
    if (std::system("command -v wine >/dev/null 2>&1") != 0) return "";
    return program.string();
}

// A script that runs the Windows program under Wine with the build's prefix,
// for the terminal to start as it starts the POSIX program.
std::string WineLauncher(const std::string& folder) {
    const std::string script = folder + "/struvu-under-wine";
    std::ofstream out(script);
    out << "#!/bin/sh\n"
        << "WINEPREFIX='" << STRUVU_WINDOWS_BUILD << "/wineprefix' WINEDEBUG=-all exec wine '"
        << WindowsProgram() << "' \"$@\"\n";
    out.close();
    fs::permissions(script, fs::perms::owner_all);
    return script;
}

// The screen as characters and colours, one string per cell:
// "glyph|foreground|background|attributes". Light grey on black, the PC's
// own text colours, is sent either as those colours (our terminal monitor)
// or as the terminal's own (Wine's console): both are light grey on black
// here. Intensity is sent as bold (ours, in mode 7) or as the bright colour
// (Wine's): both are the bright colour here. A blank's foreground does not
// show and is left out.
std::vector<std::string> Cells(const std::string& capture) {
    std::vector<std::string> cells;
    for (const std::vector<StyledCell>& row : CellStyles(capture)) {
        for (const StyledCell& cell : row) {
            const std::size_t bar = cell.style.find('|');
            const std::size_t attributes_at = cell.style.rfind('|');
            std::string foreground = cell.style.substr(0, bar);
            std::string attributes = attributes_at == std::string::npos ? "" : cell.style.substr(attributes_at + 1);
            std::string background = cell.background.empty() || cell.background == "49" ? "40" : cell.background;
            const bool blank = cell.text.empty() || cell.text == " ";
            if (foreground.empty() || foreground == "39") foreground = "37";
            const std::size_t bold = attributes.find("1,");
            if (bold != std::string::npos && foreground == "37") {
                foreground = "97";
                attributes.erase(bold, 2);
            }
            if (blank) foreground.clear();
            cells.push_back((blank ? std::string(" ") : cell.text) + "|" + foreground + "|" + background + "|" +
                            attributes);
        }
        cells.push_back("\n");
    }
    while (!cells.empty() && (cells.back() == "\n" || cells.back() == " ||40|")) cells.pop_back();
    return cells;
}

// Wine's console, drawing on a terminal, sends a change of the foreground
// to light grey as the terminal's own colours for both foreground and
// background, so that a light grey character on a coloured background, and
// the cells after it until the background changes, show on black (its
// buffer holds the right attributes: a fault of Wine's drawing, not of the
// program). Such cells are taken as shown right; every other cell must be
// the same.
std::string WithBackground(const std::string& cell, const std::string& background) {
    const std::size_t first = cell.find('|');
    const std::size_t second = cell.find('|', first + 1);
    const std::size_t third = cell.find('|', second + 1);
    return cell.substr(0, second + 1) + background + cell.substr(third);
}

std::string BackgroundOf(const std::string& cell) {
    const std::size_t first = cell.find('|');
    const std::size_t second = cell.find('|', first + 1);
    const std::size_t third = cell.find('|', second + 1);
    return cell.substr(second + 1, third - second - 1);
}

bool OnlyBackgroundLost(const std::string& posix, const std::string& wine) {
    return posix != "\n" && BackgroundOf(posix) != "40" && wine == WithBackground(posix, "40");
}

bool GreyGlyph(const std::string& cell) { return cell.find('|') == cell.find("|37|") && cell[0] != ' '; }

// The first cell that differs otherwise, or -1. A run of cells whose only
// difference is a background lost to black is Wine's fault when a light
// grey character on that background stands in it.
long FirstDifference(const std::vector<std::string>& posix, const std::vector<std::string>& wine) {
    std::size_t i = 0;
    while (i < posix.size() && i < wine.size()) {
        if (posix[i] == wine[i]) {
            ++i;
            continue;
        }
        std::size_t end = i;
        bool grey = false;
        while (end < posix.size() && end < wine.size() && OnlyBackgroundLost(posix[end], wine[end]) &&
               BackgroundOf(posix[end]) == BackgroundOf(posix[i])) {
            grey = grey || GreyGlyph(posix[end]);
            ++end;
        }
        if (end == i || !grey) return static_cast<long>(i);
        i = end;
    }
    return posix.size() == wine.size() ? -1 : static_cast<long>(std::min(posix.size(), wine.size()));
}

struct Pair {
    explicit Pair(int rows = 25) : posix(80, rows), wine(80, rows) {}
    TmuxTerminal posix;
    TmuxTerminal wine;

    // The same key typed to both.
    void Key(const char* key) const {
        posix.Keys({key});
        wine.Keys({key});
    }
};

// Waits until both runs have ended.
::testing::AssertionResult BothEnded(const Pair& pair) {
    if (!pair.posix.WaitForEnd()) return ::testing::AssertionFailure() << "the POSIX run never ended";
    if (!pair.wine.WaitForEnd()) return ::testing::AssertionFailure() << "the Wine run never ended";
    return ::testing::AssertionSuccess();
}

// The program names a path by the real drive it is on: under Wine the
// tables here are on Z:, the drive Wine gives the host's root, where the
// POSIX program calls that root C:. Only the drive letter of a path may
// differ: Wine's "Z:\" is taken as "C:\", on the screen's rows and in its
// cells.
std::vector<std::string> WithDriveC(std::vector<std::string> rows) {
    for (std::string& row : rows) {
        for (std::size_t at = row.find("Z:\\"); at != std::string::npos; at = row.find("Z:\\", at + 1)) row[at] = 'C';
    }
    return rows;
}

std::vector<std::string> CellsWithDriveC(std::vector<std::string> cells) {
    for (std::size_t i = 0; i + 2 < cells.size(); ++i) {
        if (cells[i].rfind("Z|", 0) == 0 && cells[i + 1].rfind(":|", 0) == 0 && cells[i + 2].rfind("\\|", 0) == 0) {
            cells[i][0] = 'C';
        }
    }
    return cells;
}

::testing::AssertionResult SameScreens(const Pair& pair, const std::string& when) {
    const std::vector<std::string> posix_rows = pair.posix.Screen();
    const std::vector<std::string> wine_rows = WithDriveC(pair.wine.Screen());
    if (posix_rows != wine_rows) {
        std::string shown;
        for (std::size_t i = 0; i < posix_rows.size() || i < wine_rows.size(); ++i) {
            const std::string p = i < posix_rows.size() ? posix_rows[i] : "";
            const std::string w = i < wine_rows.size() ? wine_rows[i] : "";
            if (p != w) shown += "row " + std::to_string(i + 1) + "\n  posix: " + p + "\n  wine:  " + w + "\n";
        }
        return ::testing::AssertionFailure() << when << ": the characters differ\n" << shown;
    }
    const std::vector<std::string> posix_cells = Cells(pair.posix.Capture());
    const std::vector<std::string> wine_cells = CellsWithDriveC(Cells(pair.wine.Capture()));
    const long differs = FirstDifference(posix_cells, wine_cells);
    if (differs >= 0) {
        const auto at = static_cast<std::size_t>(differs);
        return ::testing::AssertionFailure()
               << when << ": cell " << at << " is " << (at < posix_cells.size() ? posix_cells[at] : "none")
               << " on POSIX and " << (at < wine_cells.size() ? wine_cells[at] : "none") << " under Wine";
    }
    return ::testing::AssertionSuccess();
}

class WineScreens : public ::testing::Test {
protected:
    void SetUp() override {
        if (!TmuxInstalled()) GTEST_SKIP() << "tmux is not installed";
        if (WindowsProgram().empty()) GTEST_SKIP() << "no Windows build in " << STRUVU_WINDOWS_BUILD << ", or no Wine";
    }

    // Both programs started with the same command line.
    void Start(Pair& pair, const TerminalRun& run) {
        ASSERT_TRUE(pair.posix.Ready());
        ASSERT_TRUE(pair.wine.Ready());
        pair.wine.UseProgram(WineLauncher(pair.wine.Folder()));
        pair.posix.Start(run);
        pair.wine.Start(run);
    }
};

// Waits until both screens show the text.
::testing::AssertionResult BothShow(const Pair& pair, const std::string& text) {
    if (!pair.posix.WaitForText(text)) return ::testing::AssertionFailure() << "POSIX never showed " << text;
    if (!pair.wine.WaitForText(text)) return ::testing::AssertionFailure() << "Wine never showed " << text;
    return ::testing::AssertionSuccess();
}

struct TableCase {
    const char* file;
    int prompts;  // pages before the last, each ending at a prompt
};

TEST_F(WineScreens, EverySampleTableAtEachPromptAndAtItsEnd) {
    const TableCase cases[] = {
        {"customer.dbf", 0}, {"memo.dbf", 0},   {"flds1.dbf", 0},   {"flds16.dbf", 0},
        {"flds17.dbf", 0},   {"flds32.dbf", 0}, {"flds33.dbf", 1},  {"flds64.dbf", 1},
        {"flds100.dbf", 3},  {"flds128.dbf", 3}, {"flds200.dbf", 6},
    };
    std::size_t samples = 0;
    for (const auto& entry : fs::directory_iterator(SamplesFolder())) samples += entry.path().extension() == ".dbf";
    ASSERT_EQ(samples, std::size(cases)) << "a sample without its case here";
    for (const TableCase& c : cases) {
        SCOPED_TRACE(c.file);
        Pair pair;
        Start(pair, TerminalRun{"'" + SamplePath(c.file) + "'", "", ""});
        for (int page = 1; page <= c.prompts; ++page) {
            char first[16];
            std::snprintf(first, sizeof first, "FIELD%03d", (page - 1) * 32 + 1);
            ASSERT_TRUE(BothShow(pair, first));
            ASSERT_TRUE(BothShow(pair, "Any Key to Continue"));
            EXPECT_TRUE(SameScreens(pair, "page " + std::to_string(page) + " at its prompt"));
            pair.Key("Space");
        }
        ASSERT_TRUE(BothEnded(pair));
        EXPECT_EQ(pair.wine.ExitStatus(), pair.posix.ExitStatus());
        EXPECT_TRUE(SameScreens(pair, "the end"));
    }
}

struct ScreenCase {
    TerminalRun run;
    const char* shown;       // on the screen once it is drawn
    const char* key;         // the key that ends it, or nullptr
    const char* why;
};

TEST_F(WineScreens, InformationColourMonochromeAndErrorScreens) {
    const ScreenCase cases[] = {
        {{"/I", "", ""}, "The Colorful DBase Structure Listing Program", nullptr, "the information screen"},
        {{"/C", "", ""}, "Listing Screen Preview", "Escape", "the colour screen, left with Esc"},
        {{"'" + SamplePath("customer.dbf") + "'", "NO_COLOR=1", ""}, "Record Length", nullptr,
         "the monochrome display"},
        {{"'" + SamplesFolder() + "/nosuch'", "", ""}, "Error Reported", nullptr, "an error report"},
        {{"/X", "", ""}, "The Colorful DBase Structure Listing Program", nullptr,
         "an incorrect option, then the information screen"},
    };
    for (const ScreenCase& c : cases) {
        SCOPED_TRACE(c.why);
        Pair pair;
        Start(pair, c.run);
        ASSERT_TRUE(BothShow(pair, c.shown));
        if (c.key != nullptr) {
            EXPECT_TRUE(SameScreens(pair, "before the key"));
            pair.Key(c.key);
        }
        ASSERT_TRUE(BothEnded(pair));
        EXPECT_EQ(pair.wine.ExitStatus(), pair.posix.ExitStatus());
        EXPECT_TRUE(SameScreens(pair, "the end"));
    }
}

struct PromptKeyCase {
    const char* key;
    const char* then_shown;  // on the screen after it, or nullptr when the run ends
    const char* why;
};

TEST_F(WineScreens, KeysAtAPromptEndOrTurnTheListingAlike) {
    const PromptKeyCase cases[] = {
        {"Escape", nullptr, "Esc ends the listing"},
        {"C-c", nullptr, "Ctrl-C during a key read ends it as a key, not as a break"},
        {"Down", "FIELD033", "an extended key turns the page"},
        {"NPage", "FIELD033", "PgDn too"},
    };
    for (const PromptKeyCase& c : cases) {
        SCOPED_TRACE(c.why);
        Pair pair;
        Start(pair, TerminalRun{"'" + SamplePath("flds100.dbf") + "'", "", ""});
        ASSERT_TRUE(BothShow(pair, "Any Key to Continue"));
        pair.Key(c.key);
        if (c.then_shown != nullptr) {
            ASSERT_TRUE(BothShow(pair, c.then_shown));
            ASSERT_TRUE(BothShow(pair, "Any Key to Continue"));
            EXPECT_TRUE(SameScreens(pair, "the page turned"));
            pair.Key("Escape");
        }
        ASSERT_TRUE(BothEnded(pair));
        EXPECT_EQ(pair.posix.ExitStatus(), 0);
        EXPECT_EQ(pair.wine.ExitStatus(), 0);
        EXPECT_TRUE(SameScreens(pair, "the end"));
    }
}

// A terminal of 80 x 24: both programs show the rows that hold text, in
// their colours: rows 2 to 25 at a listing's prompt, rows 1 to 24 at its
// end and on the colour screen, and the colour screen's picker too.
TEST_F(WineScreens, TwentyFourRowsShowTheRowsThatHoldTextInTheirColours) {
    struct RowsCase {
        TerminalRun run;
        const char* shown;
        const char* key;  // the key that ends it, or nullptr
        const char* why;
    };
    const RowsCase cases[] = {
        {{"'" + SamplePath("flds100.dbf") + "'", "", ""}, "Any Key to Continue", "Escape",
         "a prompt on row 25: rows 2 to 25"},
        {{"'" + SamplePath("customer.dbf") + "'", "", ""}, "Record Length", nullptr, "a listing's end: rows 1 to 24"},
        {{"/C", "", ""}, "Listing Screen Preview", "Escape", "the colour screen and its picker"},
    };
    for (const RowsCase& c : cases) {
        SCOPED_TRACE(c.why);
        Pair pair(24);
        Start(pair, c.run);
        ASSERT_TRUE(BothShow(pair, c.shown));
        if (c.key != nullptr) {
            EXPECT_TRUE(SameScreens(pair, "before the key"));
            pair.Key(c.key);
        }
        ASSERT_TRUE(BothEnded(pair));
        EXPECT_EQ(pair.wine.ExitStatus(), pair.posix.ExitStatus());
        EXPECT_TRUE(SameScreens(pair, "the end"));
    }
}

// Keys from a pipe that gives no bytes: Ctrl-C at the prompt is the break,
// status 255, though nothing comes from the pipe to end the wait. (The
// POSIX program takes its keys from the terminal there, where Ctrl-C is a
// key; Wine's console takes the terminal's Ctrl-C as a signal, and draws
// over the last screen on its own, so only the Windows program's end is
// looked at.)
TEST_F(WineScreens, CtrlCWhileWaitingOnAnEmptyPipeIsTheBreak) {
    Pair pair;
    const TerminalRun run{"'" + SamplePath("flds100.dbf") + "' < \"$HOME/keys\"", "",
                          "mkfifo \"$HOME/keys\"; sleep 600 > \"$HOME/keys\" &"};
    Start(pair, run);
    ASSERT_TRUE(pair.wine.WaitForText("Any Key to Continue"));
    pair.wine.Keys({"C-c"});
    ASSERT_TRUE(pair.wine.WaitForEnd());
    EXPECT_EQ(pair.wine.ExitStatus(), 255);
}

// A launcher that runs the Windows program under the console resizer (the
// Windows build's helper), which changes the console buffer's size at the
// first prompt and reports what the buffer showed into report.
std::string ResizerLauncher(const std::string& folder, const std::string& report) {
    const std::string script = folder + "/struvu-resized-under-wine";
    std::ofstream out(script);
    out << "#!/bin/sh\n"
        << "WINEPREFIX='" << STRUVU_WINDOWS_BUILD << "/wineprefix' WINEDEBUG=-all exec wine '"
        << STRUVU_WINDOWS_BUILD << "/tests/windows/console_resizer.exe' 'Z:" << report << "' 'Z:"
        << WindowsProgram() << "' \"$@\"\n";
    out.close();
    fs::permissions(script, fs::perms::owner_all);
    return script;
}

// Waits, at most thirty seconds (the helper waits up to ten for each thing
// it looks for), until the report is complete; what it holds by then.
std::string FinishedReport(const std::string& report) {
    std::string text;
    for (int tries = 0; tries < 1500; ++tries) {
        std::ifstream in(report);
        text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        if (text.find("done\n") != std::string::npos) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return text;
}

// The console's buffer made narrower than the page at a prompt, then 80 x
// 25 again, as a resize of the console window does on Windows (Wine's
// console on a terminal keeps its size when the terminal's changes, so the
// helper changes the buffer itself): the page as lines, then drawn whole
// in its region, the same screen as the POSIX program's at that prompt; and
// a key still ends the listing alike.
TEST_F(WineScreens, ConsoleResizedAtAPromptGetsLinesThenItsRegionAgain) {
    if (!fs::exists(fs::path(STRUVU_WINDOWS_BUILD) / "tests/windows/console_resizer.exe")) {
        GTEST_SKIP() << "the Windows build has no console resizer";
    }
    Pair pair;
    ASSERT_TRUE(pair.posix.Ready());
    ASSERT_TRUE(pair.wine.Ready());
    const std::string report = pair.wine.Folder() + "/resize-report";
    pair.wine.UseProgram(ResizerLauncher(pair.wine.Folder(), report));
    const TerminalRun run{"'" + SamplePath("flds100.dbf") + "'", "", ""};
    pair.posix.Start(run);
    pair.wine.Start(run);
    EXPECT_EQ(FinishedReport(report), "lines\nregion\ndone\n");
    ASSERT_TRUE(BothShow(pair, "Any Key to Continue"));
    EXPECT_TRUE(SameScreens(pair, "the region drawn again"));
    pair.Key("Escape");
    ASSERT_TRUE(BothEnded(pair));
    EXPECT_EQ(pair.posix.ExitStatus(), 0);
    EXPECT_EQ(pair.wine.ExitStatus(), 0);
}

}  // namespace
