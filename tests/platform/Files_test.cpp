// Files through DOS paths on the real host: statuses of open, read and
// close, what is refused, case-insensitive names, large files and the
// read-ahead.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "platform/dos/Dos.h"
#include "platform/host/HostFiles.h"
#include "tests/support/Unprivileged.h"

namespace {

// Runs DOS file calls against real files in a fresh temporary folder, mounted as drive C: with
// DATA as its current directory, while /dev serves as D:. Tests create host files with POSIX
// calls, then take a DosFile through AssignFile, OpenFile, ReadBlock and CloseFile. Outcomes
// arrive through TakeIoStatus, which hands over the pending status and clears it, so it must be
// called right after the step being checked. The drives and the open files are state outside the
// fixture, so each test sets them up anew and resets the files at its end.
class FilesTest : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp writes the final name over the X's, so this must be a writable array, and root
        // is copied only afterwards.
        char pattern[] = "/tmp/struvu-files-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        root = pattern;
        // The host folder is "Data" but the drive's directory is "DATA", so even a bare name like
        // CUST.DBF depends on the lookup without regard to case.
        ASSERT_EQ(mkdir((root + "/Data").c_str(), 0755), 0);
        ConnectDisk(HostDisk());
        ClearDrives();
        ASSERT_TRUE(AddDrive('C', root.c_str(), "DATA"));
        ASSERT_TRUE(AddDrive('D', "/dev", ""));
        SetCurrentDrive('C');
        ResetFiles();
    }

    void TearDown() override {
        // Some tests, such as TheHandlePoolRunsOut, end with files still open, so these are reset
        // before their folder is removed.
        ResetFiles();
        const std::string command = "rm -rf '" + root + "'";
        ASSERT_EQ(std::system(command.c_str()), 0);
    }

    // The name is relative to root, so it needs its "Data/" prefix. A failed ASSERT leaves only
    // this helper, and the calling test goes on.
    void MakeFile(const std::string& name, const std::vector<std::uint8_t>& bytes, mode_t mode = 0644) {
        const std::string path = root + "/" + name;
        const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        ASSERT_GE(fd, 0) << path;
        ASSERT_EQ(write(fd, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
        close(fd);
        // The mode given to open is cut by the umask; chmod sets it exactly, and last, once the
        // bytes are written.
        ASSERT_EQ(chmod(path.c_str(), mode), 0);
    }

    static std::vector<std::uint8_t> Counting(std::size_t size) {
        std::vector<std::uint8_t> bytes(size);
        // i * 7 alone would repeat every 256 bytes; adding i / 256 shifts each block by one. Bytes
        // 0 and 1 are 0 and 7, bytes 256 and 257 are 1 and 8, so data from the wrong block shows
        // up.
        for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<std::uint8_t>(i * 7 + i / 256);
        return bytes;
    }

    std::string root;
};

TEST_F(FilesTest, OpenStatuses) {
    MakeFile("Data/Cust.dbf", {3, 1, 2, 3});
    // Nobody holds the other end, so a blocking open for reading alone or writing alone would hang
    // the test.
    ASSERT_EQ(mkfifo((root + "/Data/pipe").c_str(), 0644), 0);
    ASSERT_EQ(symlink("loop2.dbf", (root + "/Data/loop1.dbf").c_str()), 0);  // a circle of links
    ASSERT_EQ(symlink("loop1.dbf", (root + "/Data/loop2.dbf").c_str()), 0);
    struct Case {
        const char* dos_path;
        std::uint8_t access_code;
        std::uint16_t status;
    };
    // A missing last name gives 2, a missing folder or drive before it gives 3, and something
    // found that is no regular file gives 5.
    const Case cases[] = {
        {"C:\\DATA\\CUST.DBF", kAccessReadWrite, 0},
        {"CUST.DBF", kAccessRead, 0},
        {"C:\\DATA\\NOPE.DBF", kAccessReadWrite, 2},
        {"C:\\NOPE\\CUST.DBF", kAccessReadWrite, 3},
        {"C:\\DATA\\LOOP1.DBF", kAccessRead, 2},       // links that lead to no file
        {"C:\\DATA\\CUST.DBF\\X.DBF", kAccessRead, 3},  // a file taken for a folder
        {"Q:\\CUST.DBF", kAccessReadWrite, 3},
        {"C:\\DATA", kAccessRead, 5},                  // a folder
        {"C:\\DATA\\PIPE", kAccessReadWrite, 5},        // a FIFO: refused at once, never waited on
        {"C:\\DATA\\PIPE", kAccessRead, 5},
        {"C:\\DATA\\PIPE", kAccessWrite, 5},
        {"D:\\ZERO", kAccessRead, 5},                  // a device
        {"C:\\DATA\\CUST.DBF", 3, 12},                 // no such access code
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dos_path);
        // PIPE appears with three access codes, so the path alone would not identify a failing
        // case.
        SCOPED_TRACE(static_cast<int>(c.access_code));
        DosFile file;
        AssignFile(file, c.dos_path);
        OpenFile(file, c.access_code);
        EXPECT_EQ(TakeIoStatus(), c.status);
        EXPECT_EQ(file.open, c.status == 0);
        EXPECT_EQ(TakeIoStatus(), 0);  // taking the status cleared it
        // Closing a file that is not open would itself leave status 103.
        if (file.open) {
            CloseFile(file);
            EXPECT_EQ(TakeIoStatus(), 0);
        }
    }
}

