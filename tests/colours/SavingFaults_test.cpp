// Saving colours through the built program when things go wrong: kills and
// signals at random moments of a save, two saves at once, folders and files
// of mode 0555 (for root too), too few file descriptors, and the program
// file replaced while the screen is open. Each run is on a copy of the
// executable in a folder of its own, with keys from a pipe; afterwards the
// folder holds the program and nothing else, and the program is the old one
// or the new one, as the run's last line says.
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "run/ColourScheme.h"
#include "tests/colours/ConfigRun.h"

namespace {

using Clock = std::chrono::steady_clock;

const std::string kRight = "\x1b[C";
const std::string kSaved = "Colors saved in the program file: the next run of STRUVU starts with them.";
const std::string kScreenShown = "Color Configuration";

// The built program on the screen, its keys from a pipe and its output into
// another; the descriptor limit where one is given.
struct Child {
    pid_t pid = -1;
    int keys = -1;    // what we type
    int output = -1;  // what it shows
    std::string shown;

    Child(const std::string& program, rlim_t open_files = 0) {
        int in[2];
        int out[2];
        if (pipe(in) != 0 || pipe(out) != 0) return;
        pid = fork();
        if (pid == 0) {
            dup2(in[0], 0);
            dup2(out[1], 1);
            dup2(out[1], 2);
            for (int fd = 3; fd < 256; ++fd) close(fd);
            if (open_files != 0) {
                const rlimit limit{open_files, open_files};
                setrlimit(RLIMIT_NOFILE, &limit);
            }
            execl(program.c_str(), program.c_str(), "/C", static_cast<char*>(nullptr));
            _exit(127);
        }
        close(in[0]);
        close(out[1]);
        keys = in[1];
        output = out[0];
    }
    ~Child() {
        if (pid > 0) {
            kill(pid, SIGKILL);
            Wait();
        }
        if (keys >= 0) close(keys);
        if (output >= 0) close(output);
    }

    void Type(const std::string& bytes) const {
        (void)!write(keys, bytes.data(), bytes.size());
    }
    void EndKeys() {
        close(keys);
        keys = -1;
    }

    // Reads what it shows until the text appears or the output ends.
    bool WaitFor(const std::string& text) {
        const auto give_up = Clock::now() + std::chrono::seconds(30);
        while (shown.find(text) == std::string::npos && Clock::now() < give_up) {
            pollfd ready{output, POLLIN, 0};
            if (poll(&ready, 1, 100) <= 0) continue;
            char buffer[4096];
            const ssize_t got = read(output, buffer, sizeof buffer);
            if (got <= 0) return false;
            shown.append(buffer, static_cast<std::size_t>(got));
        }
        return shown.find(text) != std::string::npos;
    }

