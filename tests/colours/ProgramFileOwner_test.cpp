// A program file that belongs to someone else than the real user is never
// written, not even by root, who could give the copy its owner: such a
// user's colours go to a file of their own.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "platform/host/ProgramFile.h"

namespace {

TEST(ProgramFileOwner, AnotherUsersFileIsLeftAloneEvenByRoot) {
    if (geteuid() != 0) GTEST_SKIP() << "only root may give a file to another user";
    char folder[] = "/tmp/struvu-owner-XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    const std::string path = std::string(folder) + "/struvu";

    const std::uint8_t marker[4] = {'M', 'R', 'K', 0x01};
    std::vector<std::uint8_t> image(100, 0x55);
    for (std::size_t i = 0; i < 4; ++i) image[40 + i] = marker[i];
    {
        std::ofstream out(path, std::ios::binary);
        out.write(reinterpret_cast<const char*>(image.data()), static_cast<std::streamsize>(image.size()));
    }
    const uid_t other_user = 65534;  // nobody
    const gid_t other_group = 65534;
    ASSERT_EQ(chown(path.c_str(), other_user, other_group), 0);
    ASSERT_EQ(chmod(path.c_str(), 0751), 0);

    SetProgramFilePath(path.c_str());
    const std::uint8_t new_bytes[2] = {0x0E, 0x01};
    SavedPlace place;
    const bool shared = ProgramFileIsShared();
    const SaveStatus status = ChangeProgramFile(marker, 4, 10, new_bytes, 2, place);
    SetProgramFilePath(nullptr);
    EXPECT_TRUE(shared);
    EXPECT_EQ(status, SaveStatus::FileNotWritable);

    struct stat info {};
    ASSERT_EQ(stat(path.c_str(), &info), 0);
    EXPECT_EQ(info.st_uid, other_user);
    EXPECT_EQ(info.st_gid, other_group);
    EXPECT_EQ(info.st_mode & 07777, 0751u);

    std::ifstream in(path, std::ios::binary);
    std::vector<std::uint8_t> after((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(after, image);

    std::remove(path.c_str());
    rmdir(folder);
}

}  // namespace
