// The I/O error report: the line for each kind of status, the statuses it
// lets pass, the cursor it restores and the end of the run.
#include "table/IoErrorReport.h"

#include <gtest/gtest.h>

#include <string>

#include "run/Run.h"
#include "platform/dos/Console.h"
#include "platform/dos/Dos.h"
#include "platform/test/TestMachine.h"
#include "screen/Adapter.h"
#include "screen/Cursor.h"
#include "tests/support/ProgramRun.h"

namespace {

std::uint16_t status_to_report = 0;
bool report_returned = false;

// As the reader stands when it reports: the cursor hidden, FullPath set.
void ReportProgram() {
    ConsoleStartUp();
    InitScreen();
    HideCursor();
    ReportIoError(status_to_report);
    report_returned = true;
}

// Sets the program's FullPath directly (tests may set program state).
TestMachineResult Report(std::uint16_t status, const char* full_path) {
    ResetProgramState();
    FullPath = ShortText<79>(full_path);
    status_to_report = status;
    report_returned = false;
    return RunOnTestMachine(TestMachineSetup{}, ReportProgram);
}

struct ReportCase {
    std::uint16_t status;
    const char* line;  // nullptr: the report returns and writes nothing
};

TEST(IoErrorReport, WritesOneLineAndEndsTheRunForStatusesOneTo255) {
    const ReportCase cases[] = {
        {0, nullptr},
        {2, "Error Reported #   2 File Not Found : C:\\DATA\\CUSTOMER.DBF"},
        {3, "Error Reported #   3 Path Not Found : C:\\DATA\\CUSTOMER.DBF"},
        {4, "Error Reported #   4 Too Many Files Open"},
        {5, "Error Reported #   5 Access Denied : C:\\DATA\\CUSTOMER.DBF"},
        {7, "Error Reported #   7 "},
        {32, "Error Reported #  32 Sharing Violation : C:\\DATA\\CUSTOMER.DBF"},
        {33, "Error Reported #  33 Lock Violation : C:\\DATA\\CUSTOMER.DBF"},
        {103, "Error Reported # 103 File Not Found : C:\\DATA\\CUSTOMER.DBF"},
        {106, "Error Reported # 106 Invalid Numeric Format"},
        {152, "Error Reported # 152 Drive Not Ready : C:\\DATA\\CUSTOMER.DBF"},
        {255, "Error Reported # 255 "},
        {256, nullptr},
        {511, nullptr},
    };
    for (const ReportCase& c : cases) {
        SCOPED_TRACE(c.status);
        const TestMachineResult result = Report(c.status, "C:\\DATA\\CUSTOMER.DBF");
        EXPECT_EQ(result.exit_code, c.line == nullptr ? 0 : 1);
        if (c.line == nullptr) {
            EXPECT_TRUE(report_returned);
            EXPECT_EQ(result.console_text, "");
            EXPECT_EQ(result.cursor_start, 14);  // still hidden: not touched
            EXPECT_EQ(result.cursor_end, 0);
        } else {
            EXPECT_FALSE(report_returned);
            EXPECT_EQ(result.console_text, std::string(c.line) + "\r\n");
            EXPECT_EQ(result.cursor_start, 6);
            EXPECT_EQ(result.cursor_end, 7);
            EXPECT_EQ(result.cursor_column, 1);  // at the start of the line after the report
            EXPECT_EQ(result.cursor_row, 2);
        }
    }
}

TEST(IoErrorReport, ALongPathRunsOnToTheNextScreenLine) {
    const std::string path = "C:\\" + std::string(67, 'D') + "\\CUST.DBF";
    ASSERT_EQ(path.size(), 79u);
    const std::string line = "Error Reported #   2 File Not Found : " + path;

    const TestMachineResult result = Report(2, path.c_str());
    EXPECT_EQ(result.console_text, line + "\r\n");
    EXPECT_EQ(ScreenRow(result.screen, 1), line.substr(0, 80));
    EXPECT_EQ(ScreenRow(result.screen, 2), line.substr(80));
    EXPECT_EQ(result.cursor_column, 1);
    EXPECT_EQ(result.cursor_row, 3);
}

}  // namespace
