// The information screen: its eight lines in place and in their colours,
// the stored colour pairs on a monochrome display too, row 25 kept, and the
// end of the run a second later.
#include "driver/InfoScreen.h"

#include <gtest/gtest.h>

#include <string>

#include "run/ColourScheme.h"
#include "platform/test/TestMachine.h"
#include "tests/driver/DriverRun.h"
#include "tests/support/Pictures.h"

namespace {

using Page = std::array<std::uint8_t, kVideoPageBytes>;

// Rows 1 to 24 with trailing blanks removed, one line end after each.
std::string Rows1To24(const Page& page) {
    std::string rows;
    for (int row = 1; row <= 24; ++row) rows += ScreenRow(page, row) + "\n";
    return rows;
}

// One letter per cell: the attributes the screen uses, '?' for any other.
std::string AttrRow(const Page& page, int row) {
    std::string letters;
    for (int column = 1; column <= 80; ++column) {
        switch (AttrAt(page, column, row)) {
            case 0x0F: letters += '.'; break;  // white on black, the cleared rows
            case 0x0E: letters += 'Y'; break;  // yellow on black
            case 0x0D: letters += 'M'; break;  // light magenta on black
            case 0x0B: letters += 'B'; break;  // light cyan on black
            case 0x09: letters += '9'; break;  // the stored frame pair
            case 0x0C: letters += 'C'; break;  // the stored label pair
            case 0x1E: letters += 'f'; break;  // 14 on 1
            case 0x4A: letters += 'd'; break;  // 10 on 4
            case 0x70: letters += 'l'; break;  // 0 on 7
            default: letters += '?'; break;
        }
    }
    return letters;
}

std::string Cells(char letter, int count) { return std::string(static_cast<std::size_t>(count), letter); }

// Rows 1 to 24 covered with a pattern, row 25 showing the typed command.
Page ScreenBefore() {
    Page page{};
    for (std::size_t i = 0; i < kVideoPageBytes; i += 2) {
        page[i] = 'x';
        page[i + 1] = 0x4E;
    }
    const std::string typed = "C:\\DATA>STRUVU /I";
    for (std::size_t column = 0; column < 80; ++column) {
        const std::size_t at = (24 * 80 + column) * 2;
        page[at] = column < typed.size() ? static_cast<std::uint8_t>(typed[column]) : ' ';
        page[at + 1] = 0x07;
    }
    return page;
}

struct InfoCase {
    const char* what;
    AdapterModel adapter;
    std::uint8_t video_mode;
    ColourSet current_set;
    std::uint8_t normal_start;  // the normal cursor shape of the mode
    std::uint8_t normal_end;
    const char* rows_17_to_22;  // attribute letters, one line end after each row
};

class InfoScreen : public StoredColoursTest {};

TEST_F(InfoScreen, DrawsEightCentredLinesInTheirColoursAndEndsASecondLater) {
    const ColourSet stored = ColourSettings.current_set;
    const ColourSet changed{{14, 1}, {10, 4}, {0, 7}};
    const std::string stored_rows = Cells('.', 80) + "\n" +                                 // 17
                                    Cells('.', 27) + Cells('9', 25) + Cells('.', 28) + "\n" +  // 18
                                    Cells('.', 30) + Cells('9', 19) + Cells('.', 31) + "\n" +  // 19
                                    Cells('.', 80) + "\n" +  // 20: the data pair is 0Fh too
                                    Cells('.', 30) + Cells('C', 19) + Cells('.', 31) + "\n" +  // 21
                                    Cells('.', 80) + "\n";                                 // 22
    const std::string changed_rows = Cells('.', 80) + "\n" +
                                     Cells('.', 27) + Cells('f', 25) + Cells('.', 28) + "\n" +
                                     Cells('.', 30) + Cells('f', 19) + Cells('.', 31) + "\n" +
                                     Cells('.', 30) + Cells('d', 19) + Cells('.', 31) + "\n" +
                                     Cells('.', 30) + Cells('l', 19) + Cells('.', 31) + "\n" +
                                     Cells('.', 80) + "\n";
    const InfoCase cases[] = {
        {"colour, mode 3", AdapterModel::Vga, 3, stored, 6, 7, stored_rows.c_str()},
        {"monochrome, mode 7", AdapterModel::Mda, 7, stored, 12, 13, stored_rows.c_str()},
        {"a VGA in mode 7", AdapterModel::Vga, 7, stored, 12, 13, stored_rows.c_str()},
        {"changed colours", AdapterModel::Vga, 3, changed, 6, 7, changed_rows.c_str()},
        {"changed colours, mode 7", AdapterModel::Mda, 7, changed, 12, 13, changed_rows.c_str()},
    };
    const Page before = ScreenBefore();
    MemoryFolderTree tree;
    for (const InfoCase& c : cases) {
        SCOPED_TRACE(c.what);
        ColourSettings.current_set = c.current_set;
        TestMachineSetup setup = SetupWith(tree, {"/I"});
        setup.adapter = c.adapter;
        setup.video_mode = c.video_mode;
        setup.set_screen = true;
        setup.screen = before;
        setup.cursor_column = 18;
        setup.cursor_row = 25;
        const TestMachineResult result = RunStruvu(setup);

        EXPECT_EQ(Rows1To24(result.screen), kInformationScreen);
        std::string attrs;
        for (int row = 17; row <= 22; ++row) attrs += AttrRow(result.screen, row) + "\n";
        EXPECT_EQ(attrs, c.rows_17_to_22);
        EXPECT_EQ(AttrRow(result.screen, 1), Cells('.', 34) + Cells('Y', 12) + Cells('.', 34));
        EXPECT_EQ(AttrRow(result.screen, 2), Cells('.', 17) + Cells('M', 46) + Cells('.', 17));
        EXPECT_EQ(AttrRow(result.screen, 15), Cells('.', 10) + Cells('B', 59) + Cells('.', 11));
        EXPECT_EQ(AttrRow(result.screen, 16), Cells('.', 6) + Cells('B', 68) + Cells('.', 6));
        for (int row : {3, 14, 23, 24}) {
            EXPECT_EQ(AttrRow(result.screen, row), Cells('.', 80)) << "row " << row;
        }
        EXPECT_TRUE(std::equal(before.begin() + 24 * 160, before.end(), result.screen.begin() + 24 * 160))
            << "row 25 changed: " << ScreenRow(result.screen, 25);

        EXPECT_EQ(result.delay_ms, 1000u);
        EXPECT_EQ(result.exit_code, 0);
        EXPECT_EQ(result.cursor_column, 1);
        EXPECT_EQ(result.cursor_row, 24);
        EXPECT_EQ(result.cursor_start, c.normal_start);
        EXPECT_EQ(result.cursor_end, c.normal_end);
        EXPECT_EQ(result.keys_read, 0u);
    }
}

// The second is for someone who sees the screen: with standard output
// redirected the same page ends the run at once.
TEST_F(InfoScreen, WaitsItsSecondOnlyWhenTheOutputIsTheScreen) {
    MemoryFolderTree tree;
    for (const bool console : {true, false}) {
        SCOPED_TRACE(console ? "output on the screen" : "output redirected");
        TestMachineSetup setup = SetupWith(tree, {"/I"});
        setup.output_is_console = console;
        const TestMachineResult result = RunStruvu(setup);
        EXPECT_EQ(Rows1To24(result.screen), kInformationScreen);
        EXPECT_EQ(result.delay_ms, console ? 1000u : 0u);
        EXPECT_EQ(result.exit_code, 0);
    }
}

}  // namespace
