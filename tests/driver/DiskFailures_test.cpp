// A table the disk fails on, as the user sees it: the run reports the DOS
// status and ends with 1, whether the open is refused or a read fails part
// way through the descriptors. On the memory disk, where the test says
// what fails and where.
#include <gtest/gtest.h>

#include <string>

#include "platform/test/TestMachine.h"
#include "tests/driver/DriverRun.h"
#include "tools/TableWriter.h"

namespace {

TEST(DiskFailures, ARefusedOpenAndAFailedReadAreReported) {
    TableLayout table;
    table.fields = NumberedFields(40);  // descriptors past the first 4096 bytes read
    struct Case {
        const char* name;
        void (*fail)(MemoryFolderTree& tree);
        const char* report;
    };
    const Case cases[] = {
        {"the user may not read it", [](MemoryFolderTree& tree) { tree.Unreadable("DATA/T.DBF"); },
         "Error Reported #   5 Access Denied : C:\\DATA\\T.DBF\r\n"},
        {"the disk fails at the first byte", [](MemoryFolderTree& tree) { tree.FailingReads("DATA/T.DBF", 0); },
         "Error Reported # 100 Disk Read Error : C:\\DATA\\T.DBF\r\n"},
        {"the disk fails among the descriptors", [](MemoryFolderTree& tree) { tree.FailingReads("DATA/T.DBF", 600); },
         "Error Reported # 100 Disk Read Error : C:\\DATA\\T.DBF\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MemoryFolderTree tree;
        tree.File("DATA/T.DBF", TableBytes(table));
        c.fail(tree);
        const TestMachineResult result = RunStruvu(SetupWith(tree, {"T"}));
        EXPECT_EQ(result.exit_code, 1);
        EXPECT_EQ(result.console_text, c.report);
    }
}

}  // namespace
