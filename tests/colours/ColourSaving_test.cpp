// Enter on the colour configuration screen: the new CurrentSet written into
// a stand-in program file through a copy renamed over it, and every failure
// leaving that file as it was with one line of reason on row 25.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>

#include "platform/host/ProgramFile.h"
#include "tests/colours/ConfigRun.h"
#include "tests/support/ProgramRun.h"

namespace {

constexpr std::size_t kChunk = 65536;  // the platform reads the file in chunks of this size

// Right, Down, PgDn, Down, B: frame 10 on 0, data 15 on 1, labels 140 on 0.
const KeyScript kChanges = Keys({kRight, kDown, kPgDn, kDown, {'B'}});
const std::uint8_t kChangedSet[6] = {10, 0, 15, 1, 140, 0};

const char* const kSavedLine = " Colors saved in the program file: the next run of STRUVU starts with them.";

// A folder with a stand-in program file, named to the platform as the
// program's own file for the length of a test.
class ProgramFileTest : public testing::Test {
protected:
    void SetUp() override {
        tree_.Folder("bin");
        SetProgramFilePath(Path().c_str());
    }
    void TearDown() override { SetProgramFilePath(nullptr); }

    std::string Path() const { return tree_.HostPath("bin/struvu"); }

    void Install(const std::vector<std::uint8_t>& image, mode_t mode = 0755) {
        tree_.File("bin/struvu", image);
        chmod(Path().c_str(), mode);
    }

    // Every entry in the program's folder.
    std::vector<std::string> FolderEntries() const {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(tree_.HostPath("bin"))) {
            names.push_back(entry.path().filename().string());
        }
        return names;
    }

    mode_t Mode() const {
        struct stat info {};
        stat(Path().c_str(), &info);
        return info.st_mode & 07777;
    }

    ino_t Inode() const {
        struct stat info {};
        stat(Path().c_str(), &info);
        return info.st_ino;
    }

    // A failed save: the file as it was, nothing left beside it, the reason
    // on row 25, and the key it waits for taken before the run ends.
    void ExpectFailure(const std::vector<std::uint8_t>& image, const std::string& line) {
        const TestMachineResult result = RunConfig(Keys({kChanges, kEnter, {'x'}, kEnter}));
        EXPECT_EQ(result.exit_code, 0);
        EXPECT_EQ(ScreenRow(result.screen, 25), line);
        EXPECT_EQ(result.keys_read, kChanges.size() + 2);
        EXPECT_EQ(ReadFileBytes(Path()), image);
        EXPECT_EQ(FolderEntries(), std::vector<std::string>{"struvu"});
    }

    TempFolderTree tree_;
};

// Where the record stands in the file: near the start, across the edge of
// a chunk (marker and set alike), and with the current set as the file's
// last bytes.
TEST_F(ProgramFileTest, EnterChangesExactlyTheSixBytesOfTheCurrentSet) {
    const struct {
        const char* name;
        std::size_t length;
        std::size_t record_at;
    } cases[] = {
        {"near the start", 3000, 40},
        {"marker across a chunk's edge", 3 * kChunk, kChunk - 7},
        {"current set across a chunk's edge", 3 * kChunk, kChunk - 19},
        {"current set at the very end", 2 * kChunk + 100, 2 * kChunk + 100 - 28},
    };
    for (const auto& place : cases) {
        SCOPED_TRACE(place.name);
        const std::vector<std::uint8_t> image = ProgramImage(place.length, {place.record_at});
        Install(image, 0751);
        const ino_t inode_before = Inode();

        const TestMachineResult result = RunConfig(Keys({kChanges, kEnter}));
        EXPECT_EQ(result.exit_code, 0);
        EXPECT_EQ(ScreenRow(result.screen, 25), kSavedLine);

        std::vector<std::uint8_t> expected = image;
        for (std::size_t i = 0; i < 6; ++i) expected[place.record_at + CurrentSetOffset() + i] = kChangedSet[i];
        EXPECT_EQ(ReadFileBytes(Path()), expected);
        EXPECT_EQ(Mode(), 0751u);
        EXPECT_NE(Inode(), inode_before);  // a new file took the name
        EXPECT_EQ(FolderEntries(), std::vector<std::string>{"struvu"});
    }
}