TEST_F(FilesTest, FileVariablesNotReady) {
    DosFile never_assigned;
    OpenFile(never_assigned, kAccessReadWrite);
    EXPECT_EQ(TakeIoStatus(), 102);

    DosFile not_open;
    AssignFile(not_open, "C:\\DATA\\CUST.DBF");
    std::uint8_t buffer[32];
    // CUST.DBF does not exist yet, so 103 comes from the state of the variable and not from a
    // lookup on the host.
    EXPECT_EQ(ReadBlock(not_open, buffer, 32), 0);
    EXPECT_EQ(TakeIoStatus(), 103);
    CloseFile(not_open);
    EXPECT_EQ(TakeIoStatus(), 103);

    MakeFile("Data/Cust.dbf", {1, 2});
    // The name assigned above stays with the variable, so it opens without a second AssignFile.
    OpenFile(not_open, kAccessRead);
    ASSERT_EQ(TakeIoStatus(), 0);
    CloseFile(not_open);
    CloseFile(not_open);  // closed twice
    EXPECT_EQ(TakeIoStatus(), 103);
}

// As a user without privileges (nobody, in a child, when the suite runs as
// root, who may open anything).
TEST_F(FilesTest, PermissionsOnTheHost) {
    // The files are made inside the callback, so they belong to the user who opens them. The mode
    // bits bind that owner, but would not bind root.
    RunUnprivileged({root}, [this] {
        MakeFile("Data/Locked.dbf", {1}, 0000);
        MakeFile("Data/ReadOnly.dbf", {1}, 0444);
        struct Case {
            const char* dos_path;
            std::uint8_t access_code;
            std::uint16_t status;
        };
        // A read-write open of a read-only file is refused with 5; it does not fall back to
        // reading.
        const Case cases[] = {
            {"LOCKED.DBF", kAccessRead, 5},
            {"READONLY.DBF", kAccessRead, 0},
            {"READONLY.DBF", kAccessReadWrite, 5},
            {"READONLY.DBF", kAccessWrite, 5},
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.dos_path);
            DosFile file;
            AssignFile(file, c.dos_path);
            OpenFile(file, c.access_code);
            EXPECT_EQ(TakeIoStatus(), c.status);
            CloseFile(file);
            // LOCKED.DBF and the refused READONLY.DBF cases were never opened, so closing them
            // sets a status that must not stay pending for the next case.
            TakeIoStatus();
        }
    });
}

TEST_F(FilesTest, ReadOnlyFileOpensForReading) {
    // Also as root: the read-only file opens with access code 0.
    MakeFile("Data/ReadOnly.dbf", {9, 8, 7}, 0444);
    DosFile file;
    AssignFile(file, "READONLY.DBF");
    OpenFile(file, kAccessRead);
    ASSERT_EQ(TakeIoStatus(), 0);
    std::uint8_t buffer[8] = {};
    EXPECT_EQ(ReadBlock(file, buffer, 8), 3);
    EXPECT_EQ(buffer[0], 9);
    EXPECT_EQ(buffer[2], 7);
}

TEST_F(FilesTest, NamesWithoutRegardToCaseExactCaseFirst) {
    MakeFile("Data/Mixed.dbf", {'m'});
    // This needs a host that tells case apart; otherwise it would overwrite Mixed.dbf.
    MakeFile("Data/MIXED.DBF", {'M'});
    MakeFile("Data/other.DBF", {'o'});
    struct Case {
        const char* dos_path;
        std::uint8_t first_byte;
    };
    // Each file holds a different byte, which tells which one was opened. "MIXED.DBF" comes before
    // "Mixed.dbf" because 'I' (0x49) sorts before 'i' (0x69).
    const Case cases[] = {
        {"C:\\DATA\\MIXED.DBF", 'M'},
        {"C:\\Data\\Mixed.dbf", 'm'},
        {"c:\\data\\mixed.dBf", 'M'},  // no exact match: the first name in byte order
        {"C:\\DATA\\OTHER.DBF", 'o'},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dos_path);
        DosFile file;
        AssignFile(file, c.dos_path);
        OpenFile(file, kAccessReadWrite);
        ASSERT_EQ(TakeIoStatus(), 0);
        std::uint8_t byte = 0;
        EXPECT_EQ(ReadBlock(file, &byte, 1), 1);
        EXPECT_EQ(byte, c.first_byte);
        CloseFile(file);
    }
}

