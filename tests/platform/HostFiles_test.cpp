// DOS paths resolved over a folder tree held in memory: case, ".", "..",
// the current directory, drives, and which status each missing piece gives.
#include "platform/HostFiles.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace {

// Host folders by path, each with its entry names; a folder not in the map
// cannot be listed (it does not exist, or is not a folder).
struct FakeFolders {
    std::map<std::string, std::vector<std::string>> folders;
    std::vector<const char*> handed_out;
};

long ListFake(void* context, const char* folder, const char** names, std::size_t capacity) {
    auto& fake = *static_cast<FakeFolders*>(context);
    const auto found = fake.folders.find(folder);
    if (found == fake.folders.end() || found->second.size() > capacity) return -1;
    for (std::size_t i = 0; i < found->second.size(); ++i) names[i] = found->second[i].c_str();
    return static_cast<long>(found->second.size());
}

class ResolveDosPathTest : public ::testing::Test {
protected:
    void SetUp() override {
        fake.folders = {
            {"/srv", {"data", "Tables", "readme.txt"}},
            {"/srv/data", {"CUSTOMER.DBF", "Mixed.dbf", "MIXED.DBF", "sales", "notes.txt"}},
            {"/srv/data/sales", {"q1.dbf"}},
            {"/srv/Tables", {"Stock.DBF"}},
            {"/", {"dev", "srv"}},
            {"/dev", {"zero"}},
        };
        lister = HostFolderLister{&fake, ListFake};
        workspace = FolderWorkspace{names, short_names, scratch, kCapacity};
        AddTestDrive(0, 'C', "/srv", "DATA");
        AddTestDrive(1, 'D', "/srv/Tables/", "");
        AddTestDrive(2, 'H', "/", "");
        drives.current = 'C';
    }

    void AddTestDrive(int slot, char letter, const char* root, const char* current) {
        DosDrive& drive = drives.drives[slot];
        drive.letter = static_cast<std::uint8_t>(letter);
        std::snprintf(drive.host_root, sizeof drive.host_root, "%s", root);
        drive.current_directory = current;
    }

    static constexpr std::size_t kCapacity = 16;
    FakeFolders fake;
    HostFolderLister lister;
    const char* names[kCapacity] = {};
    ShortName short_names[kCapacity];
    std::uint32_t scratch[ShortNameScratchCount(kCapacity)] = {};
    FolderWorkspace workspace;
    DriveTable drives;
};

TEST_F(ResolveDosPathTest, PathsAndStatuses) {
    struct Case {
        const char* dos_path;
        std::uint16_t status;
        const char* host_path;  // when the status is 0
    };
    const Case cases[] = {
        {"C:\\DATA\\CUSTOMER.DBF", 0, "/srv/data/CUSTOMER.DBF"},
        {"c:\\data\\customer.dbf", 0, "/srv/data/CUSTOMER.DBF"},
        {"C:\\DATA\\NOTES.TXT", 0, "/srv/data/notes.txt"},
        {"C:\\DATA\\SALES\\Q1.DBF", 0, "/srv/data/sales/q1.dbf"},
        // Several names differ only in case: the one written exactly wins,
        // else the first in byte order.
        {"C:\\DATA\\MIXED.DBF", 0, "/srv/data/MIXED.DBF"},
        {"C:\\DATA\\Mixed.dbf", 0, "/srv/data/Mixed.dbf"},
        {"C:\\DATA\\mixed.Dbf", 0, "/srv/data/MIXED.DBF"},
        // The current drive and its current directory.
        {"CUSTOMER.DBF", 0, "/srv/data/CUSTOMER.DBF"},
        {"SALES\\Q1.DBF", 0, "/srv/data/sales/q1.dbf"},
        {"\\README.TXT", 0, "/srv/readme.txt"},
        {"C:CUSTOMER.DBF", 0, "/srv/data/CUSTOMER.DBF"},
        {"D:STOCK.DBF", 0, "/srv/Tables/Stock.DBF"},
        {"d:\\stock.dbf", 0, "/srv/Tables/Stock.DBF"},
        {"H:\\DEV\\ZERO", 0, "/dev/zero"},
        // "." and "..", never above the drive's root.
        {"C:\\DATA\\.\\SALES\\..\\CUSTOMER.DBF", 0, "/srv/data/CUSTOMER.DBF"},
        {"C:\\..\\..\\DATA\\CUSTOMER.DBF", 0, "/srv/data/CUSTOMER.DBF"},
        {"..\\README.TXT", 0, "/srv/readme.txt"},
        {"C:\\DATA\\SALES\\..", 0, "/srv/data"},
        // What is missing decides the status.
        {"C:\\DATA\\NOPE.DBF", 2, ""},
        {"C:\\NOPE\\CUSTOMER.DBF", 3, ""},
        {"C:\\DATA\\NOPE\\Q1.DBF", 3, ""},
        {"Q:\\CUSTOMER.DBF", 3, ""},
        {"C:\\DATA\\", 3, ""},
        {"C:", 3, ""},
        // A folder that cannot be listed passes the name on as written:
        // the host's open finds out what is there.
        {"C:\\README.TXT\\X.DBF", 0, "/srv/readme.txt/X.DBF"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dos_path);
        HostPath host_path;
        EXPECT_EQ(ResolveDosPath(c.dos_path, drives, lister, workspace, host_path), c.status);
        EXPECT_STREQ(host_path.text, c.host_path);
    }
}

TEST_F(ResolveDosPathTest, ACurrentDirectoryThatIsGoneIsAMissingPath) {
    drives.drives[0].current_directory = "DATA\\OLD";
    HostPath host_path;
    EXPECT_EQ(ResolveDosPath("CUSTOMER.DBF", drives, lister, workspace, host_path), 3);
    EXPECT_EQ(ResolveDosPath("C:\\DATA\\CUSTOMER.DBF", drives, lister, workspace, host_path), 0);
}

TEST(DosStatusOfOpenError, HostErrorsAsDosStatuses) {
    struct Case {
        int host_errno;
        bool missing_folder;
        std::uint16_t status;
    };
    const Case cases[] = {
        {ENOENT, false, 2}, {ENOENT, true, 3},  {ENOTDIR, false, 3}, {EACCES, false, 5},
        {EPERM, false, 5},  {EROFS, false, 5},  {ETXTBSY, false, 5}, {EMFILE, false, 4},
        {ENFILE, false, 4}, {ENXIO, false, 152}, {ENODEV, false, 152}, {ENOMEDIUM, false, 152},
        {EINVAL, false, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.host_errno);
        EXPECT_EQ(DosStatusOfOpenError(c.host_errno, c.missing_folder), c.status);
    }
}

}  // namespace
