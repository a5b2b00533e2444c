// Enter on the colour configuration screen: the new CurrentSet written into
// a stand-in program file through a copy renamed over it, and every failure
// leaving that file as it was with one line of reason on row 25.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <random>
#include <string>
#include <thread>

#include "run/ColourScheme.h"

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
        EXPECT_EQ(result.exit_code, 1);  // a save that kept nothing is no success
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
    for (const bool unnamed : {true, false}) {
        SetUnnamedCopies(unnamed);
        for (const auto& place : cases) {
            SCOPED_TRACE(std::string(place.name) + (unnamed ? ", unnamed copy" : ", named copy"));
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
    SetUnnamedCopies(true);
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
    EXPECT_EQ(result.exit_code, 1);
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

// What may hold the copy's name when a save begins. A copy a save cut
// short left (the program's bytes up to where it ends, but for the colours)
// goes, and the save is made; anything else is never followed, never
// removed, and named on row 24. Names like it are never touched. With and
// without unnamed copies alike.
TEST_F(ProgramFileTest, WhatHoldsTheCopysNameBeforeASave) {
    const std::vector<std::uint8_t> image = ProgramImage(5000, {1000});
    std::vector<std::uint8_t> other_colours = image;
    other_colours[1000 + CurrentSetOffset()] = 14;
    const std::vector<std::uint8_t> cut_short(other_colours.begin(), other_colours.begin() + 3000);
    std::vector<std::uint8_t> one_byte_off = cut_short;
    one_byte_off[10] ^= 1;
    const std::vector<std::uint8_t> longer = [&] {
        std::vector<std::uint8_t> bytes = image;
        bytes.push_back(0);
        return bytes;
    }();
    const std::vector<std::uint8_t> elsewhere = {'k', 'e', 'e', 'p'};
    const std::vector<std::uint8_t> like_it = {1, 2, 3};

    enum class Kind { Nothing, File, Link, Folder, Fifo, SecondLink };
    const struct {
        const char* name;
        Kind kind;
        std::vector<std::uint8_t> bytes;  // of the file, or of the one a link leads to
        bool ours;
    } cases[] = {
        {"nothing", Kind::Nothing, {}, true},
        {"a copy cut short", Kind::File, cut_short, true},
        {"a whole copy in other colours", Kind::File, other_colours, true},
        {"an empty copy", Kind::File, {}, true},
        {"a file one byte off the program", Kind::File, one_byte_off, false},
        {"a file longer than the program", Kind::File, longer, false},
        {"a file of other bytes", Kind::File, like_it, false},
        {"a link to a file elsewhere", Kind::Link, elsewhere, false},
        {"a link to the program itself", Kind::Link, image, false},
        {"a folder", Kind::Folder, {}, false},
        {"a FIFO", Kind::Fifo, {}, false},
        {"a copy with a second link", Kind::SecondLink, cut_short, false},
    };
    for (const bool unnamed : {true, false}) {
        SetUnnamedCopies(unnamed);
        for (const auto& held : cases) {
            SCOPED_TRACE(std::string(held.name) + (unnamed ? ", unnamed copies" : ", named copies"));
            std::filesystem::remove_all(tree_.HostPath("bin"));
            std::filesystem::remove_all(tree_.HostPath("away"));
            Install(image);
            for (const char* name : {"bin/.struvu.new-Ab12Cd", "bin/.struvu.new.keep", "bin/.other.new"}) {
                tree_.File(name, like_it);
            }
            const std::string copy_name = tree_.HostPath("bin/.struvu.new");
            switch (held.kind) {
                case Kind::Nothing: break;
                case Kind::File: tree_.File("bin/.struvu.new", held.bytes); break;
                case Kind::Link:
                    if (held.bytes == image) {
                        ASSERT_EQ(symlink("struvu", copy_name.c_str()), 0);
                    } else {
                        tree_.File("away/kept", held.bytes);
                        ASSERT_EQ(symlink(tree_.HostPath("away/kept").c_str(), copy_name.c_str()), 0);
                    }
                    break;
                case Kind::Folder: tree_.Folder("bin/.struvu.new"); break;
                case Kind::Fifo: ASSERT_EQ(mkfifo(copy_name.c_str(), 0644), 0); break;
                case Kind::SecondLink:
                    tree_.File("away/kept", held.bytes);
                    ASSERT_EQ(link(tree_.HostPath("away/kept").c_str(), copy_name.c_str()), 0);
                    break;
            }

            const TestMachineResult result = RunConfig(Keys({kChanges, kEnter, {'x'}}));
            std::vector<std::string> names = FolderEntries();
            std::sort(names.begin(), names.end());
            std::vector<std::string> expected_names = {".other.new", ".struvu.new-Ab12Cd", ".struvu.new.keep",
                                                       "struvu"};
            if (held.ours) {
                EXPECT_EQ(ScreenRow(result.screen, 25), kSavedLine);
                EXPECT_NE(ReadFileBytes(Path()), image);
            } else {
                EXPECT_EQ(ScreenRow(result.screen, 24), " In the way: .struvu.new");
                EXPECT_EQ(ScreenRow(result.screen, 25),
                          " Colors not saved: another file holds the name above. Press a key.");
                EXPECT_EQ(ReadFileBytes(Path()), image);
                expected_names.insert(expected_names.begin() + 1, ".struvu.new");
                struct stat info {};
                ASSERT_EQ(lstat(copy_name.c_str(), &info), 0);
                const bool kind_kept = held.kind == Kind::Link     ? S_ISLNK(info.st_mode)
                                       : held.kind == Kind::Folder ? S_ISDIR(info.st_mode)
                                       : held.kind == Kind::Fifo   ? S_ISFIFO(info.st_mode)
                                                                   : ReadFileBytes(copy_name) == held.bytes;
                EXPECT_TRUE(kind_kept);
            }
            EXPECT_EQ(names, expected_names);
            EXPECT_EQ(ReadFileBytes(tree_.HostPath("bin/.struvu.new-Ab12Cd")), like_it);
            if (std::filesystem::exists(tree_.HostPath("away/kept"))) {
                EXPECT_EQ(ReadFileBytes(tree_.HostPath("away/kept")), held.bytes);  // what a link leads to
            }
        }
    }
    SetUnnamedCopies(true);
}

// A copy a save cut short left is removed by the next run of the program,
// whatever it does; a file that is not one stays.
TEST_F(ProgramFileTest, TheNextRunRemovesTheCopyASaveCutShortLeft) {
    const std::vector<std::uint8_t> image = ProgramImage(5000, {1000});
    const struct {
        const char* name;
        std::vector<std::uint8_t> left;
        bool removed;
    } cases[] = {
        {"a copy cut short", std::vector<std::uint8_t>(image.begin(), image.begin() + 1017), true},
        {"a file of other bytes", {9, 9, 9}, false},
    };
    for (const auto& left : cases) {
        SCOPED_TRACE(left.name);
        Install(image);
        tree_.File("bin/.struvu.new", left.left);
        const TestMachineResult result = RunConfig(kEsc);
        EXPECT_EQ(result.exit_code, 0);
        EXPECT_EQ(std::filesystem::exists(tree_.HostPath("bin/.struvu.new")), !left.removed);
        EXPECT_EQ(ReadFileBytes(Path()), image);
        std::filesystem::remove(tree_.HostPath("bin/.struvu.new"));
    }
}

// Where the file system makes no unnamed files, a save killed at any moment
// leaves the old program or the new one, and at most its copy under the
// copy's name, not executable until it is whole, which the next run removes.
TEST_F(ProgramFileTest, SavesKilledWithoutUnnamedCopiesLeaveNothingTheNextRunKeeps) {
    const std::size_t record_at = 3 * kChunk + 5;
    const std::vector<std::uint8_t> image = ProgramImage(64 * kChunk, {record_at});
    Install(image);
    std::vector<std::uint8_t> saved = image;
    for (std::size_t i = 0; i < 6; ++i) saved[record_at + CurrentSetOffset() + i] = kChangedSet[i];
    const std::uint8_t* marker = ColourSettings.marker;

    // A save in a child of its own, killed after wait_us (none: let finish).
    const auto save = [&](long wait_us) {
        const pid_t child = fork();
        if (child == 0) {
            SetUnnamedCopies(false);
            SavedPlace place;
            const SaveStatus status =
                ChangeProgramFile(marker, MarkerLength(), CurrentSetOffset(), kChangedSet, 6, place);
            _exit(status == SaveStatus::Saved ? 0 : 1);
        }
        if (wait_us >= 0) {
            std::this_thread::sleep_for(std::chrono::microseconds(wait_us));
            kill(child, SIGKILL);
        }
        int status = 0;
        waitpid(child, &status, 0);
        return status;
    };
    const auto started = std::chrono::steady_clock::now();
    ASSERT_EQ(save(-1), 0);
    const long whole_us = static_cast<long>(
        std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - started).count());
    ASSERT_EQ(ReadFileBytes(Path()), saved);

    const std::random_device::result_type seed = std::random_device{}();
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 random(seed);
    std::uniform_int_distribution<long> moment_us(0, 2 * whole_us);
    int copies_left = 0;
    for (int round = 0; round < 60; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        Install(image);
        save(moment_us(random));
        const std::vector<std::uint8_t> file = ReadFileBytes(Path());
        ASSERT_TRUE(file == image || file == saved);
        const std::string copy_name = tree_.HostPath("bin/.struvu.new");
        struct stat left {};
        if (lstat(copy_name.c_str(), &left) == 0) {
            ++copies_left;
            const bool runnable = (left.st_mode & 0111) != 0;
            EXPECT_TRUE(!runnable || ReadFileBytes(copy_name) == saved) << "runnable half written";
            ClearCutCopy(marker, MarkerLength(), CurrentSetOffset(), 6);  // what the next run does
        }
        EXPECT_EQ(FolderEntries(), std::vector<std::string>{"struvu"});
    }
    RecordProperty("copies_left", copies_left);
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
