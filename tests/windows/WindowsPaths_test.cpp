// The program's host tree on Windows: tree paths and Windows paths.
#include "platform/windows/WindowsPaths.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Checks the translation between Windows paths and the program's own slash-separated tree paths,
// in both directions, and two ways of recognising a Windows path. TreePathOf drops the drive and
// accepts full paths on the given drive, while WindowsPathOf puts a drive back unless the tree
// path names its own drive or a network share. NetworkRootLength measures the server and share at
// the front of a path, and IsWindowsPathArgument tells path arguments from options and plain
// words. The tests share no state, and the larger sets of cases are tables whose last field names
// the failing row.
struct TreeCase {
    const char* windows;
    bool on_drive;
    const char* tree;
    const char* why;
};

TEST(WindowsPaths, FullWindowsPathsInTheTreesForm) {
    const TreeCase cases[] = {
        {"C:\\work\\data\\x.dbf", true, "/work/data/x.dbf", "backslashes"},
        {"c:/work/data/x.dbf", true, "/work/data/x.dbf", "slashes, the drive in lower case"},
        {"C:\\", true, "/", "the root"},
        {"C:\\work\\\\data\\", true, "/work/data", "runs of separators as one, none at the end"},
        {"\\\\?\\C:\\work\\x", true, "/work/x", "the long-path prefix"},
        {"C:\\Größe\\Año.dbf", true, "/Größe/Año.dbf", "names beyond ASCII as they are"},
        {"D:\\work\\x", false, "", "another drive"},
        {"\\\\server\\share\\x", false, "", "a network path"},
        {"work\\x", false, "", "not a full path"},
        {"C:work\\x", false, "", "relative to the drive's current folder"},
    };
    for (const TreeCase& c : cases) {
        SCOPED_TRACE(c.why);
        char out[256];
        // The buffer starts without contents, so the result is asserted before the text is read; a
        // mismatch ends the whole test, leaving later rows unrun.
        ASSERT_EQ(TreePathOf(c.windows, 'C', out, sizeof out), c.on_drive);
        // For a refused path the test makes no demand on what the buffer holds.
        if (c.on_drive) {
            EXPECT_EQ(std::string(out), c.tree);
        }
    }
}

TEST(WindowsPaths, TreePathsOnTheCurrentDrive) {
    char out[64];
    // The drive letter is given in lower case and comes out as a capital Z.
    ASSERT_TRUE(WindowsPathOf("/work/data/x.dbf", 'z', out, sizeof out));
    EXPECT_EQ(std::string(out), "Z:\\work\\data\\x.dbf");
    ASSERT_TRUE(WindowsPathOf("/", 'C', out, sizeof out));
    EXPECT_EQ(std::string(out), "C:\\");
    ASSERT_TRUE(WindowsPathOf("D:/gis/tables/PS_F2046.DBF", 'C', out, sizeof out));
    EXPECT_EQ(std::string(out), "D:\\gis\\tables\\PS_F2046.DBF");  // a drive of its own kept
    ASSERT_TRUE(WindowsPathOf("//SERVER/SHARE/data/x.dbf", 'C', out, sizeof out));
    EXPECT_EQ(std::string(out), "\\\\SERVER\\SHARE\\data\\x.dbf");  // a network share's, no drive
    // Eight characters hold neither result: "C:\work\data" needs 12 and "\\server\share" 14, each
    // plus a terminator.
    char small[8];
    EXPECT_FALSE(WindowsPathOf("/work/data", 'C', small, sizeof small));  // does not fit: refused, not cut
    EXPECT_FALSE(WindowsPathOf("//server/share", 'C', small, sizeof small));
}

struct NetworkCase {
    const char* path;
    std::size_t root_length;  // 0: no network path
    const char* why;
};

TEST(WindowsPaths, TheRootOfANetworkPath) {
    // The length covers both leading separators, the server, one separator and the share: 2 + 6 +
    // 1 + 5 = 14 for "\\server\share". A separator after the share isn't counted, so the share's
    // root gives 14 too. The row with the dot adds 4 for "\\.x" and 6 for "\share".
    const NetworkCase cases[] = {
        {"\\\\server\\share\\t.dbf", 14, "server and share"},
        {"//server/share/t.dbf", 14, "with slashes"},
        {"\\\\server/share", 14, "separators mixed, the share alone"},
        {"\\\\server\\share\\", 14, "the share's root"},
        {"\\\\server", 0, "a server without a share"},
        {"\\\\server\\", 0, "a server and a separator"},
        {"\\\\server\\\\share", 0, "no share between the separators"},
        {"\\\\?\\UNC\\server\\share", 0, "the long form"},
        {"\\\\?\\C:\\x", 0, "the long form of a drive's path"},
        {"\\\\.\\NUL", 0, "the device space"},
        {"\\\\.x\\share", 4 + 6, "a server whose name begins with a dot"},
        {"\\\\\\x\\y", 0, "three separators"},
        {"C:\\server\\share", 0, "a drive's path"},
        {"\\\\", 0, "two separators alone"},
    };
    for (const NetworkCase& c : cases) {
        SCOPED_TRACE(c.why);
        EXPECT_EQ(NetworkRootLength(c.path), c.root_length);
    }
}

// A drive letter with its colon or a backslash marks a Windows path; forward slashes alone don't.
// A path relative to the drive's current folder, such as "c:x.dbf", counts here although
// TreePathOf refuses that form.
TEST(WindowsPaths, ArgumentsThatAreWindowsPaths) {
    EXPECT_TRUE(IsWindowsPathArgument("C:\\data\\x.dbf"));
    EXPECT_TRUE(IsWindowsPathArgument("c:x.dbf"));
    EXPECT_TRUE(IsWindowsPathArgument("data\\x"));
    EXPECT_FALSE(IsWindowsPathArgument("/I"));  // an option stays an option
    EXPECT_FALSE(IsWindowsPathArgument("-c"));
    EXPECT_FALSE(IsWindowsPathArgument("customer"));
    EXPECT_FALSE(IsWindowsPathArgument("data/x.dbf"));  // the tree's own form already
}

}  // namespace
