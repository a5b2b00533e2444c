// The terminal monitor on a pseudo-terminal: what the environment chooses,
// console text as lines, the region opened below it and mirroring the page,
// a key read through the decoder, and the terminal put back at the end.
#include "platform/terminal/TerminalMonitor.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <csignal>
#include <chrono>
#include <condition_variable>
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
        {"vt100", nullptr, "ISO-8859-1", true, ColourMode::Ansi16, false},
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

TEST(TerminalMonitorEnds, SigtermAtAPromptEndsWithItsOwnStatus) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(RunOnPtyThen([](int, const Keyboard&) { raise(SIGTERM); }),
                testing::KilledBySignal(SIGTERM), "");
}

}  // namespace
