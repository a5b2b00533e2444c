// The built program where its file is not its user's to write: another
// user's program file, or a set-user-ID copy of root's run by another user.
// /C saves the user's colours into $XDG_CONFIG_HOME/struvu/colours, a file
// of their own, and leaves the program file as it was; every later run of
// that user starts with them, and a colours file that cannot be trusted is
// passed over with one line on standard error. Keys come from a pipe; the
// runs as nobody need the suite to run as root.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "run/ColourScheme.h"
#include "tests/colours/ConfigRun.h"
#include "tests/support/Shell.h"

namespace fs = std::filesystem;

namespace {

constexpr uid_t kNobody = 65534;
constexpr gid_t kNoGroup = 65534;
const std::string kFrameRow = "  ►    Frame     Frame                                     Sample  ";
const std::string kSavedForYou = " Your next runs of STRUVU start with them; the program file stays as it is.";

struct Shown {
    std::string out;
    std::string err;
};

// A copy of the program in a folder everyone may enter, with a settings
// folder for each of two users beside it.
struct Setting {
    Setting() {
        chmod(copy.tree.HostPath("").c_str(), 0755);
        copy.tree.Folder("root-config");
        copy.tree.Folder("nobody-config");
        if (lchown(copy.tree.HostPath("nobody-config").c_str(), kNobody, kNoGroup) != 0) {
            ADD_FAILURE() << "cannot give the folder to nobody";
        }
    }
    std::string Config(bool as_nobody) const {
        return copy.tree.HostPath(as_nobody ? "nobody-config" : "root-config");
    }
    std::string ColoursFile(bool as_nobody) const { return Config(as_nobody) + "/struvu/colours"; }

    // The program run with the keys piped in, as root or as nobody, with
    // that user's settings folder.
    Shown Program(bool as_nobody, const std::string& arguments, const std::string& keys) const {
        const std::string err_path = copy.tree.HostPath("err.txt");
        std::string command = "printf " + ShellWord(keys) + " | env XDG_CONFIG_HOME=" + ShellWord(Config(as_nobody));
        if (as_nobody) command += " setpriv --reuid=nobody --regid=nogroup --clear-groups";
        command += " " + ShellWord(copy.Path()) + " " + arguments + " 2>" + ShellWord(err_path);
        Shown run;
        run.out = ShellOutput(command);
        const std::vector<std::uint8_t> err = ReadFileBytes(err_path);
        run.err.assign(err.begin(), err.end());
        return run;
    }
    // The frame's pair as the next /C shows it.
    std::string FrameShown(bool as_nobody) const {
        const std::string shown = Program(as_nobody, "/C", "").out;
        const std::size_t at = shown.find(kFrameRow);
        return at == std::string::npos ? "(no frame row)" : shown.substr(at + kFrameRow.size(), 7);
    }

