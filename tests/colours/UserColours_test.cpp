// The built program where its file is not its user's to write: another
// user's program file, or a set-user-ID copy of root's run by another user.
// /C saves the user's colours into $XDG_CONFIG_HOME/struvu/colours, a file
// of their own, and leaves the program file as it was; every later run of
// that user starts with them, and a colours file that cannot be trusted is
// passed over with one line on standard error. The folders above the file
// are made where they are missing, for the user alone; a save that fails
// names what stopped it and the system's reason; saves at the same moment
// take turns. Keys come from a pipe; the runs as nobody need the suite to
// run as root.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <set>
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
    // that user's settings folder (or the environment given for it).
    Shown Program(bool as_nobody, const std::string& arguments, const std::string& keys,
                  const std::string& environment = "") const {
        const std::string err_path = copy.tree.HostPath("err.txt");
        std::string command = "printf " + ShellWord(keys) + " | env " +
                              (environment.empty() ? "XDG_CONFIG_HOME=" + ShellWord(Config(as_nobody)) : environment);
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

namespace {

mode_t ModeOf(const std::string& path) {
    struct stat info {};
    return stat(path.c_str(), &info) == 0 ? info.st_mode & 07777 : 01;
}

// Every folder missing above the file is made, as "mkdir -p" makes them,
// each for the user alone; a folder already there keeps its mode, and one
// reached through a link is taken as the folder it leads to.
TEST(UserColours, EveryMissingFolderAboveTheFileIsMadeForTheUserAlone) {
    if (geteuid() != 0) GTEST_SKIP() << "a program file of another user's is made by root";
    const struct {
        const char* name;
        std::string environment;            // below the tree's root
        std::string there;                  // a folder made before the run ("" none)
        std::string linked;                 // a link to it made before the run ("" none)
        std::vector<std::string> made;      // the folders the save makes, from the top
    } cases[] = {
        {"only the program's folder", "XDG_CONFIG_HOME=@root-config", "", "", {"root-config/struvu"}},
        {"three levels of the config home", "XDG_CONFIG_HOME=@root-config/a/b/c", "", "",
         {"root-config/a", "root-config/a/b", "root-config/a/b/c", "root-config/a/b/c/struvu"}},
        {"a config home written with doubled and trailing slashes", "XDG_CONFIG_HOME=@root-config//a/", "", "",
         {"root-config/a", "root-config/a/struvu"}},
        {"a home without .config", "-u XDG_CONFIG_HOME HOME=@home/ann", "", "",
         {"home", "home/ann", "home/ann/.config", "home/ann/.config/struvu"}},
        {"a config home through a link", "XDG_CONFIG_HOME=@root-config/link/x", "root-config/real",
         "root-config/link", {"root-config/real/x", "root-config/real/x/struvu"}},
    };
    for (const auto& folders : cases) {
        SCOPED_TRACE(folders.name);
        Setting setting;
        ASSERT_EQ(chown(setting.copy.Path().c_str(), kNobody, kNoGroup), 0);
        ASSERT_EQ(chmod(setting.Config(false).c_str(), 0755), 0);
        if (!folders.there.empty()) setting.copy.tree.Folder(folders.there);
        if (!folders.linked.empty()) {
            ASSERT_EQ(symlink(setting.copy.tree.HostPath(folders.there).c_str(),
                              setting.copy.tree.HostPath(folders.linked).c_str()), 0);
        }
        std::string environment = folders.environment;
        environment.replace(environment.find('@'), 1, setting.copy.tree.HostPath("") + "/");

        const Shown saved = setting.Program(false, "/C", "\x1b[C\r", environment);
        EXPECT_NE(saved.out.find(kSavedForYou), std::string::npos) << saved.out;
        const std::string last = folders.made.back();
        EXPECT_EQ(ReadFileBytes(setting.copy.tree.HostPath(last + "/colours")), ColoursFile(10));
        for (const std::string& made : folders.made) {
            EXPECT_EQ(ModeOf(setting.copy.tree.HostPath(made)), 0700u) << made;
        }
        EXPECT_EQ(ModeOf(setting.Config(false)), 0755u);  // there already: as it was
        EXPECT_EQ(Entries(setting.copy.tree.HostPath(last)), std::vector<std::string>{"colours"});
    }
}

// A save that fails names on row 24 the folder or file that stopped it
// and gives on row 25 the system's reason; nothing is left behind, and the
// status says nothing was kept.
TEST(UserColours, ASaveThatFailsNamesWhatStoppedItAndWhy) {
    if (geteuid() != 0) GTEST_SKIP() << "the runs as nobody need root";
    enum class Fault { FileForConfigLevel, FileForProgramsFolder, ConfigNotWritable, FolderNotWritable, FolderShut };
    const struct {
        const char* name;
        Fault fault;
        std::string in_the_way;  // below the user's config folder ("" the folder itself)
        std::string reason;
    } cases[] = {
        {"a file where a folder above would go", Fault::FileForConfigLevel, "/a", "Not a directory"},
        {"a file where the program's folder would go", Fault::FileForProgramsFolder, "/struvu", "Not a directory"},
        {"a config folder the user may not write", Fault::ConfigNotWritable, "", "Permission denied"},
        {"a program's folder the user may not write", Fault::FolderNotWritable, "/struvu/colours",
         "Permission denied"},
        {"a program's folder the user may not enter", Fault::FolderShut, "/struvu", "Permission denied"},
    };
    for (const auto& failure : cases) {
        SCOPED_TRACE(failure.name);
        Setting setting;  // the program root's, run by nobody: the user's own file
        const std::string config = setting.Config(true);
        std::string environment = "XDG_CONFIG_HOME=" + ShellWord(config);
        switch (failure.fault) {
            case Fault::FileForConfigLevel:
                setting.copy.tree.File("nobody-config/a", {'x'});
                environment = "XDG_CONFIG_HOME=" + ShellWord(config + "/a/b");
                break;
            case Fault::FileForProgramsFolder: setting.copy.tree.File("nobody-config/struvu", {'x'}); break;
            case Fault::ConfigNotWritable: ASSERT_EQ(chmod(config.c_str(), 0555), 0); break;
            case Fault::FolderNotWritable:
            case Fault::FolderShut:
                setting.copy.tree.Folder("nobody-config/struvu");
                ASSERT_EQ(lchown((config + "/struvu").c_str(), kNobody, kNoGroup), 0);
                ASSERT_EQ(chmod((config + "/struvu").c_str(), failure.fault == Fault::FolderShut ? 0 : 0555), 0);
                break;
        }
        const std::vector<std::string> before = Entries(config);
        const std::string named = failure.in_the_way.empty() ? config + "/struvu" : config + failure.in_the_way;

        const Shown run = setting.Program(true, "/C", "\x1b[C\rx", environment);
        EXPECT_NE(run.out.find(" Not written: " + named + "\n"), std::string::npos) << run.out;
        EXPECT_NE(run.out.find(" Colors not saved: " + failure.reason + ". Press a key."), std::string::npos)
            << run.out;
        EXPECT_EQ(Entries(config), before);
        if (failure.fault == Fault::FolderNotWritable) {
            EXPECT_TRUE(Entries(config + "/struvu").empty());
        }
    }
}

// Saves of one user's colours at the same moment, into folders none of
// them has made yet: each takes its turn and is saved, and the file ends
// whole, holding one save's colours; nothing else is left in the folder.
TEST(UserColours, SavesAtTheSameMomentEachSaveAndLeaveTheFileWhole) {
    if (geteuid() != 0) GTEST_SKIP() << "a program file of another user's is made by root";
    constexpr int kSaves = 40;
    Setting setting;
    ASSERT_EQ(chown(setting.copy.Path().c_str(), kNobody, kNoGroup), 0);
    const std::string config = setting.Config(false) + "/new";
    const std::string outputs = setting.copy.tree.HostPath("out");
    setting.copy.tree.Folder("out");
    // Run i steps the frame from the built-in 9 forward i % 7 times.
    std::string command;
    for (int i = 0; i < kSaves; ++i) {
        std::string keys = "R";
        for (int step = 0; step < i % 7; ++step) keys += "\x1b[C";
        const std::string out = ShellWord(outputs + "/" + std::to_string(i));
        command += "{ printf " + ShellWord(keys + "\rx") + " | env XDG_CONFIG_HOME=" + ShellWord(config) + " " +
                   ShellWord(setting.copy.Path()) + " /C >" + out + " 2>&1; echo \"status $?\" >>" + out + "; } & ";
    }
    (void)ShellOutput(command + "wait");

    for (int i = 0; i < kSaves; ++i) {
        SCOPED_TRACE("save " + std::to_string(i));
        const std::vector<std::uint8_t> bytes = ReadFileBytes(outputs + "/" + std::to_string(i));
        const std::string shown(bytes.begin(), bytes.end());
        EXPECT_NE(shown.find(" Colors saved in " + config + "/struvu/colours\n"), std::string::npos) << shown;
        EXPECT_TRUE(shown.ends_with("status 0\n")) << shown;
    }
    std::set<std::vector<std::uint8_t>> saved;
    for (int steps = 0; steps < 7; ++steps) saved.insert(ColoursFile(static_cast<std::uint8_t>(9 + steps)));
    EXPECT_EQ(saved.count(ReadFileBytes(config + "/struvu/colours")), 1u);
    EXPECT_EQ(Entries(config + "/struvu"), std::vector<std::string>{"colours"});
}

}  // namespace
