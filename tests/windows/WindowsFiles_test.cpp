// The host's file system on Windows, on real folders: listings, regular
// files only, Windows errors as DOS statuses, and DOS paths resolved
// through the folder store to the file the user named.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/host/HostFileSystem.h"
#include "platform/dos/DosPaths.h"
#include "platform/host/HostFiles.h"
#include "platform/windows/WindowsErrors.h"
#include "tests/support/ProgramRun.h"

namespace {

std::string Lower(std::string text) {
    for (char& ch : text) {
        if (ch >= 'A' && ch <= 'Z') ch = static_cast<char>(ch - 'A' + 'a');
    }
    return text;
}

bool TakeInto(void* context, const char* name) {
    static_cast<std::vector<std::string>*>(context)->push_back(name);
    return true;
}

TEST(WindowsFiles, FolderListedWithLongAndNonAsciiNames) {
    TempFolderTree tree;
    tree.File("CUSTOMER.DBF", {1});
    tree.File("Customers 2024.dbf", {2});
    tree.File("Gr\xC3\xB6\xC3\x9F" "e.dbf", {3});
    tree.Folder("sub");
    std::vector<std::string> names;
    ASSERT_EQ(HostReadFolder(tree.Root().c_str(), TakeInto, &names), FolderRead::Whole);
    std::sort(names.begin(), names.end());
    const std::vector<std::string> expected{"CUSTOMER.DBF", "Customers 2024.dbf",
                                            "Gr\xC3\xB6\xC3\x9F" "e.dbf", "sub"};
    EXPECT_EQ(names, expected);
    EXPECT_EQ(HostReadFolder((tree.Root() + "/nothing").c_str(), TakeInto, &names), FolderRead::NotOpened);
    EXPECT_TRUE(HostIsFolder((tree.Root() + "/sub").c_str()));
    EXPECT_FALSE(HostIsFolder((tree.Root() + "/CUSTOMER.DBF").c_str()));
    EXPECT_TRUE(HostEntryExists((tree.Root() + "/CUSTOMER.DBF").c_str()));
    EXPECT_FALSE(HostEntryExists((tree.Root() + "/NONE.DBF").c_str()));
}

struct OpenCase {
    const char* relative;
    std::uint16_t status;
    const char* why;
};

TEST(WindowsFiles, OnlyRegularFilesOpenAndErrorsAreDosStatuses) {
    TempFolderTree tree;
    tree.File("T.DBF", {'a', 'b', 'c'});
    tree.Folder("FOLDER");
    const OpenCase cases[] = {
        {"T.DBF", 0, "a regular file"},
        {"FOLDER", 5, "a folder is refused"},
        {"NONE.DBF", 2, "no such file"},
        {"GONE/T.DBF", 3, "no such folder on the way"},
        {"NUL", 5, "a device name is no file"},
        {"CON", 5, "nor is the console"},
    };
    for (const OpenCase& c : cases) {
        SCOPED_TRACE(c.why);
        int handle = -1;
        const std::string path = tree.Root() + "/" + c.relative;
        EXPECT_EQ(HostOpenRegularFile(path.c_str(), 0, handle), c.status);
        if (c.status != 0) continue;
        char bytes[8] = {};
        std::uint16_t status = 0;
        EXPECT_EQ(HostReadFile(handle, bytes, sizeof bytes, status), 3);
        EXPECT_EQ(std::string(bytes), "abc");
        EXPECT_EQ(HostReadFile(handle, bytes, sizeof bytes, status), 0);  // the end, no error
        HostCloseFile(handle);
    }
}

TEST(WindowsFiles, ReadOnlyFileOpensForReadingOnly) {
    TempFolderTree tree;
    tree.File("RO.DBF", {1, 2});
    tree.ReadOnly("RO.DBF");
    int handle = -1;
    const std::string path = tree.Root() + "/RO.DBF";
    ASSERT_EQ(HostOpenRegularFile(path.c_str(), 0, handle), 0);
    HostCloseFile(handle);
    EXPECT_EQ(HostOpenRegularFile(path.c_str(), 2, handle), 5);
}

struct ErrorCase {
    unsigned long error;
    std::uint16_t open_status;
    std::uint16_t read_status;
};

TEST(WindowsFiles, WindowsErrorsAsDosStatuses) {
    const ErrorCase cases[] = {
        {2, 2, 100},     // file not found
        {3, 3, 100},     // path not found
        {4, 4, 100},     // too many open files
        {5, 5, 100},     // access denied
        {32, 5, 100},    // a sharing violation: access denied
        {123, 3, 100},   // a name Windows refuses: no such path
        {206, 3, 100},   // a name too long
        {15, 3, 100},    // no such drive
        {21, 152, 152},  // drive not ready
        {23, 100, 100},  // a CRC error: the disk failed
        {1784, 5, 100},  // anything else: access denied, or a read error
    };
    for (const ErrorCase& c : cases) {
        SCOPED_TRACE(c.error);
        EXPECT_EQ(DosStatusOfWindowsError(c.error), c.open_status);
        EXPECT_EQ(DosStatusOfWindowsReadError(c.error), c.read_status);
    }
}

TEST(WindowsFiles, DosPathsReachTheFileByItsShortNameOrAlias) {
    TempFolderTree tree;
    tree.File("data/Customers 2024.dbf", {1});
    tree.File("data/CUST.DBF", {2});
    DriveTable drives;
    drives.current = 'C';
    drives.drives[0].letter = 'C';
    std::snprintf(drives.drives[0].host_root, kHostPathCapacity, "%s", tree.Root().c_str());
    ClearFolderStore();
    HostPath host_path;
    EXPECT_EQ(ResolveDosPath(PathText("\\DATA\\CUSTOM~1.DBF"), drives, HostFolders(), host_path), 0);
    // The file system does not tell case apart: a folder named as typed is that folder.
    EXPECT_EQ(Lower(host_path.text), Lower(tree.Root() + "/data/Customers 2024.dbf"));
    EXPECT_EQ(ResolveDosPath(PathText("\\DATA\\cust.dbf"), drives, HostFolders(), host_path), 0);
    EXPECT_EQ(Lower(host_path.text), Lower(tree.Root() + "/data/CUST.DBF"));
}

}  // namespace