TEST_F(ProgramFileTest, SavingTheColoursAsTheyAreKeepsTheFileAsItWas) {
    const std::vector<std::uint8_t> image = ProgramImage(5000, {1234});
    Install(image);
    const TestMachineResult result = RunConfig(Keys({kRight, kLeft, kEnter}));
    EXPECT_EQ(ScreenRow(result.screen, 25), kSavedLine);
    EXPECT_EQ(ReadFileBytes(Path()), image);
}

TEST_F(ProgramFileTest, AFileWithoutOneMarkerIsLeftAlone) {
    const struct {
        const char* name;
        std::vector<std::uint8_t> image;
        const char* line;
    } cases[] = {
        {"no marker", ProgramImage(5000, {}),
         " Colors not saved: the color record is not in the program file. Press a key."},
        {"two markers", ProgramImage(5000, {100, 3000}),
         " Colors not saved: the color record occurs more than once. Press a key."},
        {"a second marker across a chunk's edge", ProgramImage(2 * kChunk, {10, kChunk - 5}),
         " Colors not saved: the color record occurs more than once. Press a key."},
        {"the record cut short by the file's end", ProgramImage(5000, {5000 - CurrentSetOffset() - 3}),
         " Colors not saved: the program file ends inside the color record. Press a key."},
    };
    for (const auto& file : cases) {
        SCOPED_TRACE(file.name);
        Install(file.image);
        ExpectFailure(file.image, file.line);
    }
}

TEST_F(ProgramFileTest, AMissingProgramFileIsReported) {
    const TestMachineResult result = RunConfig(Keys({kChanges, kEnter, kEsc}));
    EXPECT_EQ(result.exit_code, 0);
    EXPECT_EQ(ScreenRow(result.screen, 25),
              " Colors not saved: the program file was not found. Press a key.");
    EXPECT_TRUE(FolderEntries().empty());
}

// Root is held to the permission bits like any user: a folder or a file of
// mode 0555 is refused with the same line.
TEST_F(ProgramFileTest, AFolderThatMayNotBeWrittenIsReported) {
    const std::vector<std::uint8_t> image = ProgramImage(5000, {700});
    Install(image);
    chmod(tree_.HostPath("bin").c_str(), 0555);
    ExpectFailure(image, " Colors not saved: the program's folder may not be written. Press a key.");
    chmod(tree_.HostPath("bin").c_str(), 0755);
}

TEST_F(ProgramFileTest, AFileThatMayNotBeWrittenIsLeftAlone) {
    const std::vector<std::uint8_t> image = ProgramImage(5000, {700});
    Install(image, 0555);
    ExpectFailure(image, " Colors not saved: the program file may not be written. Press a key.");
}

// A copy left under its name by a save killed between naming and renaming
// it goes with the next save; nothing else in the folder is touched, not
// even names like it.
TEST_F(ProgramFileTest, TheNextSaveRemovesTheCopyADeadSaveLeft) {
    const std::vector<std::uint8_t> image = ProgramImage(5000, {1000});
    Install(image);
    const std::vector<std::uint8_t> other = {1, 2, 3};
    for (const char* name :
         {"bin/.struvu.new", "bin/.struvu.new-Ab12Cd", "bin/.struvu.new.keep", "bin/.other.new"}) {
        tree_.File(name, other);
    }
    const TestMachineResult result = RunConfig(Keys({kChanges, kEnter}));
    EXPECT_EQ(ScreenRow(result.screen, 25), kSavedLine);
    std::vector<std::string> names = FolderEntries();
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{".other.new", ".struvu.new-Ab12Cd", ".struvu.new.keep", "struvu"}));
    EXPECT_EQ(ReadFileBytes(tree_.HostPath("bin/.struvu.new-Ab12Cd")), other);
}

// A file-size limit stops the copy half way, as a full disk would: the
// half-written copy goes and the original stays.
TEST_F(ProgramFileTest, ACopyThatDoesNotFitIsRemoved) {
    const std::vector<std::uint8_t> image = ProgramImage(3 * kChunk, {kChunk + 10});
    Install(image);
    rlimit before {};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &before), 0);
    rlimit limited = before;
    limited.rlim_cur = kChunk + 1000;  // the second chunk is written only in its first bytes
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limited), 0);
    ExpectFailure(image, " Colors not saved: the disk is full. Press a key.");
    setrlimit(RLIMIT_FSIZE, &before);
}

}  // namespace