TEST_F(FilesTest, ReadsGiveTheBytesInOrderAndFewerAtTheEnd) {
    const std::vector<std::uint8_t> bytes = Counting(10000);
    MakeFile("Data/Big.dbf", bytes);
    struct Case {
        const char* name;
        std::vector<std::uint16_t> requests;
        std::vector<std::uint16_t> counts;
    };
    // In the first case the reads before the last take 32 + 4064 + 1 + 31 + 5000 = 9128 bytes,
    // leaving 872 of the 1000 asked. A request for 0 must not move the position.
    const Case cases[] = {
        {"small reads across the read-ahead", {32, 4064, 1, 31, 5000, 1000}, {32, 4064, 1, 31, 5000, 872}},
        {"one large read, then the end", {9000, 4096, 16}, {9000, 1000, 0}},
        {"nothing asked", {0, 10}, {0, 10}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DosFile file;
        AssignFile(file, "BIG.DBF");
        OpenFile(file, kAccessReadWrite);
        ASSERT_EQ(TakeIoStatus(), 0);
        std::size_t offset = 0;
        for (std::size_t i = 0; i < c.requests.size(); ++i) {
            std::vector<std::uint8_t> buffer(c.requests[i]);
            const std::uint16_t got = ReadBlock(file, buffer.data(), c.requests[i]);
            // Reaching the end is no error: a short or empty read shows only in its count.
            EXPECT_EQ(TakeIoStatus(), 0);
            ASSERT_EQ(got, c.counts[i]) << "read " << i;
            EXPECT_TRUE(std::equal(buffer.begin(), buffer.begin() + got, bytes.begin() + static_cast<long>(offset)))
                << "read " << i;
            offset += got;
        }
        CloseFile(file);
    }
}

TEST_F(FilesTest, AWholeStructureCostsAtMostTwoHostReads) {
    // A header and 128 field descriptors: 4128 bytes read 32 at a time.
    for (std::size_t size : {std::size_t{4128}, std::size_t{4200}, std::size_t{100000}}) {
        SCOPED_TRACE(size);
        const std::vector<std::uint8_t> bytes = Counting(size);
        MakeFile("Data/Wide.dbf", bytes);
        DosFile file;
        AssignFile(file, "WIDE.DBF");
        OpenFile(file, kAccessReadWrite);
        ASSERT_EQ(TakeIoStatus(), 0);
        // Taken after the open, so only host reads made by the ReadBlock calls are counted.
        const std::uint64_t before = HostReadCalls();
        std::vector<std::uint8_t> read_back(4128);
        // 129 pieces of 32 bytes make 4128, which is the whole file at the first size and only its
        // start at the other two.
        for (std::size_t piece = 0; piece < 129; ++piece) {
            ASSERT_EQ(ReadBlock(file, read_back.data() + piece * 32, 32), 32);
        }
        EXPECT_LE(HostReadCalls() - before, 2u);
        EXPECT_TRUE(std::equal(read_back.begin(), read_back.end(), bytes.begin()));
        CloseFile(file);
    }
}

TEST_F(FilesTest, ASparseFileOfTwoGigabytes) {
    const std::string path = root + "/Data/Huge.dbf";
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ASSERT_GE(fd, 0);
    const std::uint8_t header[4] = {0x03, 124, 5, 6};
    ASSERT_EQ(write(fd, header, sizeof header), 4);
    // 2147487744 bytes, past the largest signed 32-bit value, 2147483647. ftruncate extends the
    // file with a hole, so it takes little disk space.
    const off_t size = (off_t{1} << 31) + 4096;
    ASSERT_EQ(ftruncate(fd, size), 0);
    const std::uint8_t tail = 0x1A;
    ASSERT_EQ(pwrite(fd, &tail, 1, size - 1), 1);
    close(fd);

    DosFile file;
    AssignFile(file, "C:\\DATA\\HUGE.DBF");
    OpenFile(file, kAccessReadWrite);
    ASSERT_EQ(TakeIoStatus(), 0);
    std::uint8_t buffer[32] = {};
    EXPECT_EQ(ReadBlock(file, buffer, 32), 32);
    EXPECT_EQ(TakeIoStatus(), 0);
    EXPECT_EQ(buffer[0], 0x03);
    EXPECT_EQ(buffer[1], 124);
    // Bytes past the four written lie in the hole and read as zero.
    EXPECT_EQ(buffer[31], 0);
}

TEST_F(FilesTest, TheHandlePoolRunsOut) {
    MakeFile("Data/One.dbf", {1});
    // One more than the eight that can be open at once, so last_status ends up as the ninth's.
    // Opening the same file again still takes a handle each time.
    std::vector<DosFile> files(9);
    int opened = 0;
    std::uint16_t last_status = 0;
    for (DosFile& file : files) {
        AssignFile(file, "ONE.DBF");
        OpenFile(file, kAccessRead);
        last_status = TakeIoStatus();
        if (last_status == 0) ++opened;
    }
    EXPECT_EQ(opened, 8);
    EXPECT_EQ(last_status, 4);
    CloseFile(files[0]);
    // The close freed a handle, and files[8] kept its name through the refused open, so it can be
    // opened as it is.
    OpenFile(files[8], kAccessRead);
    EXPECT_EQ(TakeIoStatus(), 0);
}

}  // namespace
