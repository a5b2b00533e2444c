// A program file that belongs to someone else than the real user is never
// written, not even by root, who could give the copy its owner: such a
// user's colours go to a file of their own.
#include <gtest/gtest.h>
#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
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

// The owner saving into a program file whose group they are not in (root
// gave it that group): the copy could only be given the owner's own group,
// so there is no save, and the file keeps its owner, group and bytes.
TEST(ProgramFileOwner, ASaveThatWouldChangeTheGroupIsUndone) {
    if (geteuid() != 0) GTEST_SKIP() << "only root may give a file a group its owner is not in";
    char folder[] = "/tmp/struvu-group-XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    const std::string path = std::string(folder) + "/struvu";
    const std::uint8_t marker[4] = {'M', 'R', 'K', 0x01};
    std::vector<std::uint8_t> image(100, 0x55);
    for (std::size_t i = 0; i < 4; ++i) image[40 + i] = marker[i];
    {
        std::ofstream out(path, std::ios::binary);
        out.write(reinterpret_cast<const char*>(image.data()), static_cast<std::streamsize>(image.size()));
    }
    const uid_t nobody = 65534;
    ASSERT_EQ(chown(folder, nobody, nobody), 0);
    ASSERT_EQ(chown(path.c_str(), nobody, 0), 0);  // group root, which nobody is not in
    ASSERT_EQ(chmod(path.c_str(), 0775), 0);

    const pid_t child = fork();
    if (child == 0) {
        if (setgroups(0, nullptr) != 0 || setgid(nobody) != 0 || setuid(nobody) != 0) _exit(100);
        SetProgramFilePath(path.c_str());
        SavedPlace place;
        const std::uint8_t new_bytes[2] = {0x0E, 0x01};
        const bool shared = ProgramFileIsShared();
        const SaveStatus status = ChangeProgramFile(marker, 4, 10, new_bytes, 2, place);
        _exit(shared ? 101 : static_cast<int>(status));
    }
    int wait_status = 0;
    ASSERT_EQ(waitpid(child, &wait_status, 0), child);
    ASSERT_TRUE(WIFEXITED(wait_status));
    EXPECT_EQ(WEXITSTATUS(wait_status), static_cast<int>(SaveStatus::OwnerNotKept));

    struct stat info {};
    ASSERT_EQ(stat(path.c_str(), &info), 0);
    EXPECT_EQ(info.st_uid, nobody);
    EXPECT_EQ(info.st_gid, 0u);
    std::ifstream in(path, std::ios::binary);
    std::vector<std::uint8_t> after((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(after, image);
    std::error_code ignored;
    EXPECT_EQ(std::filesystem::remove_all(folder, ignored), 2u);  // the folder and the program: no copy left
}

}  // namespace
