// The terminal monitor on a pseudo-terminal: what the environment chooses,
// console text as lines, the region opened below it and mirroring the page,
// a key read through the decoder, and the terminal put back at the end.
#include "platform/terminal/TerminalMonitor.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <csignal>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>

#include "TerminalModel.h"
#include "platform/terminal/KeyInput.h"

namespace {

TEST(TerminalChoice, FromTheEnvironment) {
    struct Case {
        const char* term;
        const char* colorterm;
        const char* codeset;
        bool usable;
        ColourMode colours;
        bool utf8;
    };
    const Case cases[] = {
        {"xterm-256color", nullptr, "UTF-8", true, ColourMode::Ansi16, true},
        {"tmux-256color", "truecolor", "UTF-8", true, ColourMode::TrueColour, true},
        {"xterm", "24bit", "utf8", true, ColourMode::TrueColour, true},
        {"xterm", "yes", "UTF-8", true, ColourMode::Ansi16, true},
        {"linux", nullptr, "ANSI_X3.4-1968", true, ColourMode::Ansi16, false},
        {"vt100", nullptr, "ISO-8859-1", true, ColourMode::NoColour, false},
        {"vt220-8bit", nullptr, "UTF-8", true, ColourMode::NoColour, true},
        {"xterm-mono", nullptr, "UTF-8", true, ColourMode::NoColour, true},
        {"vt100", "truecolor", "UTF-8", true, ColourMode::TrueColour, true},
        {"vte-256color", nullptr, "UTF-8", true, ColourMode::Ansi16, true},
        {"dumb", nullptr, "UTF-8", false, ColourMode::Ansi16, true},
        {"", nullptr, "UTF-8", false, ColourMode::Ansi16, true},
        {nullptr, nullptr, nullptr, false, ColourMode::Ansi16, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.term == nullptr ? "TERM unset" : c.term);
        const TerminalChoice choice = ChooseTerminal(c.term, c.colorterm, c.codeset);
        EXPECT_EQ(choice.usable, c.usable);
        EXPECT_EQ(choice.colours, c.colours);
        EXPECT_EQ(choice.utf8, c.utf8);
    }
}

// The locale's codeset is read from its name, chosen as the C library
// chooses LC_CTYPE's: whether the glyphs go out as UTF-8.
TEST(TerminalChoice, Utf8FromTheLocaleName) {
    struct Case {
        const char* lc_all;
        const char* lc_ctype;
        const char* lang;
        bool utf8;
    };
    const Case cases[] = {
        {"C.UTF-8", nullptr, nullptr, true},
        {nullptr, nullptr, "en_US.utf8", true},
        {"C", nullptr, "en_US.UTF-8", false},          // LC_ALL first
        {"", "de_DE.UTF-8", "C", true},                // empty counts as unset
        {nullptr, "POSIX", "en_US.UTF-8", false},      // LC_CTYPE before LANG
        {nullptr, nullptr, "sr_RS.UTF-8@latin", true}, // the modifier ends the codeset
        {nullptr, nullptr, "de_DE.ISO-8859-15@euro", false},
        {nullptr, nullptr, "en_US", false},
        {nullptr, nullptr, nullptr, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << (c.lc_all ? c.lc_all : "-") << " / "
                                        << (c.lc_ctype ? c.lc_ctype : "-") << " / "
                                        << (c.lang ? c.lang : "-"));
        const char* codeset = LocaleCodeset(c.lc_all, c.lc_ctype, c.lang);
        EXPECT_EQ(ChooseTerminal("xterm", nullptr, codeset).utf8, c.utf8);
    }
}

// Standard output that is not a terminal (a pipe, a device that is not one,
// a file) is the plain monitor's: nothing is started and nothing filled in.
TEST(TerminalHostStart, NotATerminalStartsNothing) {
    int pipe_ends[2];
    ASSERT_EQ(pipe(pipe_ends), 0);
    const int device = open("/dev/null", O_WRONLY);
    ASSERT_GE(device, 0);
    FILE* file = tmpfile();
    ASSERT_NE(file, nullptr);
    const struct {
        const char* label;
        int fd;
    } cases[] = {{"a pipe", pipe_ends[1]}, {"/dev/null", device}, {"a file", fileno(file)}, {"closed", -1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        Monitor monitor{};
        Keyboard keyboard{};
        EXPECT_FALSE(StartTerminalHost(-1, c.fd, monitor, keyboard));
        EXPECT_EQ(monitor.update, nullptr);
        EXPECT_EQ(keyboard.read_key, nullptr);
    }
    fclose(file);
    close(device);
    close(pipe_ends[0]);
    close(pipe_ends[1]);
}

// A pseudo-terminal of 30 rows and 80 columns, its output collected.
class TerminalMonitorOnPty : public testing::Test {
protected:
    void SetUp() override {
        master_ = posix_openpt(O_RDWR | O_NOCTTY);
        ASSERT_GE(master_, 0);
        ASSERT_EQ(grantpt(master_), 0);
        ASSERT_EQ(unlockpt(master_), 0);
        slave_ = open(ptsname(master_), O_RDWR | O_NOCTTY);
        ASSERT_GE(slave_, 0);
        SetSize(30, 80);
        reader_ = std::thread([this] {
            char buffer[4096];
            for (;;) {
                const ssize_t count = read(master_, buffer, sizeof buffer);
                if (count <= 0) return;
                std::lock_guard<std::mutex> lock(mutex_);
                output_.append(buffer, static_cast<std::size_t>(count));
                arrived_.notify_all();
            }
        });
    }
    void TearDown() override {
        if (slave_ >= 0) close(slave_);
        if (reader_.joinable()) {
            reader_.join();  // the slave's close ends the reads
        }
        close(master_);
    }
    // Everything the monitor sent so far, once the terminal has passed it
    // on: a mark written behind it comes out of the terminal after it, so
    // once the reader has the mark it has everything before it.
    std::string Output() {
        const std::string mark = "[all read " + std::to_string(++marks_) + "]";
        EXPECT_EQ(write(slave_, mark.data(), mark.size()), static_cast<ssize_t>(mark.size()));
        std::unique_lock<std::mutex> lock(mutex_);
        const bool arrived = arrived_.wait_for(lock, std::chrono::seconds(10), [&] {
            return output_.find(mark) != std::string::npos;
        });
        EXPECT_TRUE(arrived) << "the terminal did not pass the output on";
        const std::size_t at = output_.find(mark);
        if (at != std::string::npos) output_.erase(at, mark.size());
        return output_;
    }
    void SetSize(int rows, int columns) {
        winsize size{};
        size.ws_row = static_cast<unsigned short>(rows);
        size.ws_col = static_cast<unsigned short>(columns);
        ioctl(master_, TIOCSWINSZ, &size);
    }
    // Everything sent since the last call.
    std::string NewOutput() {
        const std::string all = Output();
        const std::string fresh = all.substr(taken_);
        taken_ = all.size();
        return fresh;
    }
    void Type(const std::string& bytes) {
        ASSERT_EQ(write(master_, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    }

    int master_ = -1;
    int slave_ = -1;
    std::thread reader_;
    std::mutex mutex_;
    std::condition_variable arrived_;  // the reader has appended to output_
    std::string output_;
    std::size_t taken_ = 0;
    int marks_ = 0;
};

void Put(MachineState& machine, int column, int row, const char* text, std::uint8_t attr) {
    for (std::size_t i = 0; text[i] != '\0'; ++i) {
        const std::size_t at = (static_cast<std::size_t>(row - 1) * 80 + (column - 1 + i)) * 2;
        machine.colour_page[at] = static_cast<std::uint8_t>(text[i]);
        machine.colour_page[at + 1] = attr;
    }
}

// A blank page (07h) with "row N" at the start of rows 1 to 24, white on
// blue, and row 25 blank; the cursor hidden on row 24, as the listing
// leaves it.
MachineState& RowsPage() {
    static MachineState machine;
    machine = MachineState{};
    for (std::size_t i = 0; i < kVideoPageBytes; i += 2) {
        machine.colour_page[i] = ' ';
        machine.colour_page[i + 1] = 0x07;
    }
    for (int row = 1; row <= 24; ++row) Put(machine, 1, row, ("row " + std::to_string(row)).c_str(), 0x1F);
    machine.cursor_start = 0x20;
    machine.cursor_row = 24;
    machine.cursor_column = 1;
    return machine;
}

std::string RowText(int row, std::size_t columns = 80) {
    std::string text = "row " + std::to_string(row);
    return text + std::string(columns - text.size(), ' ');
}

// The page as lines, as a terminal in raw mode gets them.
std::string RowsAsLines(const std::string& row_25 = "") {
    std::string lines;
    for (int row = 1; row <= 24; ++row) lines += "row " + std::to_string(row) + "\r\n";
    return lines + row_25 + "\r\n";
}

TEST_F(TerminalMonitorOnPty, RegionMirrorsThePageAndTheTerminalIsPutBack) {
    setenv("TERM", "xterm-256color", 1);
    unsetenv("COLORTERM");
    setenv("LC_ALL", "C.UTF-8", 1);
    termios before{};
    ASSERT_EQ(tcgetattr(slave_, &before), 0);

    Monitor monitor{};
    Keyboard keyboard{};
    ASSERT_TRUE(StartTerminalHost(slave_, slave_, monitor, keyboard));
    termios raw{};
    ASSERT_EQ(tcgetattr(slave_, &raw), 0);
    EXPECT_EQ(raw.c_lflag & (ECHO | ICANON), 0u);
    EXPECT_NE(raw.c_lflag & ISIG, 0u);  // Ctrl-Z and Ctrl-\ keep their meaning
    EXPECT_EQ(raw.c_iflag & ICRNL, 0u);

    static MachineState machine;
    for (std::size_t i = 0; i < kVideoPageBytes; i += 2) {
        machine.colour_page[i] = ' ';
        machine.colour_page[i + 1] = 0x07;
    }
    const std::uint8_t console[] = {'H', 'i', '\r', '\n'};
    monitor.console_text(console, sizeof console);
    monitor.update(machine, false);
    Put(machine, 1, 1, "\xC9\xCD\xBB", 0x1E);
    Put(machine, 1, 25, "Any Key", 0x70);
    machine.cursor_start = 0x20;  // the program hides the cursor
    machine.cursor_row = 24;
    machine.cursor_column = 1;
    monitor.update(machine, true);

    Type("\x1b[B");
    KeyPress key;
    ASSERT_EQ(keyboard.read_key(key), KeyResult::Key);
    EXPECT_EQ(key.char_code, 0);
    EXPECT_EQ(key.scan_code, 80);

    Put(machine, 1, 1, "\xC9\xCD\xCD", 0x1E);
    monitor.finish(machine, true);

    TerminalModel model(30, 80);
    model.Feed(Output());
    EXPECT_TRUE(model.Faults().empty()) << model.Faults().front();
    EXPECT_EQ(model.Row(0).substr(0, 2), "Hi");
    EXPECT_EQ(model.Row(1).substr(0, 9), "\xE2\x95\x94\xE2\x95\x90\xE2\x95\x90");
    EXPECT_EQ(model.At(1, 0).foreground, "ansi 11");
    EXPECT_EQ(model.Row(25).substr(0, 7), "Any Key");
    EXPECT_TRUE(model.At(25, 0).background == "ansi 7");
    // The line below row 25, the lowest that holds text (the emulated
    // cursor is on row 24): the terminal's row after the region.
    EXPECT_EQ(model.CursorRow(), 1 + 25);
    EXPECT_EQ(model.CursorColumn(), 0);
    EXPECT_TRUE(model.CursorVisible());
    EXPECT_TRUE(model.Autowrap());

    termios after{};
    ASSERT_EQ(tcgetattr(slave_, &after), 0);
    EXPECT_EQ(after.c_lflag, before.c_lflag);
    EXPECT_EQ(after.c_iflag, before.c_iflag);
    EXPECT_EQ(after.c_oflag, before.c_oflag);
    EXPECT_EQ(std::memcmp(after.c_cc, before.c_cc, sizeof after.c_cc), 0);
}

// On 24 rows the window shows rows 1 to 24 while row 25 is blank; a prompt
// on row 25 moves it to rows 2 to 25, row 1 going up into the scrollback
// (once, whole); at the end the shell's line comes on the last line, below
// row 24, in the terminal's own colours.
TEST_F(TerminalMonitorOnPty, TwentyFourRowsShowTheRowsThatHoldText) {
    setenv("TERM", "xterm-256color", 1);
    setenv("LC_ALL", "C.UTF-8", 1);
    SetSize(24, 80);
    Monitor monitor{};
    Keyboard keyboard{};
    ASSERT_TRUE(StartTerminalHost(slave_, slave_, monitor, keyboard));
    MachineState& machine = RowsPage();
    TerminalModel model(24, 80);

    monitor.update(machine, true);
    model.Feed(NewOutput());
    EXPECT_EQ(model.Row(0), RowText(1));
    EXPECT_EQ(model.Row(23), RowText(24));
    EXPECT_TRUE(model.Scrollback().empty());

    Put(machine, 24, 25, "Any Key", 0x0F);
    monitor.update(machine, true);
    model.Feed(NewOutput());
    EXPECT_EQ(model.Row(0), RowText(2));
    EXPECT_EQ(model.Row(22), RowText(24));
    EXPECT_EQ(model.Row(23).substr(23, 7), "Any Key");
    ASSERT_EQ(model.Scrollback().size(), 1u);
    EXPECT_EQ(model.Scrollback()[0], RowText(1));

    Put(machine, 24, 25, "       ", 0x07);  // the prompt cleared on the way out
    monitor.finish(machine, true);
    model.Feed(NewOutput());
    EXPECT_TRUE(model.Faults().empty()) << model.Faults().front();
    EXPECT_EQ(model.Row(0), RowText(2));
    EXPECT_EQ(model.Row(22), RowText(24));
    EXPECT_EQ(model.Scrollback().size(), 1u);
    EXPECT_EQ(model.CursorRow(), 23);
    EXPECT_EQ(model.CursorColumn(), 0);
    for (int column = 0; column < 80; ++column) EXPECT_EQ(model.At(23, column), ModelCell{}) << column;
}

// Narrower than 80 columns: the page comes as lines, and no escape code
// with it; a resize to 80 x 25 clears the screen and draws the region.
TEST_F(TerminalMonitorOnPty, TooSmallGetsLinesUntilAResizeGivesRoom) {
    setenv("TERM", "xterm-256color", 1);
    setenv("LC_ALL", "C.UTF-8", 1);
    SetSize(20, 60);
    Monitor monitor{};
    Keyboard keyboard{};
    ASSERT_TRUE(StartTerminalHost(slave_, slave_, monitor, keyboard));
    MachineState& machine = RowsPage();
    const std::uint8_t console[] = {'H', 'i', '\r', '\n'};
    monitor.console_text(console, sizeof console);
    monitor.update(machine, false);
    Put(machine, 24, 25, "Any Key", 0x0F);
    monitor.update(machine, true);
    EXPECT_EQ(NewOutput(), "Hi\r\n" + RowsAsLines(std::string(23, ' ') + "Any Key"));

    SetSize(25, 80);
    raise(SIGWINCH);
    monitor.update(machine, true);
    TerminalModel model(25, 80);
    model.Feed(NewOutput());
    EXPECT_TRUE(model.Faults().empty()) << model.Faults().front();
    EXPECT_EQ(model.Row(0), RowText(1));
    EXPECT_EQ(model.Row(23), RowText(24));
    EXPECT_EQ(model.Row(24).substr(23, 7), "Any Key");
    monitor.finish(machine, true);
}

// TERM=dumb: the page as lines, never an escape code, and the keys from
// the terminal in raw mode, put back at the end.
TEST_F(TerminalMonitorOnPty, DumbTerminalGetsLinesAndGivesKeys) {
    setenv("TERM", "dumb", 1);
    setenv("LC_ALL", "C.UTF-8", 1);
    termios before{};
    ASSERT_EQ(tcgetattr(slave_, &before), 0);
    Monitor monitor{};
    Keyboard keyboard{};
    ASSERT_TRUE(StartTerminalHost(slave_, slave_, monitor, keyboard));
    termios raw{};
    ASSERT_EQ(tcgetattr(slave_, &raw), 0);
    EXPECT_EQ(raw.c_lflag & (ECHO | ICANON), 0u);

    MachineState& machine = RowsPage();
    monitor.update(machine, true);
    Type("x");
    KeyPress key;
    ASSERT_EQ(keyboard.read_key(key), KeyResult::Key);
    EXPECT_EQ(key.char_code, 'x');
    Put(machine, 1, 25, "Done", 0x07);
    monitor.finish(machine, true);
    EXPECT_EQ(NewOutput(), RowsAsLines() + RowsAsLines("Done"));

    termios after{};
    ASSERT_EQ(tcgetattr(slave_, &after), 0);
    EXPECT_EQ(after.c_lflag, before.c_lflag);
    EXPECT_EQ(after.c_oflag, before.c_oflag);
}

// Page n of a run of pages whose first row differs in every cell, in glyph
// and colour, so that an update is about 2 KiB (a few pass the monitor's
// room for gathering them) and one lost or sent out of turn changes the
// bytes.
void PatternPage(MachineState& machine, int n) {
    for (std::size_t cell = 0; cell < kVideoPageBytes / 2; ++cell) {
        const std::size_t shift = cell < 80 ? static_cast<std::size_t>(n) : 0;
        machine.colour_page[cell * 2] = static_cast<std::uint8_t>('A' + (cell + shift * 7) % 26);
        machine.colour_page[cell * 2 + 1] = static_cast<std::uint8_t>((cell * 5 + shift * 3) % 127 + 1);
    }
    Put(machine, 1, 1, ("page " + std::to_string(n)).c_str(), 0x1F);
    machine.cursor_start = 0x20;
    machine.cursor_row = 24;
    machine.cursor_column = 1;
}

constexpr int kPatternPages = 8;

// Once no key can come (the keys' input is at its end) the updates are
// gathered: nothing reaches the terminal until they pass the room kept for
// them or the run ends, and then exactly the bytes that updates sent one
// by one (while a key may come) would have been, in fewer writes.
TEST_F(TerminalMonitorOnPty, UpdatesGatheredOnceNoKeyCanComeAreSentWholeAndInOrder) {
    setenv("TERM", "xterm-256color", 1);
    setenv("COLORTERM", "truecolor", 1);
    setenv("LC_ALL", "C.UTF-8", 1);
    // The terminal passes the bytes on as they are, also when the keys are
    // not its own and so it is not put in raw mode.
    termios settings{};
    ASSERT_EQ(tcgetattr(slave_, &settings), 0);
    settings.c_oflag &= ~static_cast<tcflag_t>(OPOST);
    ASSERT_EQ(tcsetattr(slave_, TCSANOW, &settings), 0);
    static MachineState machine;
    struct Run {
        std::string bytes;
        std::uint32_t writes = 0;
        std::uint32_t frames = 0;
        std::string before_finish;  // what had arrived before the last update
    };
    auto run_pages = [&](int in_fd) {
        Run run;
        const TerminalOutputStats before = TerminalStats();
        Monitor monitor{};
        Keyboard keyboard{};
        EXPECT_TRUE(StartTerminalHost(in_fd, slave_, monitor, keyboard));
        for (int n = 1; n <= kPatternPages; ++n) {
            PatternPage(machine, n);
            monitor.update(machine, true);
        }
        run.before_finish = NewOutput();
        PatternPage(machine, kPatternPages + 1);
        monitor.finish(machine, true);
        run.bytes = run.before_finish + NewOutput();
        run.writes = TerminalStats().writes - before.writes;
        run.frames = TerminalStats().frames - before.frames;
        return run;
    };
    // A key may come: the keys are the terminal's.
    const Run one_by_one = run_pages(slave_);
    const int no_keys = open("/dev/null", O_RDONLY);
    ASSERT_GE(no_keys, 0);
    // Every frame opens the region afresh: the cursor is put back where
    // the first run began.
    const Run gathered = run_pages(no_keys);
    close(no_keys);

    EXPECT_EQ(one_by_one.frames, static_cast<std::uint32_t>(kPatternPages + 1));
    EXPECT_EQ(one_by_one.writes, one_by_one.frames);
    EXPECT_EQ(gathered.frames, one_by_one.frames);
    EXPECT_LT(gathered.writes, gathered.frames);
    EXPECT_GT(gathered.writes, 1u);  // the room was passed on the way
    EXPECT_LT(gathered.before_finish.size(), one_by_one.before_finish.size());
    // The first run ended below its region and the second opened one there:
    // the two runs' bytes are the same but for where the region opens,
    // which is the same code. Compared whole:
    ASSERT_EQ(gathered.bytes.size(), one_by_one.bytes.size());
    EXPECT_TRUE(gathered.bytes == one_by_one.bytes) << "the gathered updates came otherwise";

    TerminalModel model(30, 80);
    model.Feed(gathered.bytes);
    EXPECT_TRUE(model.Faults().empty()) << model.Faults().front();
    EXPECT_EQ(model.Row(0).substr(0, 6), "page " + std::to_string(kPatternPages + 1));
    EXPECT_TRUE(model.CursorVisible());
}

}  // namespace

namespace {

// In a child process: the terminal monitor on a fresh pseudo-terminal, then
// what ends the run. The child's exit is what the test looks at.
void RunOnPtyThen(void (*ending)(int master, const Keyboard& keyboard)) {
    const int master = posix_openpt(O_RDWR | O_NOCTTY);
    if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0) _exit(90);
    const int slave = open(ptsname(master), O_RDWR | O_NOCTTY);
    setenv("TERM", "xterm", 1);
    Monitor monitor{};
    Keyboard keyboard{};
    if (!StartTerminalHost(slave, slave, monitor, keyboard)) _exit(91);
    ending(master, keyboard);
    _exit(0);
}

// A hang-up during a key read is the key read's answer, and stays it: the
// run ends through the one exit (the host then ends the process by SIGHUP,
// as the host's test shows).
TEST(TerminalMonitorEnds, HangUpDuringAKeyReadIsItsAnswer) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(RunOnPtyThen([](int master, const Keyboard& keyboard) {
                    close(master);  // the terminal hangs up
                    KeyPress key;
                    if (keyboard.read_key(key) != KeyResult::HangUp) _exit(1);
                    if (keyboard.key_waiting()) _exit(2);
                    if (keyboard.read_key(key) != KeyResult::HangUp) _exit(3);
                    if (!KeyInputHungUp()) _exit(4);
                }),
                testing::ExitedWithCode(0), "");
}

// A signal that ends a run whose updates are gathered: the restore sends
// them all, then leaves the terminal tidy below them, and the run ends by
// the signal. The child's output is read here as it comes.
TEST(TerminalMonitorEnds, SigtermWhileUpdatesAreGatheredSendsThemFirst) {
    const int master = posix_openpt(O_RDWR | O_NOCTTY);
    ASSERT_GE(master, 0);
    ASSERT_EQ(grantpt(master), 0);
    ASSERT_EQ(unlockpt(master), 0);
    const int slave = open(ptsname(master), O_RDWR | O_NOCTTY);
    ASSERT_GE(slave, 0);
    winsize size{};
    size.ws_row = 25;
    size.ws_col = 80;
    ioctl(master, TIOCSWINSZ, &size);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        close(master);
        setenv("TERM", "xterm", 1);
        setenv("LC_ALL", "C.UTF-8", 1);
        const int no_keys = open("/dev/null", O_RDONLY);
        Monitor monitor{};
        Keyboard keyboard{};
        if (!StartTerminalHost(no_keys, slave, monitor, keyboard)) _exit(91);
        static MachineState machine;
        for (int n = 1; n <= kPatternPages; ++n) {
            PatternPage(machine, n);
            monitor.update(machine, true);
        }
        raise(SIGTERM);
        _exit(0);
    }
    close(slave);
    std::string output;
    char buffer[4096];
    for (;;) {
        const ssize_t count = read(master, buffer, sizeof buffer);
        if (count <= 0) break;  // EIO: the child's end of the terminal is closed
        output.append(buffer, static_cast<std::size_t>(count));
    }
    close(master);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM) << status;

    TerminalModel model(25, 80);
    model.Feed(output);
    EXPECT_TRUE(model.Faults().empty()) << model.Faults().front();
    // The last page, its row 1 gone up as the cursor went below row 25.
    ASSERT_FALSE(model.Scrollback().empty());
    EXPECT_EQ(model.Scrollback().back().substr(0, 6), "page " + std::to_string(kPatternPages));
    static MachineState last;
    PatternPage(last, kPatternPages);
    for (int row = 0; row < 24; ++row) {
        EXPECT_EQ(model.Row(row).substr(0, 1),
                  std::string(1, static_cast<char>(last.colour_page[(row + 1) * 160]))) << row;
    }
    EXPECT_TRUE(model.CursorVisible());
    EXPECT_TRUE(model.Autowrap());
    EXPECT_EQ(model.CursorColumn(), 0);
    EXPECT_EQ(model.CursorRow(), 24);  // below the region, which has scrolled up one line
}

TEST(TerminalMonitorEnds, SigtermAtAPromptEndsWithItsOwnStatus) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(RunOnPtyThen([](int, const Keyboard&) { raise(SIGTERM); }),
                testing::KilledBySignal(SIGTERM), "");
}

}  // namespace
