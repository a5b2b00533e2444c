// Whole listings as a user sees them: a table of 300 fields written by the
// table writer and dated 2026, every field once and in order over ten
// pages; and field names in the code page a .cpg file beside the table
// names, the table known by a long host name.
#include <gtest/gtest.h>

#include <cstdio>

#include "tests/support/ChildRun.h"
#include "tests/e2e/Folders.h"
#include "tests/e2e/Screens.h"

namespace {

TEST(WholeListing, ThreeHundredFieldsOverTenPages) {
    ScratchFolder folder;
    ASSERT_FALSE(folder.HostPath().empty());
    TableLayout layout;
    layout.year = 126;
    layout.month = 12;
    layout.day = 24;
    layout.fields = NumberedFields(300);
    folder.Write("F300.DBF", layout);

    const ChildOutcome outcome = RunProgram(KeyAtEveryPrompt(folder.HostPath(), {"f300"}, 9));
    const std::vector<Screen> screens = OutputScreens(outcome.out);
    ASSERT_EQ(screens.size(), 10u) << outcome.out;
    for (std::size_t page = 0; page < screens.size(); ++page) {
        SCOPED_TRACE(testing::Message() << "page " << page + 1);
        EXPECT_EQ(screens[page][1], PathRow(folder.DosPath("F300.DBF")));
        EXPECT_EQ(screens[page][3],
                  "║ Fields : 300  Records :          0  Record Length : 9307 Updated : 12/24/2026║");
        EXPECT_EQ(screens[page][24], page < 9 ? kPromptRow : "");
    }
    // The last page: fields 289 to 300 in the left column.
    EXPECT_EQ(screens.back()[7], "║ FIELD289                 L     1  0  ║║                                      ║");
    EXPECT_EQ(screens.back()[18], "║ FIELD300                 M    10  0  ║║                                      ║");
    EXPECT_EQ(screens.back()[19], "║                                      ║║                                      ║");

    std::vector<std::string> expected;
    for (int i = 1; i <= 300; ++i) {
        char name[16];
        std::snprintf(name, sizeof name, "FIELD%03d", i);
        expected.push_back(name);
    }
    EXPECT_EQ(ListedNames(screens), expected);
    EXPECT_EQ(outcome.err, "");
    EXPECT_EQ(outcome.exit_code, 0);
}

// Names written in code page 1252, which a .cpg beside the table names. The
// table and its .cpg have long host names; the program reaches the .cpg by
// the short alias that goes with the table's.
TEST(WholeListing, NamesInTheCodePageTheCpgFileNames) {
    ScratchFolder folder;
    ASSERT_FALSE(folder.HostPath().empty());
    TableLayout layout;
    layout.fields = {{"Gr\xF6\xDF" "e", 'N', 8, 2}, {"Stra\xDF" "e", 'C', 40}, {"A\xF1o", 'N', 4},
                     {"\x8Cuvre", 'C', 20}, {"PLAIN", 'L', 1}};
    folder.Write("Messungen_2026.dbf", layout);
    const std::string cpg = "ANSI 1252\r\n";
    folder.Write("Messungen_2026.cpg", std::vector<std::uint8_t>(cpg.begin(), cpg.end()));

    const ChildOutcome outcome = RunProgram(TypeAhead(folder.HostPath(), {"Messungen_2026.dbf"}, ""));
    const std::vector<Screen> screens = OutputScreens(outcome.out);
    ASSERT_EQ(screens.size(), 1u) << outcome.out;
    EXPECT_TRUE(SameScreen(screens[0],
                           ListingScreen(folder.DosPath("MESSUNGEN_2026.DBF"),
                                         "║ Fields :   5  Records :          0  Record Length :  74  Updated :  3/ 7/89  ║",
                                         {"║ Größe                    N     8  2  ║║                                      ║",
                                          "║ Straße                   C    40  0  ║║                                      ║",
                                          "║ Año                      N     4  0  ║║                                      ║",
                                          "║ ■uvre                    C    20  0  ║║                                      ║",
                                          "║ PLAIN                    L     1  0  ║║                                      ║"})));
    EXPECT_EQ(outcome.err, "");
    EXPECT_EQ(outcome.exit_code, 0);
}

}  // namespace
