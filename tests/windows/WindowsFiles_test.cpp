// The host's file system on Windows, on real folders: listings, regular
// files only, Windows errors as DOS statuses, and DOS paths resolved
// through the folder store to the file the user named.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/host/HostFileSystem.h"
#include "platform/dos/DosPaths.h"
#include "platform/host/HostFiles.h"
#include "platform/windows/WideText.h"
#include "platform/windows/WindowsErrors.h"
#include "platform/windows/WindowsPaths.h"
#include "tests/support/ProgramRun.h"

namespace {

std::string Lower(std::string text) {
    for (char& ch : text) {
        if (ch >= 'A' && ch <= 'Z') ch = static_cast<char>(ch - 'A' + 'a');
    }
    return text;
}

// The 8.3 name the file system keeps for the entry at a Windows path (Wine
// makes one up for every long name), upper case.
std::string KeptShortName(const std::wstring& path) {
    wchar_t short_path[32768];
    const DWORD length = GetShortPathNameW(path.c_str(), short_path, 32768);
    std::wstring wide(short_path, length);
    std::string leaf;
    for (std::size_t at = wide.rfind(L'\\') + 1; at < wide.size(); ++at) {
        const wchar_t ch = wide[at];
        leaf += static_cast<char>((ch >= L'a' && ch <= L'z') ? ch - L'a' + L'A' : ch);
    }
    return leaf;
}

std::wstring WindowsFormOf(const std::string& tree_path) {
    char current[MAX_PATH];
    GetCurrentDirectoryA(MAX_PATH, current);
    char windows_path[4096];
    WindowsPathOf(tree_path.c_str(), current[0], windows_path, sizeof windows_path);
    wchar_t wide[4096];
    WideFromUtf8(windows_path, wide, 4096);
    return wide;
}

bool TakeInto(void* context, const char* name, const char*) {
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
    // By the 8.3 name Windows keeps for it an entry is there, but not by its
    // own name: that name may be another entry's alias here.
    const std::string kept = KeptShortName(WindowsFormOf(tree.Root() + "/Customers 2024.dbf"));
    ASSERT_NE(kept, "CUSTOMERS 2024.DBF");
    EXPECT_FALSE(HostEntryExists((tree.Root() + "/" + kept).c_str()));
    EXPECT_TRUE(HostEntryExists((tree.Root() + "/customers 2024.DBF").c_str()));  // its own name, in any case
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
        {32, 32, 32},    // a sharing violation: DOS's own
        {33, 33, 33},    // a lock violation: DOS's own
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
    SetDriveRoot(drives.drives[0], tree.Root().c_str());
    ClearFolderStore();
    HostPath host_path;
    // By the 8.3 name the file system keeps (the alias given here where it keeps none).
    const std::string short_name = KeptShortName(WindowsFormOf(tree.Root() + "/data/Customers 2024.dbf"));
    ASSERT_FALSE(short_name.empty());
    EXPECT_EQ(ResolveDosPath(PathText(("\\DATA\\" + short_name).c_str()), drives, HostFolders(), host_path), 0);
    // The file system does not tell case apart: a folder named as typed is that folder.
    EXPECT_EQ(Lower(host_path.text), Lower(tree.Root() + "/data/Customers 2024.dbf"));
    EXPECT_EQ(ResolveDosPath(PathText("\\DATA\\cust.dbf"), drives, HostFolders(), host_path), 0);
    EXPECT_EQ(Lower(host_path.text), Lower(tree.Root() + "/data/CUST.DBF"));
}

// A folder far below the temporary one, its path longer than Windows
// takes without the long form, made and removed in that form.
struct DeepFolder {
    std::vector<std::wstring> levels;  // each folder's long form, the deepest last
    std::string tree_path;             // the deepest, in the tree's form

    explicit DeepFolder(const std::string& root) : tree_path(root) {
        for (int i = 0; i < 6; ++i) {
            tree_path += "/" + std::string(60, static_cast<char>('a' + i));
            levels.push_back(L"\\\\?\\" + WindowsFormOf(tree_path));
            CreateDirectoryW(levels.back().c_str(), nullptr);
        }
    }
    void File(const char* name, const std::string& bytes) {
        const std::wstring path = levels.back() + L"\\" + std::wstring(name, name + std::strlen(name));
        const HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
        DWORD written = 0;
        WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
        CloseHandle(file);
        files.push_back(path);
    }
    ~DeepFolder() {
        for (const std::wstring& file : files) DeleteFileW(file.c_str());
        for (auto level = levels.rbegin(); level != levels.rend(); ++level) RemoveDirectoryW(level->c_str());
    }
    std::vector<std::wstring> files;
};

// Every call on a path longer than 260 characters reaches the entry named,
// in the long form: the listing, the look at an entry, the open and the
// read, and a DOS path resolved to it by its 8.3 names.
TEST(WindowsFiles, PathsLongerThanWindowsTakesReachTheirOwnFile) {
    TempFolderTree tree;
    DeepFolder deep(tree.Root());
    ASSERT_GT(deep.tree_path.size(), 300u);
    deep.File("Customers 2024.dbf", "deep");
    ASSERT_TRUE(HostIsFolder(deep.tree_path.c_str()));
    std::vector<std::string> names;
    ASSERT_EQ(HostReadFolder(deep.tree_path.c_str(), TakeInto, &names), FolderRead::Whole);
    EXPECT_EQ(names, std::vector<std::string>{"Customers 2024.dbf"});
    const std::string file = deep.tree_path + "/Customers 2024.dbf";
    EXPECT_TRUE(HostEntryExists(file.c_str()));
    EXPECT_FALSE(HostEntryExists((deep.tree_path + "/Customers 2023.dbf").c_str()));
    int handle = -1;
    ASSERT_EQ(HostOpenRegularFile(file.c_str(), 0, handle), 0);
    char bytes[8] = {};
    std::uint16_t status = 0;
    EXPECT_EQ(HostReadFile(handle, bytes, sizeof bytes, status), 4);
    EXPECT_EQ(std::string(bytes), "deep");
    HostCloseFile(handle);
    EXPECT_EQ(HostOpenRegularFile((deep.tree_path + "/none.dbf").c_str(), 0, handle), 2);

    DriveTable drives;
    drives.current = 'C';
    drives.drives[0].letter = 'C';
    SetDriveRoot(drives.drives[0], tree.Root().c_str());
    ClearFolderStore();
    std::string dos_path;
    for (const std::wstring& level : deep.levels) dos_path += "\\" + KeptShortName(level);
    dos_path += "\\" + KeptShortName(deep.files.back());
    HostPath host_path;
    ASSERT_EQ(ResolveDosPath(PathText(dos_path.c_str()), drives, HostFolders(), host_path), 0) << dos_path;
    EXPECT_EQ(Lower(host_path.text), Lower(file));
}

}  // namespace
