// DOS paths resolved over a folder tree held in memory: short names, case,
// ".", "..", the current directory, drives, folders that cannot be listed,
// and which status each missing piece gives; host errors as DOS statuses.
#include "platform/host/HostFiles.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace {

// Host folders by path, each with its entry names; a folder not in the map
// cannot be listed (it does not exist, or is not a folder), nor one with
// more than capacity entries. Behind such a folder, the paths in unlisted
// exist.
struct FakeFolders {
    std::map<std::string, std::vector<std::string>> folders;
    std::vector<std::string> unlisted;
    std::size_t capacity = 16;
    // The last listing handed out.
    std::vector<const char*> names;
    std::vector<ShortName> short_names;
};

bool ExistsFake(void* context, const char* path) {
    const auto& fake = *static_cast<FakeFolders*>(context);
    for (const std::string& known : fake.unlisted) {
        if (known == path) return true;
    }
    return fake.folders.count(path) > 0;
}

bool ListFake(void* context, const char* folder, FolderListing& listing) {
    auto& fake = *static_cast<FakeFolders*>(context);
    const auto found = fake.folders.find(folder);
    if (found == fake.folders.end() || found->second.size() > fake.capacity) return false;
    fake.names.clear();
    for (const std::string& name : found->second) fake.names.push_back(name.c_str());
    fake.short_names.assign(fake.names.size(), ShortName{});
    std::vector<std::uint64_t> order(OrderWordsFor(fake.names.size()));
    std::vector<std::uint32_t> slots(HashSlotsFor(fake.names.size()));
    FolderShortNames(fake.names.data(), fake.names.size(), fake.short_names.data(),
                     ShortNameScratch{order.data(), slots.data()});
    listing = FolderListing{fake.names.data(), fake.short_names.data(), fake.names.size()};
    return true;
}

class ResolveDosPathTest : public ::testing::Test {
protected:
    void SetUp() override {
        fake.folders = {
            {"/srv", {"data", "Tables", "readme.txt"}},
            {"/srv/data", {"CUSTOMER.DBF", "Mixed.dbf", "MIXED.DBF", "sales", "notes.txt",
                           "Customers_2024.dbf", "Customers_2025.dbf", "Sales Report.dbf",
                           "cust.", "noext"}},
            {"/srv/data/sales", {"q1.dbf"}},
            {"/srv/Tables", {"Stock.DBF", "locked"}},
            {"/", {"dev", "srv"}},
            {"/dev", {"zero"}},
        };
        fake.unlisted = {"/srv/Tables/locked/data", "/srv/Tables/locked/data/cust.dbf",
                         "/srv/Tables/locked/données",
                         "/srv/Tables/locked/UPPER.DBF", "/srv/Tables/locked/Mixed.dbf"};
        source = HostFolderSource{&fake, ListFake, ExistsFake, nullptr, nullptr};
        AddTestDrive(0, 'C', "/srv", "DATA");
        AddTestDrive(1, 'D', "/srv/Tables/", "");
        AddTestDrive(2, 'H', "/", "");
        drives.current = 'C';
    }

    void AddTestDrive(int slot, char letter, const char* root, const char* current) {
        DosDrive& drive = drives.drives[slot];
        drive.letter = static_cast<std::uint8_t>(letter);
        SetDriveRoot(drive, root);
        DriveDirectory(drive) = current;
    }

    FakeFolders fake;
    HostFolderSource source;
    DriveTable drives;
};

struct PathCase {
    const char* dos_path;
    std::uint16_t status;
    const char* host_path;  // when the status is 0
};
const PathCase kPathCases[] = {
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
    // ".." behind a root that ends in "/" (its first component has no "/"
    // of its own), and behind one given with a "/" at its end.
    {"H:\\DEV\\..\\DEV\\ZERO", 0, "/dev/zero"},
    {"H:\\..\\DEV\\ZERO", 0, "/dev/zero"},
    {"D:\\..\\STOCK.DBF", 0, "/srv/Tables/Stock.DBF"},
    // What is missing decides the status.
    {"C:\\DATA\\NOPE.DBF", 2, ""},
    {"C:\\NOPE\\CUSTOMER.DBF", 3, ""},
    {"C:\\DATA\\NOPE\\Q1.DBF", 3, ""},
    {"Q:\\CUSTOMER.DBF", 3, ""},
    {"C:\\DATA\\", 3, ""},
    {"C:", 3, ""},
    // Short names: an alias, its host name in any case, and a valid 8.3
    // name that only differs in case from one before it.
    {"C:\\DATA\\CUSTOM~1.DBF", 0, "/srv/data/Customers_2024.dbf"},
    {"C:\\DATA\\custom~2.dbf", 0, "/srv/data/Customers_2025.dbf"},
    {"C:\\DATA\\SALESR~1.DBF", 0, "/srv/data/Sales Report.dbf"},
    {"C:\\DATA\\CUSTOMERS_2024.DBF", 0, "/srv/data/Customers_2024.dbf"},
    {"C:\\DATA\\MIXED~1.DBF", 0, "/srv/data/Mixed.dbf"},
    {"C:\\DATA\\CUSTOM~3.DBF", 2, ""},
    // A dot without an extension: the name alone, else the name with the dot.
    {"C:\\DATA\\NOEXT.", 0, "/srv/data/noext"},
    {"C:\\DATA\\CUST.", 0, "/srv/data/cust."},
    {"C:\\DATA\\NOTES.", 2, ""},
    // A folder that cannot be listed passes the name on as written, or
    // in lower case where only that exists: the host's open finds out
    // what is there. A mixed-case name there is not reached.
    {"C:\\README.TXT\\X.DBF", 0, "/srv/readme.txt/X.DBF"},
    {"D:\\LOCKED\\DATA\\CUST.DBF", 0, "/srv/Tables/locked/data/cust.dbf"},
    {"D:\\LOCKED\\UPPER.DBF", 0, "/srv/Tables/locked/UPPER.DBF"},
    {"D:\\LOCKED\\DONN\x82" "ES", 0, "/srv/Tables/locked/données"},
    {"D:\\LOCKED\\MIXED.DBF", 0, "/srv/Tables/locked/MIXED.DBF"},
};