    ProgramCopy copy;
};

// The colours file as a save writes it: the marker, then the current set.
std::vector<std::uint8_t> ColoursFile(std::uint8_t frame_foreground) {
    std::vector<std::uint8_t> bytes(ColourSettings.marker, ColourSettings.marker + MarkerLength());
    for (const std::uint8_t byte : {frame_foreground, std::uint8_t{0}, std::uint8_t{15}, std::uint8_t{0},
                                    std::uint8_t{12}, std::uint8_t{0}}) {
        bytes.push_back(byte);
    }
    return bytes;
}

std::vector<std::string> Entries(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
    return names;
}

TEST(UserColours, SavedInTheUsersOwnFileWhereTheProgramFileIsNotTheirs) {
    if (geteuid() != 0) GTEST_SKIP() << "the program files of other users are made by root";
    const struct {
        const char* name;
        uid_t program_owner;
        bool set_user_id;
        bool as_nobody;  // else as root
    } cases[] = {
        {"root, a program file of another user's", kNobody, false, false},
        {"nobody, a program file of root's", 0, false, true},
        {"nobody, a set-user-ID copy of root's", 0, true, true},
    };
    for (const auto& user : cases) {
        SCOPED_TRACE(user.name);
        Setting setting;
        const std::string program = setting.copy.Path();
        ASSERT_EQ(chown(program.c_str(), user.program_owner, user.program_owner), 0);
        ASSERT_EQ(chmod(program.c_str(), user.set_user_id ? 04755 : 0755), 0);
        const std::vector<std::uint8_t> before = ReadFileBytes(program);

        const Shown saved = setting.Program(user.as_nobody, "/C", "\x1b[C\x1b[C\r");
        EXPECT_NE(saved.out.find(" Colors saved in " + setting.ColoursFile(user.as_nobody) + "\n"), std::string::npos)
            << saved.out;
        EXPECT_NE(saved.out.find(kSavedForYou), std::string::npos) << saved.out;
        EXPECT_EQ(saved.err, "");

        // The program file as it was, its mode too; nothing beside it.
        EXPECT_EQ(ReadFileBytes(program), before);
        struct stat info {};
        ASSERT_EQ(stat(program.c_str(), &info), 0);
        EXPECT_EQ(info.st_mode & 07777, user.set_user_id ? 04755u : 0755u);
        EXPECT_EQ(info.st_uid, user.program_owner);
        EXPECT_EQ(Entries(setting.copy.Folder()), std::vector<std::string>{"struvu"});

        // The user's file: theirs, whoever the program runs as.
        const std::string colours = setting.ColoursFile(user.as_nobody);
        EXPECT_EQ(ReadFileBytes(colours), ColoursFile(11));
        ASSERT_EQ(stat(colours.c_str(), &info), 0);
        EXPECT_EQ(info.st_uid, user.as_nobody ? kNobody : 0u);
        EXPECT_EQ(Entries(setting.Config(user.as_nobody) + "/struvu"), std::vector<std::string>{"colours"});

        // Their next run starts with them; the other user's does not.
        EXPECT_EQ(setting.FrameShown(user.as_nobody), "11 on 0");
        EXPECT_EQ(setting.FrameShown(!user.as_nobody), " 9 on 0");
    }
}

// A user's colours file is taken only when it is one a save wrote; anything
// else is passed over with one line naming it and why, and the program's
// own colours are shown. The file is nobody's, the program root's.
TEST(UserColours, AFileThatCannotBeTrustedIsPassedOverWithOneLine) {
    if (geteuid() != 0) GTEST_SKIP() << "the runs as nobody need root";
    std::vector<std::uint8_t> wrong_marker = ColoursFile(14);
    wrong_marker[3] ^= 0x20;
    std::vector<std::uint8_t> longer = ColoursFile(14);
    longer.push_back('\n');
    const std::string not_as_long = "it is not as long as a colours file of this program";
    enum class Kind { Nothing, File, Folder, Fifo, Unreadable };
    const struct {
        const char* name;
        Kind kind;
        std::vector<std::uint8_t> bytes;
        std::string why;    // empty: no line
        std::string frame;  // as /C then shows it
    } cases[] = {
        {"none", Kind::Nothing, {}, "", " 9 on 0"},
        {"one a save wrote", Kind::File, ColoursFile(14), "", "14 on 0"},
        {"a byte longer", Kind::File, longer, not_as_long, " 9 on 0"},
        {"cut short", Kind::File, std::vector<std::uint8_t>(10, 'x'), not_as_long, " 9 on 0"},
        {"empty", Kind::File, {}, not_as_long, " 9 on 0"},
        {"another marker", Kind::File, wrong_marker, "it is damaged", " 9 on 0"},
        {"a colour no save writes", Kind::File, ColoursFile(16), "it is damaged", " 9 on 0"},
        {"a folder", Kind::Folder, {}, "it is not a regular file", " 9 on 0"},
        {"a FIFO", Kind::Fifo, {}, "it is not a regular file", " 9 on 0"},
        {"unreadable", Kind::Unreadable, ColoursFile(14), "it cannot be read (Permission denied)", " 9 on 0"},
    };
    for (const auto& file : cases) {
        SCOPED_TRACE(file.name);
        Setting setting;
        const std::string colours = setting.ColoursFile(true);
        const std::string folder = setting.Config(true) + "/struvu";
        ASSERT_EQ(mkdir(folder.c_str(), 0755), 0);
        switch (file.kind) {
            case Kind::Nothing: break;
            case Kind::File:
            case Kind::Unreadable:
                setting.copy.tree.File("nobody-config/struvu/colours", file.bytes);
                if (file.kind == Kind::Unreadable) {
                    ASSERT_EQ(chmod(colours.c_str(), 0), 0);
                }
                break;
            case Kind::Folder: ASSERT_EQ(mkdir(colours.c_str(), 0755), 0); break;
            case Kind::Fifo: ASSERT_EQ(mkfifo(colours.c_str(), 0644), 0); break;
        }
        for (const std::string& path : {folder, colours}) {
            if (fs::exists(fs::symlink_status(path))) {
                ASSERT_EQ(lchown(path.c_str(), kNobody, kNoGroup), 0);
            }
        }

        const Shown run = setting.Program(true, "/C", "");
        const std::size_t at = run.out.find(kFrameRow);
        EXPECT_EQ(at == std::string::npos ? "" : run.out.substr(at + kFrameRow.size(), 7), file.frame);
        EXPECT_EQ(run.err, file.why.empty() ? "" : "struvu: " + colours + " was not used: " + file.why + "\n");
        // The file stays as it was.
        if (file.kind == Kind::File) {
            EXPECT_EQ(ReadFileBytes(colours), file.bytes);
        }
    }
}

// What may hold the name the user's new file takes before its rename: a
// file a save cut short left (no longer than a whole one) goes; a folder
// stays, and the save names it.
TEST(UserColours, WhatHoldsTheNewFilesName) {
    if (geteuid() != 0) GTEST_SKIP() << "a program file of another user's is made by root";
    for (const bool folder : {false, true}) {
        SCOPED_TRACE(folder ? "a folder" : "a file cut short");
        Setting setting;
        ASSERT_EQ(chown(setting.copy.Path().c_str(), kNobody, kNoGroup), 0);
        const std::string in_the_way = setting.Config(false) + "/struvu/colours.new";
        if (folder) {
            setting.copy.tree.Folder("root-config/struvu/colours.new");
        } else {
            setting.copy.tree.File("root-config/struvu/colours.new", {'S', 'T', 'R'});
        }
        const Shown saved = setting.Program(false, "/C", "\x1b[C\rx");
        if (folder) {
            EXPECT_NE(saved.out.find(" In the way: " + in_the_way + "\n"), std::string::npos) << saved.out;
            EXPECT_NE(saved.out.find(" Colors not saved: another file holds the name above. Press a key."),
                      std::string::npos);
            EXPECT_TRUE(fs::is_directory(in_the_way));
            EXPECT_FALSE(fs::exists(setting.ColoursFile(false)));
        } else {
            EXPECT_NE(saved.out.find(kSavedForYou), std::string::npos) << saved.out;
            EXPECT_EQ(ReadFileBytes(setting.ColoursFile(false)), ColoursFile(10));
            EXPECT_FALSE(fs::exists(in_the_way));
        }
    }
}

}  // namespace
