// A drive whose current directory is gone: what CurrentDirectory answers and
// what an open of a path relative to it, or from the root, gives.
#include <gtest/gtest.h>

#include <string>

#include "platform/dos/Dos.h"
#include "platform/host/HostFiles.h"

namespace {

template <typename Text>
std::string AsString(const Text& text) {
    return std::string(reinterpret_cast<const char*>(text.chars), text.length);
}

TEST(GoneDirectory, AnsweredByItsNameAndRefusedForRelativePaths) {
    struct Case {
        const char* name;
        const char* directory;  // the text the drive keeps for it
        bool answered;
        const char* dos_path;
        std::uint16_t status;
    } const cases[] = {
        // DOS answers from its own record: the program completes a name
        // against it and the open reports the path it cannot find.
        {"named: a relative path", "TMP\\GONE", true, "CUST.DBF", 3},
        {"named: the drive and a relative path", "TMP\\GONE", true, "C:CUST.DBF", 3},
        {"named: the same folder from the root", "TMP\\GONE", true, "C:\\TMP\\GONE\\CUST.DBF", 3},
        {"named: a file from the root", "TMP\\GONE", true, "C:\\DEV\\NULL", 5},
        // No text could be found for it: no current directory to give.
        {"unnamed", "", false, "CUST.DBF", 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ConnectDisk(HostDisk());
        ClearDrives();
        ASSERT_TRUE(AddDrive('C', "/", c.directory));
        SetCurrentDrive('C');
        MarkDirectoryGone('C');
        PathText directory("unchanged");
        EXPECT_EQ(CurrentDirectory('C', directory), c.answered);
        EXPECT_EQ(AsString(directory), c.answered ? c.directory : "unchanged");
        PathText other("unchanged");
        EXPECT_FALSE(CurrentDirectory('D', other));  // the only drive is C:
        DosFile file;
        AssignFile(file, c.dos_path);
        OpenFile(file, kAccessRead);
        EXPECT_EQ(TakeIoStatus(), c.status);
        EXPECT_FALSE(file.open);
    }
    // Set up again, the drive has its directory back.
    ASSERT_TRUE(AddDrive('C', "/", "DEV"));
    DosFile file;
    AssignFile(file, "NULL");
    OpenFile(file, kAccessRead);
    EXPECT_EQ(TakeIoStatus(), 5);  // found, and refused for not being a file
    ConnectDisk(HostDisk());
    ClearDrives();
}

}  // namespace
