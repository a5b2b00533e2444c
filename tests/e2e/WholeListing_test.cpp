// Whole listings as a user sees them: a table of 300 fields written by the
// table writer and dated 2026, every field once and in order over ten
// pages.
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

}  // namespace
