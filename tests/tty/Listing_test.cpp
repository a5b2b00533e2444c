// The listing on a real terminal, as a user sees it: the CUSTOMER table's
// characters and colours, no cell in the terminal's own colours, the
// monochrome display, the ASCII glyphs of a
// locale without UTF-8, and field names that hold terminal controls.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "tests/support/TmuxTerminal.h"
#include "tests/tty/Flds100Run.h"
#include "tests/tty/Pictures.h"
#include "tools/TableWriter.h"

namespace {

// Its colours: F the frame (light blue on black), L the labels (light red
// on black), V the values (white on black), _ a blank on black, . the
// shell's prompt in the terminal's own colours. The path is 27 characters
// long in every test folder.
const char* const kCustomerColours = R"(FFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFF
F_LLLL_L_VVVVVVVVVVVVVVVVVVVVVVVVVVV___________________________________________F
FFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFF
F_LLLLLL_L___V__LLLLLLL_L________VVV__LLLLLL_LLLLLL_L__VV__LLLLLLL_L__VV_VVVV__F
FFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFF
F_LLLLL_LLLL______________LLLL_LLL_LLL_FF_LLLLL_LLLL______________LLLL_LLL_LLL_F
FFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFF
F_VVVV_____________________V____VV__V__FF______________________________________F
F_VVVV_____________________V____VV__V__FF______________________________________F
F_VVVVVVV__________________V____VV__V__FF______________________________________F
F_VVVVV____________________V_____V__V__FF______________________________________F
F_VVVVVV___________________V_____V__V__FF______________________________________F
F______________________________________FF______________________________________F
F______________________________________FF______________________________________F
F______________________________________FF______________________________________F
F______________________________________FF______________________________________F
F______________________________________FF______________________________________F
F______________________________________FF______________________________________F
F______________________________________FF______________________________________F
F______________________________________FF______________________________________F
F______________________________________FF______________________________________F
F______________________________________FF______________________________________F
F______________________________________FF______________________________________F
FFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFF
.
)";

class TtyListing : public TmuxTest {};

