// The real run, in a child process with pipes for standard input and
// output: the plain keyboard, the plain monitor, the command line, the
// monochrome choice and Ctrl-C.
#include "platform/host/Host.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "platform/dos/Console.h"
#include "platform/dos/Dos.h"
#include "platform/pc/Machine.h"

namespace {

ShortText<> Number(unsigned value) {
    char digits[12];
    std::snprintf(digits, sizeof digits, "%u", value);
    return ShortText<>(digits);
}

// Writes each key code on a line of its own until Esc.
void EchoKeys() {
    for (;;) {
        const std::uint8_t code = ReadKey();
        ConsoleWriteLine(Number(code));
        if (code == 27) ExitProgram(3);
    }
}

void EchoArguments() {
    ConsoleWriteLine(Number(static_cast<unsigned>(ArgCount())));
    for (int i = 1; i <= ArgCount(); ++i) ConsoleWriteLine(TextFromBytes<255>(ArgText(i).chars, ArgText(i).length));
    PathText directory;
    CurrentDirectory(CurrentDrive(), directory);
    ShortText<> drive;
    AppendChar(drive, CurrentDrive());
    Append(drive, ":\\");
    Append(drive, TextFromBytes<255>(directory.chars, directory.length));
    ConsoleWriteLine(drive);
    ConsoleWriteLine(Number(MachineView().video_mode));
    ExitProgram(0);
}

void DrawAndWait() {
    ConsoleWriteLine("before");
    std::uint8_t* page = VideoBuffer(DisplayedSegment());
    page[0] = 0xC9;
    page[2] = 0xBB;
    page[24 * 160] = 'P';
    ReadKey();
    ExitProgram(0);
}

// The terminal of the run, hung up by the program itself once the terminal
// monitor has started, then a key read.
int terminal_master = -1;
void HangUpThenReadKey() {
    close(terminal_master);
    ReadKey();
    ExitProgram(0);
}

void WaitForBreak() {
    ConsoleWriteLine("ready");
    for (;;) Delay(60000);
}

struct ChildRun {
    int exit_code = -1;
    std::string output;
};

// Runs program through RunOnHost in a child whose standard input is the
// given bytes (or closed) and whose standard output is read back.
ChildRun RunChild(void (*program)(), std::vector<std::string> args, const std::string& input,
                  bool close_input = false, bool no_color = false, bool interrupt = false) {
    int to_child[2];
    int from_child[2];
    EXPECT_EQ(pipe(to_child), 0);
    EXPECT_EQ(pipe(from_child), 0);
    const pid_t pid = fork();
    if (pid == 0) {
        dup2(to_child[0], 0);
        dup2(from_child[1], 1);
        close(to_child[0]);
        close(to_child[1]);
        close(from_child[0]);
        close(from_child[1]);
        if (close_input) close(0);
        // The host's root as the working directory: drive C:'s current
        // directory is then its root, whatever folder the tests run in.
        if (chdir("/") != 0) _exit(99);
        if (no_color) setenv("NO_COLOR", "1", 1); else unsetenv("NO_COLOR");
        std::vector<char*> argv;
        static char name[] = "struvu";
        argv.push_back(name);
        for (std::string& arg : args) argv.push_back(arg.data());
        argv.push_back(nullptr);
        _exit(RunOnHost(static_cast<int>(argv.size() - 1), argv.data(), program));
    }
    close(to_child[0]);
    close(from_child[1]);
    if (!input.empty()) {
        EXPECT_EQ(write(to_child[1], input.data(), input.size()), static_cast<ssize_t>(input.size()));
    }
    close(to_child[1]);  // the end of the child's input
    ChildRun run;
    char buffer[4096];
    ssize_t got;
    bool interrupted = false;
    while ((got = read(from_child[0], buffer, sizeof buffer)) > 0) {
        run.output.append(buffer, static_cast<std::size_t>(got));
        if (interrupt && !interrupted && run.output.find("ready\n") != std::string::npos) {
            kill(pid, SIGINT);
            interrupted = true;
        }
    }
    close(from_child[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    run.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

TEST(Host, PlainKeyboardFromStandardInput) {
    struct Case {
        const char* name;
        std::string input;
        bool close_input;
        std::string output;
    };
    const Case cases[] = {
        {"bytes are keys; at the end of input, Esc", "ab\r\x03", false, "97\n98\n13\n3\n27\n"},
        {"arrow and page keys as extended keys", "\x1b[A\x1b[D\x1b[6~q", false, "0\n72\n0\n75\n0\n81\n113\n27\n"},
        {"a lone Esc", "\x1bx", false, "27\n"},
        {"an Esc that starts no known sequence", std::string("\x1b[Y", 3), false, "27\n"},
        {"standard input closed", "", true, "27\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ChildRun run = RunChild(EchoKeys, {}, c.input, c.close_input);
        EXPECT_EQ(run.output, c.output);
        EXPECT_EQ(run.exit_code, 3);
    }
}

TEST(Host, CommandLineDriveAndVideoMode) {
    struct Case {
        const char* name;
        std::vector<std::string> args;
        bool no_color;
        std::string arguments;  // the lines the arguments give
        const char* mode;
    };
    const Case cases[] = {
        {"words joined by blanks", {"cust", "/I"}, false, "2\ncust\n/I\n", "3"},
        // The shell has split the line: a word it kept together is one name.
        {"a word with blanks is one argument", {"a b", "\"q"}, false, "2\na b\n\"q\n", "3"},
        // "" is a name all the same, in its place: one that names nothing.
        {"an empty word is an empty argument", {"a", "", "b", ""}, false, "4\na\n\nb\n\n", "3"},
        {"no arguments, NO_COLOR set", {}, true, "0\n", "7"},
        {"the tail is kept whole", {std::string(120, 'x'), "abcdefghij"}, false,
         "2\n" + std::string(120, 'x') + "\nabcdefghij\n", "3"},
    };
    const std::string directory = "C:\\";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ChildRun run = RunChild(EchoArguments, c.args, "", false, c.no_color);
        EXPECT_EQ(run.output, c.arguments + directory + "\n" + c.mode + "\n");
        EXPECT_EQ(run.exit_code, 0);
    }
}

// Each word's DOS form is made where the host keeps the words; once less
// room than a whole path is left there it is made elsewhere, and the words
// are the same. Words of 1001 characters (folders that are not there, so
// the form is the word as typed): the 31st and later are made elsewhere,
// the first 32 fit the tail.
TEST(Host, LongWordsPastTheRoomForAWholePathAreTakenAlike) {
    std::string word;
    for (int i = 0; i < 500; ++i) word += "x/";
    word += "y";
    std::string form = word;
    for (char& ch : form) ch = ch == '/' ? '\\' : ch;
    const std::vector<std::string> args(34, word);
    std::string expected = "32\n";
    for (int i = 0; i < 32; ++i) expected += form.substr(0, 255) + "\n";
    const ChildRun run = RunChild(EchoArguments, args, "", false, false);
    EXPECT_EQ(run.output, expected + "C:\\\n3\n");
    EXPECT_EQ(run.exit_code, 0);
}

TEST(Host, DrawnPageGoesOutAsLines) {
    const ChildRun run = RunChild(DrawAndWait, {}, "k");
    // The line written before the drawing went out as text; on the page
    // the corners now stand over its first two letters.
    // It is written when the program waits for the key, and not again at
    // the end, where it shows nothing new.
    std::string page = "╔╗fore\n";
    for (int row = 2; row <= 24; ++row) page += "\n";
    page += "P\n";
    EXPECT_EQ(run.output, "before\n" + page);
    EXPECT_EQ(run.exit_code, 0);
}

// In a child: RunOnHost with a fresh pseudo-terminal as standard input and
// output, the terminal hung up by the program.
void RunOnAPtyThatHangsUp() {
    terminal_master = posix_openpt(O_RDWR | O_NOCTTY);
    if (terminal_master < 0 || grantpt(terminal_master) != 0 || unlockpt(terminal_master) != 0) _exit(90);
    const int slave = open(ptsname(terminal_master), O_RDWR | O_NOCTTY);
    if (slave < 0 || dup2(slave, 0) < 0 || dup2(slave, 1) < 0) _exit(91);
    close(slave);
    setenv("TERM", "xterm", 1);
    static char name[] = "struvu";
    char* argv[] = {name, nullptr};
    _exit(RunOnHost(1, argv, HangUpThenReadKey));
}

// A terminal that hangs up during a key read: the run ends through the one
// exit, and then the process by SIGHUP, as a hang-up ends it.
TEST(Host, HangUpOfTheTerminalEndsTheProcessBySighup) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(RunOnAPtyThatHangsUp(), testing::KilledBySignal(SIGHUP), "");
}

TEST(Host, InterruptIsTheBreak) {
    const ChildRun run = RunChild(WaitForBreak, {}, "", false, false, true);
    EXPECT_EQ(run.output, "ready\n^C\n");
    EXPECT_EQ(run.exit_code, 255);
}

}  // namespace