TEST_F(ResolveDosPathTest, PathsAndStatuses) {
    for (const PathCase& c : kPathCases) {
        SCOPED_TRACE(c.dos_path);
        HostPath host_path;
        EXPECT_EQ(ResolveDosPath(c.dos_path, drives, source, host_path), c.status);
        EXPECT_STREQ(host_path.text, c.host_path);
    }
}

// A host with network paths: the share FILES\TABLES is the folder
// /srv/Tables (the server and the share in any case, as Windows takes
// them); a server of "." is the host's device space.
std::uint16_t FakeNetworkRoot(void*, const char* server_share, char* out, std::size_t capacity) {
    std::string asked = server_share;
    for (char& ch : asked) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    if (asked.rfind("./", 0) == 0) return 5;
    if (asked != "FILES/TABLES") return 3;
    std::snprintf(out, capacity, "%s", "/srv/Tables");
    return 0;
}

TEST_F(ResolveDosPathTest, ANetworkPathHasTheShareForItsRoot) {
    const PathCase cases[] = {
        {"\\\\FILES\\TABLES\\STOCK.DBF", 0, "/srv/Tables/Stock.DBF"},
        {"\\\\files\\tables\\stock.dbf", 0, "/srv/Tables/Stock.DBF"},
        {"//FILES/TABLES/STOCK.DBF", 0, "/srv/Tables/Stock.DBF"},
        {"\\\\FILES\\TABLES\\LOCKED\\DATA\\CUST.DBF", 0, "/srv/Tables/locked/data/cust.dbf"},
        {"\\\\FILES\\TABLES\\..\\..\\STOCK.DBF", 0, "/srv/Tables/Stock.DBF"},  // never above the share
        {"\\\\FILES\\TABLES\\NOPE.DBF", 2, ""},
        {"\\\\FILES\\TABLES\\NOPE\\STOCK.DBF", 3, ""},
        {"\\\\FILES\\OTHER\\STOCK.DBF", 3, ""},   // no such share
        {"\\\\FILES\\TABLES", 3, ""},             // a share names no file
        {"\\\\FILES\\TABLES\\", 3, ""},
        {"\\\\FILES", 3, ""},                     // a server alone
        {"\\\\FILES\\", 3, ""},
        {"\\\\.\\NUL", 5, ""},                    // a device, refused as one
        {"\\\\.\\C:\\DATA\\CUSTOMER.DBF", 5, ""},
        {"C:\\\\DATA\\CUSTOMER.DBF", 0, "/srv/data/CUSTOMER.DBF"},  // a drive's path, its separators run together
    };
    HostFolderSource network = source;
    network.network_root = FakeNetworkRoot;
    for (const PathCase& c : cases) {
        SCOPED_TRACE(c.dos_path);
        HostPath host_path;
        EXPECT_EQ(ResolveDosPath(c.dos_path, drives, network, host_path), c.status);
        EXPECT_STREQ(host_path.text, c.host_path);
    }
}

// A host without network paths (POSIX, the test machine) has no root for
// one: each is a path not found, never a path of the current drive
// (\\DATA\SALES\Q1.DBF is not C:\DATA\SALES\Q1.DBF, which is there).
TEST_F(ResolveDosPathTest, ANetworkPathOnAHostWithoutThemIsAPathNotFound) {
    for (const char* path : {"\\\\DATA\\SALES\\Q1.DBF", "//DATA/SALES/Q1.DBF", "\\\\.\\NUL", "\\\\FILES\\TABLES\\STOCK.DBF"}) {
        SCOPED_TRACE(path);
        HostPath host_path;
        EXPECT_EQ(ResolveDosPath(path, drives, source, host_path), 3);
        EXPECT_STREQ(host_path.text, "");
    }
}

// The host's own source keeps the listings it read: with a folder's listing
// at hand, an exact name is found in it and the host is not asked about the
// entry, with the same result (the name written exactly still wins over
// one that differs in case).
struct CountingFolders {
    FakeFolders* fake = nullptr;
    int exists_calls = 0;
};

