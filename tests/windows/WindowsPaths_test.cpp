// The program's host tree on Windows: tree paths and Windows paths.
#include "platform/windows/WindowsPaths.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Holds the path helpers to their behaviour in both directions: full Windows paths on one given
// drive become slash-separated tree paths, and tree paths become Windows paths on the current
// drive. It also separates arguments in Windows form from options and plain names. Results go into
// buffers the tests supply, so the size passed with each call matters.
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
        // The assertion leaves the test on a wrong verdict, so the uninitialised buffer is read
        // below only after a call that reported success.
        ASSERT_EQ(TreePathOf(c.windows, 'C', out, sizeof out), c.on_drive);
        if (c.on_drive) {
            EXPECT_EQ(std::string(out), c.tree);
        }
    }
}

TEST(WindowsPaths, TreePathsOnTheCurrentDrive) {
    char out[64];
    // The drive is given as 'z' but expected back as "Z:", so the letter must be raised to upper
    // case.
    ASSERT_TRUE(WindowsPathOf("/work/data/x.dbf", 'z', out, sizeof out));
    EXPECT_EQ(std::string(out), "Z:\\work\\data\\x.dbf");
    ASSERT_TRUE(WindowsPathOf("/", 'C', out, sizeof out));
    EXPECT_EQ(std::string(out), "C:\\");
    ASSERT_TRUE(WindowsPathOf("D:/shared/tables/PS_F2046.DBF", 'C', out, sizeof out));
    EXPECT_EQ(std::string(out), "D:\\shared\\tables\\PS_F2046.DBF");  // a drive of its own kept
    // The full result, C:\work\data, takes 12 characters and a closing zero, 13 bytes against the
    // 8 here.
    char small[8];
    EXPECT_FALSE(WindowsPathOf("/work/data", 'C', small, sizeof small));  // does not fit: refused, not cut
}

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