// The listing's characters and colours, in the 16 ANSI colours and in
// 24-bit colour: the PC's light blue, light red and white on black.
TEST_F(TtyListing, CustomerCharactersAndColours) {
    struct Case {
        const char* label;
        const char* environment;
        std::map<std::string, char> legend;
    };
    const Case cases[] = {
        {"16 ANSI colours", "",
         {{"94|40|", 'F'}, {"91|40|", 'L'}, {"97|40|", 'V'}, {"blank|40", '_'}}},
        {"24-bit colour", "COLORTERM=truecolor",
         {{"38;2;85;85;255|48;2;0;0;0|", 'F'},
          {"38;2;255;85;85|48;2;0;0;0|", 'L'},
          {"38;2;255;255;255|48;2;0;0;0|", 'V'},
          {"blank|48;2;0;0;0", '_'}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        TmuxTerminal terminal(80, 25);
        ASSERT_TRUE(terminal.Ready());
        ASSERT_TRUE(terminal.CopyIn(SamplePath("customer.dbf")));
        terminal.Start({"customer", c.environment, ""});
        ASSERT_TRUE(terminal.WaitForEnd()) << Rows(terminal.Screen());
        EXPECT_EQ(terminal.ExitStatus(), 0);
        const Screen expected = ScreenOf(kCustomerListing, "$", terminal.DosFolder() + "\\CUSTOMER.DBF");
        EXPECT_EQ(terminal.Screen(), expected) << Rows(terminal.Screen());
        const Screen colours = StylePlane(terminal.Capture(), c.legend);
        EXPECT_EQ(colours, Picture(kCustomerColours)) << Rows(colours);
        EXPECT_TRUE(TerminalRestored(terminal));
    }
}

// Every cell of the drawn screen in the program's own colours, whatever
// the terminal's theme: at the 100-field listing's first prompt, row 25
// around the prompt is 07h (the console's), light grey on black too, and
// no cell of the 25 rows takes the terminal's own foreground or background.
TEST_F(TtyListing, NoCellInTheTerminalsOwnColours) {
    for (const char* environment : {"", "COLORTERM=truecolor"}) {
        SCOPED_TRACE(environment);
        TmuxTerminal terminal(80, 25);
        ASSERT_TRUE(terminal.Ready());
        ASSERT_TRUE(terminal.CopyIn(SamplePath("flds100.dbf")));
        terminal.Start({"flds100", environment, ""});
        ASSERT_TRUE(terminal.WaitForText("Any Key to Continue")) << Rows(terminal.Screen());
        const std::vector<std::vector<StyledCell>> cells = CellStyles(terminal.Capture());
        ASSERT_GE(cells.size(), 25u);
        for (std::size_t row = 0; row < 25; ++row) {
            SCOPED_TRACE("row " + std::to_string(row + 1));
            ASSERT_EQ(cells[row].size(), 80u);
            for (std::size_t column = 0; column < 80; ++column) {
                const StyledCell& cell = cells[row][column];
                EXPECT_NE(cell.background, "") << "column " << column + 1;
                if (cell.text != " ") {
                    EXPECT_NE(cell.style.rfind("|", 0), 0u) << "column " << column + 1;
                }
            }
        }
        EXPECT_EQ(cells[24][0].background, environment[0] == '\0' ? "40" : "48;2;0;0;0");
        terminal.Keys({"Escape"});
        ASSERT_TRUE(terminal.WaitForEnd()) << Rows(terminal.Screen());
        EXPECT_TRUE(TerminalRestored(terminal));
    }
}

// NO_COLOR: the monochrome display, on which the listing is white on black
// (07h with intensity): every character bold in the terminal's own colours,
// no colour code at all.
TEST_F(TtyListing, MonochromeWithNoColor) {
    TmuxTerminal terminal(80, 25);
    ASSERT_TRUE(terminal.Ready());
    ASSERT_TRUE(terminal.CopyIn(SamplePath("customer.dbf")));
    terminal.Start({"customer", "NO_COLOR=1", ""});
    ASSERT_TRUE(terminal.WaitForEnd()) << Rows(terminal.Screen());
    EXPECT_EQ(terminal.ExitStatus(), 0);
    const Screen screen = terminal.Screen();
    EXPECT_EQ(screen, ScreenOf(kCustomerListing, "$", terminal.DosFolder() + "\\CUSTOMER.DBF"))
        << Rows(screen);
    // Every character of rows 1 to 24 bold, every blank on the terminal's
    // own background.
    const Screen styles = StylePlane(terminal.Capture(), {{"||1,", 'B'}});
    ASSERT_GE(styles.size(), 24u);
    for (std::size_t row = 0; row < 24; ++row) {
        SCOPED_TRACE("row " + std::to_string(row + 1));
        EXPECT_EQ(styles[row].find_first_not_of("B "), std::string::npos) << Rows(styles);
        EXPECT_EQ(styles[row].size(), 80u) << Rows(styles);
    }
    EXPECT_TRUE(TerminalRestored(terminal));
}

// In a locale without UTF-8 the frame is drawn in ASCII and no byte above
// 7Fh reaches the terminal.
TEST_F(TtyListing, AsciiGlyphsWithoutUtf8) {
    TmuxTerminal terminal(80, 25, "");
    ASSERT_TRUE(terminal.Ready());
    ASSERT_TRUE(terminal.CopyIn(SamplePath("customer.dbf")));
    terminal.Start({"customer", "", ""});
    ASSERT_TRUE(terminal.WaitForEnd()) << Rows(terminal.Screen());
    EXPECT_EQ(terminal.ExitStatus(), 0);
    const Screen expected = Picture(R"(+------------------------------------------------------------------------------+
| File : {path}|
+------------------------------------------------------------------------------+
| Fields :   5  Records :        987  Record Length :  70  Updated :  3/ 7/89  |
+--------------------------------------++--------------------------------------+
| Field Name              Type Len Dec || Field Name              Type Len Dec |
+--------------------------------------++--------------------------------------+
| NAME                     C    30  0  ||                                      |
)", terminal.DosFolder() + "\\CUSTOMER.DBF");
    EXPECT_EQ(RowsOf(terminal.Screen(), 1, 8), expected) << Rows(terminal.Screen());
    const std::string capture = terminal.Capture();
    for (unsigned char c : capture) {
        if (c > 0x7F) {
            ADD_FAILURE() << "a byte above 7Fh on the screen:\n" << capture;
            break;
        }
    }
    EXPECT_TRUE(TerminalRestored(terminal));
}

// Field names holding terminal controls show as their glyphs: ESC [ 2 J, a
// BEL, an OSC that would set the title (7-bit, unended, and 8-bit with its
// string terminator), an 8-bit CSI, a reset (ESC c) and a DEL. (A name takes
// a control byte below 1Fh only as its first byte.) The line above the
// listing stays, the title is as it was, nothing else changes.
TEST_F(TtyListing, ControlBytesInFieldNamesShowAsGlyphs) {
    TmuxTerminal terminal(80, 30);
    ASSERT_TRUE(terminal.Ready());
    TableLayout layout;
    layout.fields = {
        {"\x1b[2JCLEAR", 'C', 10, 0},
        {"\x07" "BELL", 'C', 10, 0},
        {"\x1b]0;OWNED", 'C', 10, 0},
        {"\x9d" "0;OWNED\x9c", 'C', 10, 0},
        {"\x9b" "31mRED", 'C', 10, 0},
        {"\x1b" "c", 'C', 10, 0},
        {"A\x7f" "B", 'C', 10, 0},
    };
    ASSERT_TRUE(WriteTable(terminal.Folder() + "/HOSTILE.DBF", layout));
    const std::string title_before = terminal.Title();
    terminal.Start({"hostile", "", "echo THE LINE ABOVE"});
    ASSERT_TRUE(terminal.WaitForEnd()) << Rows(terminal.Screen());
    // Names that are not printable are findings: not a whole table.
    EXPECT_EQ(terminal.ExitStatus(), 1);
    const Screen screen = terminal.Screen();
    EXPECT_EQ(RowsOf(screen, 1, 1), Picture("THE LINE ABOVE\n"));
    EXPECT_EQ(RowsOf(screen, 9, 13), Picture(R"(║ ←[2JCLEAR                C    10  0  ║║                                      ║
║ •BELL                    C    10  0  ║║                                      ║
║ ←]0;OWNED                C    10  0  ║║                                      ║
║ ¥0;OWNED£                C    10  0  ║║                                      ║
║ ¢31mRED                  C    10  0  ║║                                      ║
║ ←c                       C    10  0  ║║                                      ║
║ A⌂B                      C    10  0  ║║                                      ║
║ Name of field 1 is not printable     ║║                                      ║
║ Name of field 2 is not printable     ║║                                      ║
║ Name of field 3 is not printable     ║║                                      ║
║ Name of field 6 is not printable     ║║                                      ║
║ Name of field 7 is not printable     ║║                                      ║
║                                      ║║                                      ║
)")) << Rows(screen);
    EXPECT_EQ(RowsOf(screen, 25, 2), Picture(R"(╙──────────────────────────────────────╨╨──────────────────────────────────────╜
$
)")) << Rows(screen);
    EXPECT_EQ(terminal.Title(), title_before);
    EXPECT_TRUE(TerminalRestored(terminal));
}

// Control bytes in the argument (the table's name) reach the terminal as
// no control either: the open failure's report is one line under the line
// above it, and the title stays.
TEST_F(TtyListing, ControlBytesInTheArgumentShowAsNoControl) {
    TmuxTerminal terminal(80, 25);
    ASSERT_TRUE(terminal.Ready());
    const std::string title_before = terminal.Title();
    terminal.Start({"\"$(printf 'X\\033[2J\\007\\033]0;OWNED\\007Y')\"", "", "echo THE LINE ABOVE"});
    ASSERT_TRUE(terminal.WaitForEnd()) << Rows(terminal.Screen());
    EXPECT_EQ(terminal.ExitStatus(), 1);  // the table was not listed
    const Screen screen = terminal.Screen();
    EXPECT_EQ(RowsOf(screen, 1, 1), Picture("THE LINE ABOVE\n")) << Rows(screen);
    EXPECT_EQ(RowsOf(screen, 2, 1)[0].rfind("Error Reported #   2 File Not Found : ", 0), 0u)
        << Rows(screen);
    EXPECT_EQ(RowsOf(screen, 3, 1), Picture("$\n")) << Rows(screen);
    EXPECT_EQ(terminal.Title(), title_before);
    EXPECT_TRUE(TerminalRestored(terminal));
}

}  // namespace