bool ExistsCounted(void* context, const char* path) {
    auto& counting = *static_cast<CountingFolders*>(context);
    ++counting.exists_calls;
    return ExistsFake(counting.fake, path);
}

bool ListCounted(void* context, const char* folder, FolderListing& listing) {
    return ListFake(static_cast<CountingFolders*>(context)->fake, folder, listing);
}

bool AtHandCounted(void* context, const char* folder) {
    const FakeFolders& fake = *static_cast<CountingFolders*>(context)->fake;
    const auto found = fake.folders.find(folder);
    return found != fake.folders.end() && found->second.size() <= fake.capacity;
}

TEST_F(ResolveDosPathTest, AListingAtHandAnswersExactNamesWithoutAskingTheHost) {
    CountingFolders counting{&fake};
    const HostFolderSource at_hand{&counting, ListCounted, ExistsCounted, nullptr, nullptr, nullptr,
                                   AtHandCounted};
    for (const PathCase& c : kPathCases) {
        SCOPED_TRACE(c.dos_path);
        counting.exists_calls = 0;
        HostPath host_path;
        EXPECT_EQ(ResolveDosPath(c.dos_path, drives, at_hand, host_path), c.status);
        EXPECT_STREQ(host_path.text, c.host_path);
        // Found through listed folders alone: no entry was looked at.
        const std::string found = c.host_path;
        bool all_listed = c.status == 0 && found.size() > 1;
        for (std::size_t slash = found.find('/', 1); all_listed && slash != std::string::npos;
             slash = found.find('/', slash + 1)) {
            all_listed = AtHandCounted(&counting, found.substr(0, slash).c_str());
        }
        if (all_listed) {
            EXPECT_EQ(counting.exists_calls, 0);
        }
    }
}

TEST_F(ResolveDosPathTest, ACurrentDirectoryThatIsGoneIsAMissingPath) {
    DriveDirectory(drives.drives[0]) = "DATA\\OLD";
    HostPath host_path;
    EXPECT_EQ(ResolveDosPath("CUSTOMER.DBF", drives, source, host_path), 3);
    EXPECT_EQ(ResolveDosPath("C:\\DATA\\CUSTOMER.DBF", drives, source, host_path), 0);
}

TEST_F(ResolveDosPathTest, ACurrentDirectoryMarkedGoneRefusesRelativePaths) {
    // Its name is there again (a new folder of that name), but the one the
    // program was started in is gone: only a path from the root reaches it.
    drives.drives[0].directory_gone = true;
    HostPath host_path;
    EXPECT_EQ(ResolveDosPath("CUSTOMER.DBF", drives, source, host_path), 3);
    EXPECT_EQ(ResolveDosPath("C:CUSTOMER.DBF", drives, source, host_path), 3);
    EXPECT_STREQ(host_path.text, "");
    EXPECT_EQ(ResolveDosPath("\\DATA\\CUSTOMER.DBF", drives, source, host_path), 0);
    EXPECT_EQ(ResolveDosPath("D:STOCK.DBF", drives, source, host_path), 0);
}

TEST_F(ResolveDosPathTest, AFolderLargerThanAListingIsTakenAsUnlisted) {
    // /srv/data holds more entries than a listing of four: no short names
    // there, names as written or in lower case.
    fake.capacity = 4;
    fake.unlisted = {"/srv/data/notes.txt", "/srv/data/CUSTOMER.DBF"};
    struct Case {
        const char* dos_path;
        const char* host_path;
    } const cases[] = {
        {"C:\\DATA\\NOTES.TXT", "/srv/data/notes.txt"},
        {"C:\\DATA\\CUSTOMER.DBF", "/srv/data/CUSTOMER.DBF"},
        {"C:\\DATA\\CUSTOM~1.DBF", "/srv/data/CUSTOM~1.DBF"},  // no aliases: the open says 2
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dos_path);
        HostPath host_path;
        EXPECT_EQ(ResolveDosPath(c.dos_path, drives, source, host_path), 0);
        EXPECT_STREQ(host_path.text, c.host_path);
    }
}

// The POSIX host's errors as DOS statuses, where no test can make the host
// give them (the open and read tests make the others happen on real files):
// a device or a file system that is not there to answer is drive not ready
// (152), an open error with no DOS code of its own is access denied, a read
// error is a disk read error. The Windows host's own error codes are tested
// with it (tests/windows).
#ifndef _WIN32
TEST(DosStatusOfHostError, ErrorsNoTestCanCauseTakeTheirDocumentedStatus) {
    EXPECT_EQ(DosStatusOfOpenError(ESTALE, false), 152);
    EXPECT_EQ(DosStatusOfOpenError(ENOMEDIUM, false), 152);
    EXPECT_EQ(DosStatusOfOpenError(ENOMEM, false), 5);
    EXPECT_EQ(DosStatusOfReadError(ETIMEDOUT), 152);
    EXPECT_EQ(DosStatusOfReadError(EINVAL), 100);
}

#endif

}  // namespace
