// Whole runs: the start-up sequence to the listing and the way out, the
// errors a name on the command line can meet, and the console start-up.
#include "driver/Program.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "run/ColourScheme.h"
#include "run/Run.h"
#include "platform/test/TestMachine.h"
#include "table/DbfStructure.h"
#include "tests/driver/DriverRun.h"
#include "tools/TableWriter.h"

namespace {

// Runs the whole program against tables in a temporary folder tree and checks both what the test
// machine shows and what the run leaves in globals such as DisplayPath, FieldTable and TableFile.
// The runs cover a table listed to the end, names that cannot be opened and a start in a graphics
// mode. Exit codes tell the outcomes apart: 0 for a listing and 1 for a reported name.
template <typename Text>
std::string Str(const Text& text) {
    return std::string(reinterpret_cast<const char*>(text.chars), text.length);
}

// A table of numbered fields, none a memo field (so that it needs no memo
// file beside it).
std::vector<std::uint8_t> Table(std::size_t fields) {
    TableLayout layout;
    layout.fields = NumberedFields(fields);
    for (FieldLayout& field : layout.fields) {
        if (field.type == 'M') field.type = 'C';
    }
    return TableBytes(layout);
}

class ProgramRun : public ::testing::Test {
protected:
    void TearDown() override { ColourSettings = saved; }  // a test changes the stored colours
    const ColourSettingsRecord saved = ColourSettings;
    MemoryFolderTree tree;
};

struct ListingRunCase {
    const char* what;
    AdapterModel adapter;
    std::uint8_t video_mode;
    ColourPair frame;          // stored in the CurrentSet
    // Background times 16 plus foreground: 14 on 1 gives 1Eh. In mode 7 the stored pair does not
    // count and white on black gives 0Fh.
    std::uint8_t frame_attr;   // the listing frame's attribute
    std::uint8_t normal_start;
    std::uint8_t normal_end;
};

TEST_F(ProgramRun, ListsTheTableClosesItAndLeavesTheCursorAtRow24) {
    TableLayout customer;
    customer.fields = CustomerFields();
    tree.File("DATA/CUSTOMER.DBF", TableBytes(customer));
    const ListingRunCase cases[] = {
        {"stored colours", AdapterModel::Vga, 3, {9, 0}, 0x09, 6, 7},
        {"frame 14 on 1", AdapterModel::Vga, 3, {14, 1}, 0x1E, 6, 7},
        {"monochrome", AdapterModel::Mda, 7, {14, 1}, 0x0F, 12, 13},
    };
    for (const ListingRunCase& c : cases) {
        SCOPED_TRACE(c.what);
        // Set in every case, so no frame colour carries over from the case before.
        ColourSettings.current_set.frame = c.frame;
        TestMachineSetup setup = SetupWith(tree, {"customer"});
        setup.adapter = c.adapter;
        setup.video_mode = c.video_mode;
        const TestMachineResult result = RunStruvu(setup);

        EXPECT_EQ(result.exit_code, 0);
        EXPECT_EQ(result.console_text, "");
        EXPECT_EQ(Str(DisplayPath), "C:\\DATA\\CUSTOMER.DBF");
        EXPECT_TRUE(ReadStatus.ok);
        EXPECT_EQ(FieldTable.field_count, 5);
        EXPECT_FALSE(TableFile.open);  // closed before the way out
        EXPECT_TRUE(result.page_drawn);
        // The top left cell belongs to the listing's frame.
        EXPECT_EQ(AttrAt(result.screen, 1, 1), c.frame_attr);
        EXPECT_EQ(result.cursor_column, 1);
        EXPECT_EQ(result.cursor_row, 24);
        EXPECT_EQ(result.cursor_start, c.normal_start);
        EXPECT_EQ(result.cursor_end, c.normal_end);
    }
}

// Two names, two listings in turn: the first waits at the prompt (no key
// can come here, so the run goes on), then the second is drawn.
TEST_F(ProgramRun, ListsEachOfTwoNamesInTurn) {
    tree.File("DATA/CUST.DBF", Table(3));
    tree.File("DATA/SALES.DBF", Table(7));
    const TestMachineResult result = RunStruvu(SetupWith(tree, {"CUST", "SALES"}));
    EXPECT_EQ(result.exit_code, 0);
    ASSERT_EQ(result.shown.size(), 2u);
    EXPECT_NE(ScreenRow(result.shown[0].screen, 2).find("C:\\DATA\\CUST.DBF"), std::string::npos);
    EXPECT_NE(ScreenRow(result.shown[0].screen, 25).find("Any Key to Continue [ESC to Quit]"), std::string::npos);
    EXPECT_NE(ScreenRow(result.shown[1].screen, 2).find("C:\\DATA\\SALES.DBF"), std::string::npos);
    EXPECT_EQ(Str(DisplayPath), "C:\\DATA\\SALES.DBF");
    EXPECT_EQ(FieldTable.field_count, 7);
}

// What ends a listing ends the run, whichever table it came in: a quit key
// at a page prompt (status 0) or the break there (255), and the next table
// is not listed; a report ends only its table, and the next follows.
TEST_F(ProgramRun, AQuitOrABreakEndsEveryListingAReportOnlyItsTable) {
    tree.File("DATA/WIDE.DBF", Table(40));  // two pages: a prompt inside the table
    tree.File("DATA/SALES.DBF", Table(7));
    struct Case {
        const char* what;
        std::vector<std::string> args;
        std::vector<int> keys;
        int exit_code;
        const char* last_listed;
    } const cases[] = {
        {"Esc at the first table's prompt", {"WIDE", "SALES"}, {27}, 0, "C:\\DATA\\WIDE.DBF"},
        {"the break there", {"WIDE", "SALES"}, {kScriptedBreak}, 255, "C:\\DATA\\WIDE.DBF"},
        {"a space, then Esc between the tables", {"WIDE", "SALES"}, {' ', 27}, 0, "C:\\DATA\\WIDE.DBF"},
        {"a report, then the next table", {"NOSUCH", "SALES"}, {}, 1, "C:\\DATA\\SALES.DBF"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TestMachineSetup setup = SetupWith(tree, c.args);
        setup.keys = c.keys;
        const TestMachineResult result = RunStruvu(setup);
        EXPECT_EQ(result.exit_code, c.exit_code);
        EXPECT_EQ(Str(DisplayPath), c.last_listed);
    }
}

struct ReportRunCase {
    std::vector<std::string> args;
    std::string report;
};

TEST_F(ProgramRun, ReportsANameThatCannotBeOpened) {
    tree.Folder("DATA/SUB.DBF");
    std::string long_arg;
    for (int i = 0; i < 20; ++i) long_arg += "\\FOLDER789";
    const ReportRunCase cases[] = {
        {{"NOSUCH"}, "Error Reported #   2 File Not Found : C:\\DATA\\NOSUCH.DBF\r\n"},
        {{"NODIR\\CUST"}, "Error Reported #   3 Path Not Found : C:\\DATA\\NODIR\\CUST.DBF\r\n"},
        {{"Q:CUST"}, "Error Reported #   3 Path Not Found : Q:\\CUST.DBF\r\n"},
        {{"SUB"}, "Error Reported #   5 Is A Folder : C:\\DATA\\SUB.DBF\r\n"},
        // The path in the report is the one looked for, whole.
        {{long_arg}, "Error Reported #   3 Path Not Found : C:" + long_arg + ".DBF\r\n"},
    };
    for (const ReportRunCase& c : cases) {
        SCOPED_TRACE(c.args.back());
        const TestMachineResult result = RunStruvu(SetupWith(tree, c.args));
        EXPECT_EQ(result.exit_code, 1);
        EXPECT_EQ(result.console_text, c.report);
        EXPECT_FALSE(result.page_drawn);
        EXPECT_EQ(result.cursor_column, 1);  // under the report, which wraps at column 80
        EXPECT_EQ(result.cursor_row, (c.report.size() - 2 + 79) / 80 + 1);
        EXPECT_EQ(result.cursor_start, 6);
        EXPECT_EQ(result.cursor_end, 7);
    }
}

TEST_F(ProgramRun, SwitchesAGraphicsModeToColourTextBeforeAnythingIsWritten) {
    // No arguments, so the run ends with the usage text and needs no table.
    TestMachineSetup setup = SetupWith(tree, {});
    setup.video_mode = 0x12;
    const TestMachineResult result = RunStruvu(setup);
    EXPECT_EQ(result.video_mode, 3);
    EXPECT_EQ(result.console_text, kUsageText);
    // Setting a video mode clears the screen, so the text is still there only if the switch came
    // before it.
    EXPECT_EQ(ScreenRow(result.screen, 1), "Syntax : STRUVU filename[.DBF]");
}

}  // namespace