    // The rest of the output, then the status as the shell gives it.
    int Wait() {
        if (pid <= 0) return -1;
        WaitFor("\x01never shown");
        int status = 0;
        waitpid(pid, &status, 0);
        pid = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }
};

// Where the frame's foreground stands in the program: the first byte of the
// current set behind the marker.
std::size_t FrameByteAt(const std::vector<std::uint8_t>& program) {
    const auto* marker = ColourSettings.marker;
    const auto at = std::search(program.begin(), program.end(), marker, marker + MarkerLength());
    return static_cast<std::size_t>(at - program.begin()) + CurrentSetOffset();
}

// The program with the frame's foreground as given: the one byte the saves
// in these tests change.
std::vector<std::uint8_t> WithFrame(std::vector<std::uint8_t> program, std::uint8_t foreground) {
    program[FrameByteAt(program)] = foreground;
    return program;
}

std::vector<std::string> Entries(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

const std::vector<std::string> kOnlyTheProgram = {"struvu"};

// A run of the copy that saves: R (the built-in 9 on 0), then the frame
// forward steps times, then Enter. All typed before it starts.
std::string SaveKeys(int steps) {
    std::string keys = "R";
    for (int i = 0; i < steps; ++i) keys += kRight;
    return keys + "\r";
}

// Which file a name holds: its inode and its last change, to the nanosecond.
struct FileIdentity {
    ino_t inode = 0;
    long long changed_ns = -1;
    bool operator==(const FileIdentity&) const = default;
};

FileIdentity IdentityOf(const std::string& path) {
    struct stat info {};
    if (lstat(path.c_str(), &info) != 0) return {};
    return {info.st_ino, static_cast<long long>(info.st_ctim.tv_sec) * 1000000000LL + info.st_ctim.tv_nsec};
}

// Kills and signals at random moments from the start of a run to its end:
// every moment of a save among them. After each, the file is the old
// program or the new one (the new one whenever the run said so); a signal
// that the program catches or that waits for the save leaves nothing beside
// it, and a kill leaves at most the named copy, which the next save removes.
TEST(SavingFaults, KillsAndSignalsAtRandomMomentsLeaveTheOldOrTheNewProgram) {
    ProgramCopy copy;
    const std::vector<std::uint8_t> old_program = ReadFileBytes(copy.Path());

    // When the save's rename comes in a run here (the file at the path
    // changes; the quickest of a few runs, the first being slow to load):
    // the moments are spread from the start to well past it.
    const auto inode = [&] {
        struct stat info {};
        stat(copy.Path().c_str(), &info);
        return info.st_ino;
    };
    long renamed_us = 0;
    for (int run_number = 0; run_number < 4; ++run_number) {
        const ino_t inode_before = inode();
        const auto started = Clock::now();
        Child run(copy.Path());
        run.Type(SaveKeys(1 + run_number % 2));
        run.EndKeys();
        while (inode() == inode_before && Clock::now() - started < std::chrono::seconds(30)) {
        }
        const auto took = std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - started);
        const long took_us = static_cast<long>(took.count());
        if (run_number == 0 || took_us < renamed_us) renamed_us = took_us;
        ASSERT_EQ(run.Wait(), 0);
    }
    ASSERT_EQ(ReadFileBytes(copy.Path()), WithFrame(old_program, 11));
    RecordProperty("renamed_after_us", static_cast<int>(renamed_us));
    const std::random_device::result_type seed = std::random_device{}();
    SCOPED_TRACE("seed " + std::to_string(seed) + ", the rename after " + std::to_string(renamed_us) + " us");
    std::mt19937 random(seed);
    std::uniform_int_distribution<long> moment_us(0, 2 * renamed_us);

    const struct {
        int signal_number;
        int rounds;
    } faults[] = {{SIGKILL, 60}, {SIGTERM, 20}, {SIGHUP, 20}, {SIGINT, 20}};
    int named_copies_left = 0;
    FileIdentity copy_left_by_a_kill{};
    int saves_seen = 0;
    for (const auto& fault : faults) {
        SCOPED_TRACE(strsignal(fault.signal_number));
        for (int round = 0; round < fault.rounds; ++round) {
            // Each round saves the frame as 10 or 11, whichever it is not.
            const std::vector<std::uint8_t> before = ReadFileBytes(copy.Path());
            const std::uint8_t now = before[FrameByteAt(before)];
            const std::uint8_t next = now == 10 ? 11 : 10;
            const std::vector<std::uint8_t> after = WithFrame(old_program, next);

            Child run(copy.Path());
            run.Type(SaveKeys(next - 9));
            run.EndKeys();
            std::this_thread::sleep_for(std::chrono::microseconds(moment_us(random)));
            kill(run.pid, fault.signal_number);
            run.Wait();

            const std::vector<std::uint8_t> file = ReadFileBytes(copy.Path());
            ASSERT_TRUE(file == before || file == after) << "round " << round << ": neither program";
            if (run.shown.find(kSaved) != std::string::npos) {
                ASSERT_EQ(file, after) << "round " << round << ": said saved, but is not";
            }
            if (file == after) ++saves_seen;
            std::vector<std::string> left = Entries(copy.Folder());
            if (left == std::vector<std::string>{".struvu.new", "struvu"}) {
                const FileIdentity named_copy = IdentityOf(copy.Folder() + "/.struvu.new");
                if (fault.signal_number == SIGKILL) {
                    ++named_copies_left;  // killed between naming the copy and renaming it
                    copy_left_by_a_kill = named_copy;
                    continue;
                }
                // A signal that came before the run reached the copy an
                // earlier kill left finds that copy as it was: not this run's.
                if (named_copy == copy_left_by_a_kill) continue;
            }
            ASSERT_EQ(left, kOnlyTheProgram) << "round " << round;
        }
    }
    RecordProperty("saves_finished", saves_seen);
    RecordProperty("named_copies_left", named_copies_left);

    // Whatever a kill left goes with the next save.
    Child last(copy.Path());
    last.Type(SaveKeys(3));
    last.EndKeys();
    EXPECT_EQ(last.Wait(), 0);
    EXPECT_NE(last.shown.find(kSaved), std::string::npos);
    EXPECT_EQ(ReadFileBytes(copy.Path()), WithFrame(old_program, 12));
    EXPECT_EQ(Entries(copy.Folder()), kOnlyTheProgram);
}

// Two runs of one file, both on their screens, told to save at once: the
// first saves, the second waits for it and then finds the file it runs from
// replaced, and says so. The file holds what the line "saved" promised.
TEST(SavingFaults, TwoSavesAtOnceTakeTurns) {
    ProgramCopy copy;
    const std::vector<std::uint8_t> old_program = ReadFileBytes(copy.Path());
    const std::string replaced = "Colors not saved: the program file was replaced while it ran.";
    for (int round = 0; round < 10; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        Child first(copy.Path());
        Child second(copy.Path());
        ASSERT_TRUE(first.WaitFor(kScreenShown));
        ASSERT_TRUE(second.WaitFor(kScreenShown));
        first.Type(SaveKeys(1));
        second.Type(SaveKeys(2));
        first.EndKeys();
        second.EndKeys();
        const int first_status = first.Wait();
        const int second_status = second.Wait();

        const bool first_saved = first.shown.find(kSaved) != std::string::npos;
        const bool second_saved = second.shown.find(kSaved) != std::string::npos;
        ASSERT_NE(first_saved, second_saved) << "exactly one of the two saves";
        EXPECT_EQ(first_status, first_saved ? 0 : 1);  // the save that kept nothing says so
        EXPECT_EQ(second_status, second_saved ? 0 : 1);
        EXPECT_NE((first_saved ? second : first).shown.find(replaced), std::string::npos);
        EXPECT_EQ(ReadFileBytes(copy.Path()), WithFrame(old_program, first_saved ? 10 : 11));
        EXPECT_EQ(Entries(copy.Folder()), kOnlyTheProgram);
    }
}

// Saves that must not happen, whoever runs them: the file stays as it was,
// nothing is left beside it, and row 25 names the cause.
TEST(SavingFaults, RefusedSavesNameTheirCause) {
    const struct {
        const char* name;
        mode_t file_mode;
        mode_t folder_mode;
        rlim_t open_files;  // 0: no limit of ours
        const char* line;
    } cases[] = {
        {"a program file of mode 0555", 0555, 0755, 0,
         "Colors not saved: the program file may not be written. Press a key."},
        {"a folder of mode 0555", 0755, 0555, 0,
         "Colors not saved: the program's folder may not be written. Press a key."},
        // Three for the standard streams, one for the running program.
        {"no descriptor for its folder", 0755, 0755, 4,
         "Colors not saved: too many files are open. Press a key."},
        {"no descriptor for the copy", 0755, 0755, 5,
         "Colors not saved: too many files are open. Press a key."},
    };
    for (const auto& fault : cases) {
        SCOPED_TRACE(fault.name);
        ProgramCopy copy;
        const std::vector<std::uint8_t> before = ReadFileBytes(copy.Path());
        chmod(copy.Path().c_str(), fault.file_mode);
        chmod(copy.Folder().c_str(), fault.folder_mode);
        Child run(copy.Path(), fault.open_files);
        run.Type(SaveKeys(1) + "x");
        run.EndKeys();
        EXPECT_EQ(run.Wait(), 1);
        EXPECT_NE(run.shown.find(fault.line), std::string::npos) << run.shown;
        EXPECT_EQ(ReadFileBytes(copy.Path()), before);
        EXPECT_EQ(Entries(copy.Folder()), kOnlyTheProgram);
        chmod(copy.Folder().c_str(), 0755);
    }
}

// Another file takes the program's name while its screen is open (an
// update, a second save): Enter writes nothing over it.
TEST(SavingFaults, AProgramFileReplacedDuringTheScreenIsLeftAlone) {
    ProgramCopy copy;
    const std::vector<std::uint8_t> replacement = WithFrame(ReadFileBytes(copy.Path()), 14);
    Child run(copy.Path());
    ASSERT_TRUE(run.WaitFor(kScreenShown));
    copy.tree.File("bin/update", replacement);
    chmod(copy.tree.HostPath("bin/update").c_str(), 0755);
    ASSERT_EQ(std::rename(copy.tree.HostPath("bin/update").c_str(), copy.Path().c_str()), 0);

    run.Type(SaveKeys(1) + "x");
    run.EndKeys();
    EXPECT_EQ(run.Wait(), 1);
    EXPECT_NE(run.shown.find("Colors not saved: the program file was replaced while it ran. Press a key."),
              std::string::npos);
    EXPECT_EQ(ReadFileBytes(copy.Path()), replacement);
    EXPECT_EQ(Entries(copy.Folder()), kOnlyTheProgram);
}

}  // namespace
