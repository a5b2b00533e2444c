// The colour configuration screen on the test machine: its picture, each
// key's effect on the pairs and on what the screen shows, and the ways out
// that keep everything as it was.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "run/ColourScheme.h"
#include "platform/dos/SettingsStore.h"
#include "platform/host/ProgramFile.h"
#include "tests/colours/ConfigRun.h"
#include "tests/support/ProgramRun.h"

namespace {

// As the screen waits for its first key. A Ctrl-Break ends the run there and
// leaves its "^C" at the console cursor, top left.
const char* const kOpeningScreen =
    "^C                                STRUVU - 3.1\n"
    "                              Color Configuration\n"
    "\n"
    "  ►    Frame     Frame                                     Sample   9 on 0\n"
    "       Data      Data in DBase Header                      Sample  15 on 0\n"
    "       Labels    Display Labels                            Sample  12 on 0\n"
    "\n"
    "            Fore    0  1  2  3  4  5  6  7  8  9 10 11 12 13 14 15\n"
    "            Back 0  ■  ■  ■  ■  ■  ■  ■  ■  ■ [■] ■  ■  ■  ■  ■  ■\n"
    "            Back 1  ■  ■  ■  ■  ■  ■  ■  ■  ■  ■  ■  ■  ■  ■  ■  ■\n"
    "            Back 2  ■  ■  ■  ■  ■  ■  ■  ■  ■  ■  ■  ■  ■  ■  ■  ■\n"
    "            Back 3  ■  ■  ■  ■  ■  ■  ■  ■  ■  ■  ■  ■  ■  ■  ■  ■\n"
    "            Back 4  ■  ■  ■  ■  ■  ■  ■  ■  ■  ■  ■  ■  ■  ■  ■  ■\n"
    "            Back 5  ■  ■  ■  ■  ■  ■  ■  ■  ■  ■  ■  ■  ■  ■  ■  ■\n"
    "            Back 6  ■  ■  ■  ■  ■  ■  ■  ■  ■  ■  ■  ■  ■  ■  ■  ■\n"
    "            Back 7  ■  ■  ■  ■  ■  ■  ■  ■  ■  ■  ■  ■  ■  ■  ■  ■\n"
    "\n"
    "                             Listing Screen Preview\n"
    "          ╓──────────────────────────────────────────────────────────╖\n"
    "          ║ File : C:\\DATA\\CUSTOMER.DBF                              ║\n"
    "          ╟──────────────────────────────────────────────────────────╢\n"
    "          ║ Fields :   5  Records :        987  Record Length :  87  ║\n"
    "          ╙──────────────────────────────────────────────────────────╜\n"
    "\n"
    "↑↓ Tab Item  ←→ Fore  PgUp PgDn Back  B Blink  R Built-in  Enter Save  Esc Quit\n";
// Compared with the whole of row 25, so the leading blank counts, and the key help that stood on
// that row must be gone when the message is shown.
const char* const kNotChanged = " Colors not changed.";

// Packs a pair into a text-mode attribute byte: foreground in the low four bits, background from
// bit 4. Blink is not a field of its own but 128 added to the foreground, so it lands in bit 7:
// {143, 0} gives 0x8F, and {140, 3} gives 0x8C | 0x30 = 0xBC. This holds while the background
// stays within 0 to 7.
std::uint8_t Attr(ColourPair pair) { return static_cast<std::uint8_t>(pair.fg | (pair.bg << 4)); }

// The record's bytes before any run, to show that no run writes them.
std::vector<std::uint8_t> RecordBytes() {
    // Reads the live record as raw bytes, so the marker and the other fields are compared too, not
    // just the current set.
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(&ColourSettings);
    // Returns a copy, so a snapshot taken before a run is not touched by what the run does to the
    // record.
    return {bytes, bytes + sizeof ColourSettings};
}

// The break comes in place of a first key, so the page is caught exactly as it was first drawn.
// Leaving with Esc would not do here, because it replaces the key help on row 25 with a message.
TEST(ColourScreen, OpensOnTheStoredColoursWithTheFrameChosen) {
    const TestMachineResult result = RunConfig({kScriptedBreak});
    ASSERT_EQ(result.exit_code, 255);
    // Rows drops trailing blanks and ends each row with one newline, so the expected text needs a
    // line for each of the 25 rows, the empty ones included.
    EXPECT_EQ(Rows(result.screen, 1, 25), kOpeningScreen);

    // The chosen item's bar stands out; the others are plain.
    for (int column = 5; column <= 15; ++column) {
        // The bar is checked from column 5 to 15, wider than the item's name at column 8. 0x70 is
        // black on grey, 0x07 grey on black.
        SCOPED_TRACE(column);
        EXPECT_EQ(AttrAt(result.screen, column, 4), 0x70);
        EXPECT_EQ(AttrAt(result.screen, column, 5), 0x07);
        EXPECT_EQ(AttrAt(result.screen, column, 6), 0x07);
    }
    // Each sample in its item's pair.
    const std::uint8_t samples[] = {0x09, 0x0F, 0x0C};
    // Items 0, 1 and 2 stand on rows 4, 5 and 6. The sample's colour reaches one blank past the
    // word on either side: "Sample" fills columns 60 to 65, and 59 and 66 are coloured with it.
    for (int item = 0; item < 3; ++item) {
        for (int column = 59; column <= 66; ++column) {
            SCOPED_TRACE(testing::Message() << "item " << item << " column " << column);
            EXPECT_EQ(AttrAt(result.screen, column, 4 + item), samples[item]);
        }
    }
    // The key help: keys in red, what they do in black, all on grey.
    //   "↑↓ Tab Item  ←→ Fore  PgUp PgDn Back  B Blink  R Built-in  Enter Save  Esc Quit "
    const char* const help_colours =
        "kkkkkkwwwwwwwkkwwwwwwwkkkkkkkkkwwwwwwwkwwwwwwwwkwwwwwwwwwwwkkkkkwwwwwwwkkkwwwwww";
    for (int column = 1; column <= 80; ++column) {
        SCOPED_TRACE(column);
        // The colour string has one letter for each column, blanks included, so a change to the
        // help text needs the letters moved with it. Column 80 is a blank that the text comparison
        // cannot see, as trailing blanks are dropped there; its colour is checked here.
        EXPECT_EQ(AttrAt(result.screen, column, 25), help_colours[column - 1] == 'k' ? 0x74 : 0x70);
    }
}

// The picture test compares characters only; this one compares the colours of all 128 cells of the
// chart. Esc changes nothing in the chart, so it can be read after the run has ended.
TEST(ColourScreen, EveryChartCellInItsOwnPair) {
    const TestMachineResult result = RunConfig(kEsc);
    for (int bg = 0; bg < 8; ++bg) {
        for (int fg = 0; fg < 16; ++fg) {
            SCOPED_TRACE(testing::Message() << fg << " on " << bg);
            // Each pair takes three cells: a blank or bracket, the square, and a blank or bracket.
            // For 9 on 0 that is columns 47 to 49 on row 9, with the square in column 48.
            const int column = 20 + 3 * fg;
            const int row = 9 + bg;
            // 254 is the square ■ in code page 437. It is looked for in the middle cell, which
            // holds it whether or not the pair is marked with brackets.
            EXPECT_EQ(CharAt(result.screen, column + 1, row), 254);
            for (int cell = column; cell < column + 3; ++cell) {
                // The brackets are drawn in the pair's own colours as well, so the chosen pair
                // needs no exception. The highest value is 15 on 7, 0x7F, so no cell of the chart
                // has the blink bit.
                EXPECT_EQ(AttrAt(result.screen, cell, row), fg | (bg << 4));
            }
        }
    }
    // The chosen pair's foreground number and background label are lit.
    EXPECT_EQ(AttrAt(result.screen, 47, 8), 0x70);  // the 9 over its column
    // Column 44 is 20 + 3 * 8, the start of the field over foreground 8. It shows that the light
    // stops at the chosen number and does not cover its neighbour.
    EXPECT_EQ(AttrAt(result.screen, 44, 8), 0x07);
    EXPECT_EQ(AttrAt(result.screen, 13, 9), 0x70);  // "Back 0"
    EXPECT_EQ(AttrAt(result.screen, 13, 10), 0x07);
}

// A key script, and what the screen shows after it: the item rows as text
// and the three pairs (frame, data, labels) as they then stand.
struct KeyCase {
    const char* name;
    KeyScript keys;
    // Compared as one string, so each of the three rows must end with a newline, as Rows writes
    // them.
    const char* item_rows;  // rows 4 to 6
    // A blinking pair has 128 added to its foreground here, while the item row shows the plain
    // number and the word Blink: 143 is shown as 15.
    ColourSet colours;
};

// Each script starts from the stored pairs 9, 15 and 12, all on 0, with the frame chosen.
// Foregrounds go round in 16 and backgrounds in 8: seven times Right is 9 + 7 = 16, so 0; ten
// times Left is 9 - 10 = -1, so 15; nine times PgDn is 9, so 1. Scripts that move the choice also
// change a colour afterwards, which shows that the key reaches the newly chosen item and leaves
// the other two alone.
const KeyCase kKeyCases[] = {
    {"nothing", {},
     "  ►    Frame     Frame                                     Sample   9 on 0\n"
     "       Data      Data in DBase Header                      Sample  15 on 0\n"
     "       Labels    Display Labels                            Sample  12 on 0\n",
     {{9, 0}, {15, 0}, {12, 0}}},
    {"Right", Keys({kRight}),
     "  ►    Frame     Frame                                     Sample  10 on 0\n"
     "       Data      Data in DBase Header                      Sample  15 on 0\n"
     "       Labels    Display Labels                            Sample  12 on 0\n",
     {{10, 0}, {15, 0}, {12, 0}}},
    {"Right wraps from 15 to 0", Repeat(kRight, 7),
     "  ►    Frame     Frame                                     Sample   0 on 0\n"
     "       Data      Data in DBase Header                      Sample  15 on 0\n"
     "       Labels    Display Labels                            Sample  12 on 0\n",
     {{0, 0}, {15, 0}, {12, 0}}},
    {"Left wraps from 0 to 15", Repeat(kLeft, 10),
     "  ►    Frame     Frame                                     Sample  15 on 0\n"
     "       Data      Data in DBase Header                      Sample  15 on 0\n"
     "       Labels    Display Labels                            Sample  12 on 0\n",
     {{15, 0}, {15, 0}, {12, 0}}},
    {"PgDn", Keys({kPgDn}),
     "  ►    Frame     Frame                                     Sample   9 on 1\n"
     "       Data      Data in DBase Header                      Sample  15 on 0\n"
     "       Labels    Display Labels                            Sample  12 on 0\n",
     {{9, 1}, {15, 0}, {12, 0}}},
    {"PgUp wraps from 0 to 7", Keys({kPgUp}),
     "  ►    Frame     Frame                                     Sample   9 on 7\n"
     "       Data      Data in DBase Header                      Sample  15 on 0\n"
     "       Labels    Display Labels                            Sample  12 on 0\n",
     {{9, 7}, {15, 0}, {12, 0}}},
    {"PgDn wraps from 7 to 0", Repeat(kPgDn, 9),
     "  ►    Frame     Frame                                     Sample   9 on 1\n"
     "       Data      Data in DBase Header                      Sample  15 on 0\n"
     "       Labels    Display Labels                            Sample  12 on 0\n",
     {{9, 1}, {15, 0}, {12, 0}}},
    {"Down chooses the data", Keys({kDown, kRight}),
     "       Frame     Frame                                     Sample   9 on 0\n"
     "  ►    Data      Data in DBase Header                      Sample   0 on 0\n"
     "       Labels    Display Labels                            Sample  12 on 0\n",
     {{9, 0}, {0, 0}, {12, 0}}},
    {"Down wraps from the labels to the frame", Keys({kDown, kDown, kDown, kLeft}),
     "  ►    Frame     Frame                                     Sample   8 on 0\n"
     "       Data      Data in DBase Header                      Sample  15 on 0\n"
     "       Labels    Display Labels                            Sample  12 on 0\n",
     {{8, 0}, {15, 0}, {12, 0}}},
    {"Up wraps from the frame to the labels", Keys({kUp, kPgDn}),
     "       Frame     Frame                                     Sample   9 on 0\n"
     "       Data      Data in DBase Header                      Sample  15 on 0\n"
     "  ►    Labels    Display Labels                            Sample  12 on 1\n",
     {{9, 0}, {15, 0}, {12, 1}}},
    {"Tab goes round like Down", Keys({kTab, kTab, kRight, kTab, kPgDn}),
     "  ►    Frame     Frame                                     Sample   9 on 1\n"
     "       Data      Data in DBase Header                      Sample  15 on 0\n"
     "       Labels    Display Labels                            Sample  13 on 0\n",
     {{9, 1}, {15, 0}, {13, 0}}},
    {"B sets the blink bit", Keys({kDown, {'B'}}),
     "       Frame     Frame                                     Sample   9 on 0\n"
     "  ►    Data      Data in DBase Header                      Sample  15 on 0 Blink\n"
     "       Labels    Display Labels                            Sample  12 on 0\n",
     {{9, 0}, {143, 0}, {12, 0}}},
    {"b twice clears it again", Keys({{'b'}, {'b'}}),
     "  ►    Frame     Frame                                     Sample   9 on 0\n"
     "       Data      Data in DBase Header                      Sample  15 on 0\n"
     "       Labels    Display Labels                            Sample  12 on 0\n",
     {{9, 0}, {15, 0}, {12, 0}}},
    {"the blink bit stays through a wrap", Keys({{'B'}, Repeat(kLeft, 10)}),
     "  ►    Frame     Frame                                     Sample  15 on 0 Blink\n"
     "       Data      Data in DBase Header                      Sample  15 on 0\n"
     "       Labels    Display Labels                            Sample  12 on 0\n",
     {{143, 0}, {15, 0}, {12, 0}}},
    {"R brings back the built-in colours of all three",
     Keys({kRight, kPgDn, kDown, {'B'}, kDown, kLeft, {'R'}}),
     "       Frame     Frame                                     Sample   9 on 0\n"
     "       Data      Data in DBase Header                      Sample  15 on 0\n"
     "  ►    Labels    Display Labels                            Sample  12 on 0\n",
     {{9, 0}, {15, 0}, {12, 0}}},
    {"r after a change, then a change", Keys({kPgUp, {'r'}, kRight}),
     "  ►    Frame     Frame                                     Sample  10 on 0\n"
     "       Data      Data in DBase Header                      Sample  15 on 0\n"
     "       Labels    Display Labels                            Sample  12 on 0\n",
     {{10, 0}, {15, 0}, {12, 0}}},
    {"other keys do nothing", Keys({{'x'}, kF1, {' '}, {0, 71}}),
     "  ►    Frame     Frame                                     Sample   9 on 0\n"
     "       Data      Data in DBase Header                      Sample  15 on 0\n"
     "       Labels    Display Labels                            Sample  12 on 0\n",
     {{9, 0}, {15, 0}, {12, 0}}},
};

// Finds the chosen item from the screen itself, by the pointer in column 3 of rows 4 to 6, so the
// table needs no field for it. 16 is the ► of code page 437. The result counts from 0 in the order
// frame, data, labels.
int ChosenItem(const Page& page) {
    for (int item = 0; item < 3; ++item) {
        if (CharAt(page, 3, 4 + item) == 16) return item;
    }
    return -1;
}

TEST(ColourScreen, EachKeyChangesThePairsOnTheScreen) {
    for (const KeyCase& key_case : kKeyCases) {
        SCOPED_TRACE(key_case.name);
        // Esc is added here so that the scripts hold only the keys under test. It leaves rows 4 to
        // 23 as the last key left them, which is what the checks below read.
        const TestMachineResult result = RunConfig(Keys({key_case.keys, kEsc}));
        ASSERT_EQ(result.exit_code, 0);
        EXPECT_EQ(Rows(result.screen, 4, 6), key_case.item_rows);

        // The order must follow the rows on the screen, since both the row number and ChosenItem
        // are used as an index into it.
        const ColourPair pairs[] = {key_case.colours.frame, key_case.colours.data,
                                    key_case.colours.label};
        for (int item = 0; item < 3; ++item) {
            SCOPED_TRACE(item);
            // The two ends of the sample are enough to show its colour. With blink set, the data's
            // {143, 0} must appear as 0x8F.
            EXPECT_EQ(AttrAt(result.screen, 59, 4 + item), Attr(pairs[item]));
            EXPECT_EQ(AttrAt(result.screen, 66, 4 + item), Attr(pairs[item]));
        }

        // The chart marks the chosen item's pair, and only that one.
        const ColourPair chosen = pairs[ChosenItem(result.screen)];
        // The whole chart is searched, 48 columns by 8 rows, because a bracket left behind at an
        // earlier pair would not be noticed by looking at the new place alone.
        int marks = 0;
        for (int row = 9; row <= 16; ++row) {
            for (int column = 20; column <= 67; ++column) {
                if (CharAt(result.screen, column, row) == '[') ++marks;
            }
        }
        EXPECT_EQ(marks, 1);
        // The mask takes the blink bit off, as the chart has columns for 0 to 15 only: 143 & 15 is
        // 15, so the mark stands in column 20 + 45 = 65.
        const int mark_column = 20 + 3 * (chosen.fg & 15);
        const int mark_row = 9 + chosen.bg;
        EXPECT_EQ(CharAt(result.screen, mark_column, mark_row), '[');
        EXPECT_EQ(CharAt(result.screen, mark_column + 2, mark_row), ']');

        // The preview: frame, a label and a value, each in its pair.
        EXPECT_EQ(AttrAt(result.screen, 11, 19), Attr(key_case.colours.frame));
        // Column 40 lies on the line between the two rows of the preview. The next check, column
        // 50 of row 20, is a blank behind the file name: the empty space inside the box takes the
        // frame's pair too.
        EXPECT_EQ(AttrAt(result.screen, 40, 21), Attr(key_case.colours.frame));
        EXPECT_EQ(AttrAt(result.screen, 50, 20), Attr(key_case.colours.frame));
        EXPECT_EQ(AttrAt(result.screen, 13, 20), Attr(key_case.colours.label));
        // Column 49 of row 22 is the R of "Record Length", and column 46, checked below, is the
        // last digit of 987. Label and value stand close together, so a pair that runs on too far
        // would show.
        EXPECT_EQ(AttrAt(result.screen, 49, 22), Attr(key_case.colours.label));
        EXPECT_EQ(AttrAt(result.screen, 20, 20), Attr(key_case.colours.data));
        EXPECT_EQ(AttrAt(result.screen, 46, 22), Attr(key_case.colours.data));
    }
}

// Esc, Ctrl-C and the end of the keys leave without saving: the stored
// record and the program file stay as they were, and the run ends through
// the common way out.
TEST(ColourScreen, LeavingUnsavedChangesNothing) {
    TempFolderTree tree;
    const std::vector<std::uint8_t> image = ProgramImage(4096, {1000});
    tree.File("bin/struvu", image);
    SetProgramFilePath(tree.HostPath("bin/struvu").c_str());
    const std::vector<std::uint8_t> record_before = RecordBytes();

    // The Enter behind Esc and Ctrl-C must never be read: if the screen stayed open, it would save
    // the changes made before it. The last script has no leaving key at all and simply runs out.
    const struct {
        const char* name;
        KeyScript keys;
    } ways_out[] = {
        {"Esc", Keys({kRight, kPgDn, {'B'}, kEsc, kEnter})},
        {"Ctrl-C", Keys({kDown, kLeft, kCtrlC, kEnter})},
        {"end of the keys", Keys({kUp, kRight})},
    };
    for (const auto& way : ways_out) {
        SCOPED_TRACE(way.name);
        const TestMachineResult result = RunConfig(way.keys);
        // Leaving without saving counts as success, Ctrl-C included. That sets it apart from the
        // scripted Ctrl-Break of the opening test, which ends with 255.
        EXPECT_EQ(result.exit_code, 0);
        EXPECT_EQ(ScreenRow(result.screen, 25), kNotChanged);
        EXPECT_EQ(result.cursor_column, 1);
        EXPECT_EQ(result.cursor_row, 24);
        EXPECT_EQ(result.cursor_start, 6);  // the normal cursor is back
        EXPECT_EQ(result.cursor_end, 7);
        // Both places are compared after each way out: the record in memory and the file on disk.
        // The colours tried on the screen must reach neither.
        EXPECT_EQ(RecordBytes(), record_before);
        EXPECT_EQ(ReadFileBytes(tree.HostPath("bin/struvu")), image);
    }
    // The path is shared by the whole test program, and the folder it points into goes away with
    // this test.
    SetProgramFilePath(nullptr);
}

// The screen ends the run: a table named after /C is never opened, and a
// later /I never shown.
TEST(ColourScreen, EndsTheRun) {
    const std::vector<std::vector<std::string>> command_lines = {
        {"/C", "CUSTOMER"}, {"-c", "/I"}, {"/CI"}};
    for (const auto& args : command_lines) {
        SCOPED_TRACE(args.back());
        // RunConfig would replace the arguments with a plain /C, so the run is set up by hand.
        TestMachineSetup setup;
        setup.args = args;
        setup.keys = kEsc;
        const TestMachineResult result = RunStruvu(setup);
        EXPECT_EQ(result.exit_code, 0);
        EXPECT_EQ(result.delay_ms, 0u);  // the information screen's second
        EXPECT_EQ(result.console_text, "");
        EXPECT_EQ(ScreenRow(result.screen, 2), "                              Color Configuration");
        EXPECT_EQ(ScreenRow(result.screen, 25), kNotChanged);
    }
}

// Colours the host saved for the user apart from the program file are the
// run's CurrentSet: /I shows them, /C starts from them, and a store that has
// none, or that is not connected, leaves the stored ones.
TEST(ColourScreen, ColoursSavedForTheUserAreTheRunsCurrentSet) {
    // Kept to put the global record back after each run, and as the expected colours where the
    // store has nothing to give.
    const ColourSettingsRecord stored = ColourSettings;
    // Six bytes, foreground then background, for frame, data and labels; 140 is 12 with the blink
    // bit. Static, so that the lambda below can use it without a capture.
    static const std::uint8_t kSaved[6] = {14, 1, 10, 0, 140, 3};
    const SettingsStore with_colours{
        [](const SettingsRecord& record, std::uint8_t* into) {
            // Answers only a request for six bytes whose own check accepts these values. Otherwise
            // it reports that nothing is saved, and the first case fails because the stored
            // colours are shown.
            if (record.count != sizeof kSaved || !record.valid(kSaved, sizeof kSaved)) return false;
            std::memcpy(into, kSaved, sizeof kSaved);
            return true;
        },
        nullptr};
    const SettingsStore without{[](const SettingsRecord&, std::uint8_t*) { return false; }, nullptr};
    const struct {
        const char* name;
        SettingsStore store;
        ColourSet shown;
    } cases[] = {
        {"saved for the user", with_colours, {{14, 1}, {10, 0}, {140, 3}}},
        {"none saved", without, stored.current_set},
        {"no store", SettingsStore{}, stored.current_set},
    };
    for (const auto& store : cases) {
        SCOPED_TRACE(store.name);
        // RunStruvu is called directly in this test, as RunConfig would connect the host's own
        // store in place of this one.
        ConnectSettingsStore(store.store);
        TestMachineSetup setup;
        setup.args = {"/I"};
        const TestMachineResult info = RunStruvu(setup);
        const ColourPair lines[] = {store.shown.frame, store.shown.data, store.shown.label};
        for (int line = 0; line < 3; ++line) {
            // The position found counts bytes from 0 and the screen's columns count from 1, hence
            // the + 1 below. This works as long as the text before the word is plain ASCII.
            const std::size_t at = ScreenRow(info.screen, 19 + line).find("Current ");
            ASSERT_NE(at, std::string::npos);
            EXPECT_EQ(AttrAt(info.screen, static_cast<int>(at) + 1, 19 + line), Attr(lines[line])) << line;
        }
        // Without this, /C could show the colours that the /I run left in memory and pass without
        // asking the store itself.
        ColourSettings = stored;
        setup.args = {"/C"};
        setup.keys = kEsc;
        const TestMachineResult config = RunStruvu(setup);
        // Foreground 14 occurs only in the first case, so it tells which frame pair to expect; the
        // other two cases fall back to the stored 9 on 0.
        EXPECT_NE(ScreenRow(config.screen, 4).find(store.shown.frame.fg == 14 ? "14 on 1" : " 9 on 0"),
                  std::string::npos);
        // The next case must start from the stored colours, or those of the first case would still
        // be there when the store has none.
        ColourSettings = stored;
    }
    ConnectSettingsStore(SettingsStore{});
}

// A save the user's own file did not take: row 24 names the file or
// folder the host gives, row 25 the host's reason where it gives one, cut
// where it would push the request for a key off the row.
struct RefusedSave {
    // The two texts are held as plain pointers, so the strings behind them must live until the run
    // that shows them is over.
    SaveStatus status;
    const char* name;
    const char* reason;
};
// Kept outside the function because RefuseSave is given nothing by which a test could hand it the
// answer.
RefusedSave refused_save;  // what the store below answers

SaveStatus RefuseSave(const SettingsRecord&, const std::uint8_t*, SavedPlace& place) {
    // Names the user's own file as the place of the save, not the program file, and passes on the
    // case's texts and status. Nothing is written.
    place.user_file = true;
    place.name = refused_save.name;
    place.reason = refused_save.reason;
    return refused_save.status;
}

TEST(ColourScreen, ASaveTheUsersFileDidNotTakeSaysWhereAndWhy) {
    // 78 characters, too long for the row. " Colors not saved: " takes 19 and "... Press a key."
    // takes 16, which leaves 80 - 19 - 16 = 45 for the reason, the length expected in the third
    // case.
    const std::string long_reason =
        "The process cannot access the file because it is being used by another process";
    const struct {
        const char* name;
        RefusedSave save;
        std::string row24;
        std::string row25;
    } cases[] = {
        {"the host's reason", {SaveStatus::UserFileFailed, "/home/ann/.config", "Permission denied"},
         " Not written: /home/ann/.config", " Colors not saved: Permission denied. Press a key."},
        {"no reason given", {SaveStatus::UserFileFailed, "/home/ann/.config/struvu/colours", ""},
         " Not written: /home/ann/.config/struvu/colours",
         " Colors not saved: the file above could not be written. Press a key."},
        {"a reason too long for the row", {SaveStatus::UserFileFailed, "C:\\U\\colours", long_reason.c_str()},
         " Not written: C:\\U\\colours",
         " Colors not saved: " + long_reason.substr(0, 45) + "... Press a key."},
        {"another save under way", {SaveStatus::Busy, "/home/ann/.config/struvu/colours", ""},
         " Not written: /home/ann/.config/struvu/colours",
         " Colors not saved: another save of the colors file is under way. Press a key."},
    };
    // Only saving is provided; there is no function to load from, so the runs begin with the
    // stored colours.
    ConnectSettingsStore(SettingsStore{nullptr, RefuseSave});
    for (const auto& save : cases) {
        SCOPED_TRACE(save.name);
        // Must be set before the run, as the store reads it at the moment Enter asks for the save.
        refused_save = save.save;
        TestMachineSetup setup;
        setup.args = {"/C"};
        // Right makes a change, Enter tries to save it, and the x answers the request for a key.
        setup.keys = Keys({kRight, kEnter, {'x'}});
        const TestMachineResult result = RunStruvu(setup);
        // A refused save ends the run with 1, where leaving by choice gives 0, so a script can
        // tell the two apart. Both message rows are still on the screen after the key.
        EXPECT_EQ(result.exit_code, 1);
        EXPECT_EQ(ScreenRow(result.screen, 24), save.row24);
        EXPECT_EQ(ScreenRow(result.screen, 25), save.row25);
    }
    // The store is shared by the whole test program; an empty one keeps the refusals out of later
    // tests.
    ConnectSettingsStore(SettingsStore{});
}

}  // namespace
