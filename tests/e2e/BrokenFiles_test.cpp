// Files that are not whole dBASE III tables, and names holding control
// bytes: the listing shows what was read, says on the next field row why
// no more is listed, and never lets a table's byte act on the host.
#include <gtest/gtest.h>

#include "tests/support/ChildRun.h"
#include "tests/e2e/Folders.h"
#include "tests/e2e/Screens.h"

namespace {

ChildOutcome ListIn(const ScratchFolder& folder, const std::string& name) {
    ChildRun run;
    run.working_directory = folder.HostPath();
    run.arguments = {name};
    run.input = InputKind::DevNull;
    return RunProgram(run);
}

TableLayout Customer() {
    TableLayout layout;
    layout.record_count = 987;
    layout.record_length = 87;
    layout.fields = CustomerFields();
    return layout;
}

TEST(BrokenFiles, SummaryAsReadAndANoticeOnTheNextFieldRow) {
    ScratchFolder folder;
    ASSERT_FALSE(folder.HostPath().empty());
    TableLayout ten_bytes = Customer();
    ten_bytes.truncate_at = 10;
    TableLayout version_02 = Customer();
    version_02.version = 0x02;  // FoxBASE's dBASE II layout, which the program does not read
    TableLayout inside_field_4 = Customer();
    inside_field_4.truncate_at = 32 * 4 + 20;  // the header, three descriptors, 20 bytes of the fourth

    struct Case {
        const char* name;
        std::vector<std::uint8_t> bytes;
        const char* summary;
        std::vector<std::string> rows;
    };
    const Case cases[] = {
        // Nothing read: a header of zeros, no field.
        {"EMPTY.DBF", {},
         "║ Fields :   0  Records :          0  Record Length :   0  Updated :  0/ 0/ 0  ║",
         {"║ The file is empty                    ║║                                      ║"}},
        // Ten bytes: the date, the record count and the header length arrived,
        // the record length did not.
        {"TEN.DBF", TableBytes(ten_bytes),
         "║ Fields :   5  Records :        987  Record Length :   0  Updated :  3/ 7/89  ║",
         {"║ File ends inside the header          ║║                                      ║"}},
        {"V02.DBF", TableBytes(version_02),
         "║ Fields :   5  Records :        987  Record Length :  87  Updated :  3/ 7/89  ║",
         {"║ Not a dBASE III table (version 02h)  ║║                                      ║"}},
        // Only the descriptors read whole are listed.
        {"CUT4.DBF", TableBytes(inside_field_4),
         "║ Fields :   5  Records :        987  Record Length :  87  Updated :  3/ 7/89  ║",
         {"║ NAME                     C    30  0  ║║                                      ║",
          "║ CITY                     C    20  0  ║║                                      ║",
          "║ BALANCE                  N    10  2  ║║                                      ║",
          "║ File ends inside field 4             ║║                                      ║"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        folder.Write(c.name, c.bytes);
        const ChildOutcome outcome = ListIn(folder, c.name);
        const std::vector<Screen> screens = OutputScreens(outcome.out);
        ASSERT_EQ(screens.size(), 1u) << outcome.out;
        // Row 25 stays blank: the notice is a field row, not a message.
        EXPECT_TRUE(SameScreen(screens[0], ListingScreen(folder.DosPath(c.name), c.summary, c.rows)));
        // The notice also reaches standard error, behind the table's path.
        const std::string& notice = c.rows.back();
        const std::string text = notice.substr(4, notice.find("  ", 4) - 4);
        EXPECT_EQ(outcome.err, folder.DosPath(c.name) + ": " + text + "\n");
        EXPECT_EQ(outcome.exit_code, 1);  // listed as far as it goes: not a whole table
    }
}

// A name beginning with ESC [ 2 J (a terminal's "clear the screen") and one
// beginning with a BEL, and a BEL as a type letter: each byte shows as its
// code page 437 glyph, and the output holds no control byte but the line ends.
// Each name is a finding: not printable.
TEST(BrokenFiles, ControlBytesInNamesShowAsGlyphs) {
    ScratchFolder folder;
    ASSERT_FALSE(folder.HostPath().empty());
    TableLayout layout;
    layout.fields = {{"\x1b[2J", '\x07', 10, 0, 0}, {"\x07" "BELL", 'C', 10, 0, 0}};
    folder.Write("CTRL.DBF", layout);
    const ChildOutcome outcome = ListIn(folder, "ctrl");

    const std::vector<Screen> screens = OutputScreens(outcome.out);
    ASSERT_EQ(screens.size(), 1u) << outcome.out;
    EXPECT_TRUE(SameScreen(
        screens[0],
        ListingScreen(folder.DosPath("CTRL.DBF"),
                      "║ Fields :   2  Records :          0  Record Length :  21  Updated :  3/ 7/89  ║",
                      {"║ ←[2J                     •    10  0  ║║                                      ║",
                       "║ •BELL                    C    10  0  ║║                                      ║",
                       "║ Name of field 1 is not printable     ║║                                      ║",
                       "║ Name of field 2 is not printable     ║║                                      ║"})));
    for (std::size_t i = 0; i < outcome.out.size(); ++i) {
        const auto byte = static_cast<unsigned char>(outcome.out[i]);
        ASSERT_TRUE(byte >= 0x20 || byte == '\n') << "control byte " << int{byte} << " at offset " << i;
    }
    EXPECT_EQ(outcome.exit_code, 1);
}

}  // namespace
