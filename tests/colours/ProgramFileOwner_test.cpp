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

constexpr std::uint8_t kMarker[4] = {'M', 'R', 'K', 0x01};

// A scratch folder holding "struvu": 100 bytes with the marker at 40.
struct FakeProgram {
    std::string folder;
    std::string path;
    std::vector<std::uint8_t> image;
};

FakeProgram MakeFakeProgram(const char* folder_pattern) {
    FakeProgram program;
    std::string folder = folder_pattern;
    if (mkdtemp(folder.data()) == nullptr) return program;
    program.folder = folder;
    program.path = folder + "/struvu";
    program.image.assign(100, 0x55);
    for (std::size_t i = 0; i < 4; ++i) program.image[40 + i] = kMarker[i];
    std::ofstream out(program.path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(program.image.data()),
              static_cast<std::streamsize>(program.image.size()));
    return program;
}

std::vector<std::uint8_t> BytesOf(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<std::uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

TEST(ProgramFileOwner, AnotherUsersFileIsLeftAloneEvenByRoot) {
    if (geteuid() != 0) GTEST_SKIP() << "only root may give a file to another user";
    const FakeProgram program = MakeFakeProgram("/tmp/struvu-owner-XXXXXX");
    ASSERT_FALSE(program.folder.empty());
    const std::string& path = program.path;
    const uid_t other_user = 65534;  // nobody
    const gid_t other_group = 65534;
    ASSERT_EQ(chown(path.c_str(), other_user, other_group), 0);
    ASSERT_EQ(chmod(path.c_str(), 0751), 0);

    SetProgramFilePath(path.c_str());
    const std::uint8_t new_bytes[2] = {0x0E, 0x01};
    SavedPlace place;
    const bool shared = ProgramFileIsShared();
    const SaveStatus status = ChangeProgramFile(kMarker, 4, 10, new_bytes, 2, place);
    SetProgramFilePath(nullptr);
    EXPECT_TRUE(shared);
    EXPECT_EQ(status, SaveStatus::FileNotWritable);

    struct stat info {};
    ASSERT_EQ(stat(path.c_str(), &info), 0);
    EXPECT_EQ(info.st_uid, other_user);
    EXPECT_EQ(info.st_gid, other_group);
    EXPECT_EQ(info.st_mode & 07777, 0751u);

    EXPECT_EQ(BytesOf(path), program.image);

    std::remove(path.c_str());
    rmdir(program.folder.c_str());
}

// The owner saving into a program file whose group they are not in (root
// gave it that group): the copy could only be given the owner's own group,
// so there is no save, and the file keeps its owner, group and bytes.
TEST(ProgramFileOwner, ASaveThatWouldChangeTheGroupIsUndone) {
    if (geteuid() != 0) GTEST_SKIP() << "only root may give a file a group its owner is not in";
    const FakeProgram program = MakeFakeProgram("/tmp/struvu-group-XXXXXX");
    ASSERT_FALSE(program.folder.empty());
    const std::string& path = program.path;
    const uid_t nobody = 65534;
    ASSERT_EQ(chown(program.folder.c_str(), nobody, nobody), 0);
    ASSERT_EQ(chown(path.c_str(), nobody, 0), 0);  // group root, which nobody is not in
    ASSERT_EQ(chmod(path.c_str(), 0775), 0);

    const pid_t child = fork();
    if (child == 0) {
        if (setgroups(0, nullptr) != 0 || setgid(nobody) != 0 || setuid(nobody) != 0) _exit(100);
        SetProgramFilePath(path.c_str());
        SavedPlace place;
        const std::uint8_t new_bytes[2] = {0x0E, 0x01};
        const bool shared = ProgramFileIsShared();
        const SaveStatus status = ChangeProgramFile(kMarker, 4, 10, new_bytes, 2, place);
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
    EXPECT_EQ(BytesOf(path), program.image);
    std::error_code ignored;
    EXPECT_EQ(std::filesystem::remove_all(program.folder, ignored), 2u);  // the folder and the program: no copy left
}

}  // namespace
