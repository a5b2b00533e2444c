// The built program end to end: a copy of it in a folder of its own saves a
// colour with /C, and the copy's later runs show it while the original keeps
// the colours it was built with. Under tmux, as a user at a terminal; with
// keys from a pipe, as a script would run it.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "tests/colours/ConfigRun.h"
#include "tests/support/BuiltProgram.h"
#include "tests/support/ProgramRun.h"
#include "tests/support/Shell.h"

namespace {

// A folder holding a copy of the built program, as a user might install it.
struct ProgramCopy {
    ProgramCopy() {
        tree.Folder("bin");
        std::filesystem::copy_file(BuiltProgram(), Path());
        chmod(Path().c_str(), 0755);
    }
    std::string Path() const { return tree.HostPath("bin/struvu"); }
    TempFolderTree tree;
};

// A tmux server of our own with one 80 x 25 window running a command; the
// window stays after the command so that its last screen can be read.
class TmuxRun {
public:
    explicit TmuxRun(const std::string& command)
        : tmux_("tmux -L struvu-colours-" + std::to_string(getpid()) + "-" +
                std::to_string(++count_) + " -f /dev/null ") {
        std::system((tmux_ + "new-session -d -x 80 -y 25 -s run " + ShellWord(command + "; sleep 600")).c_str());
    }
    ~TmuxRun() { std::system((tmux_ + "kill-server 2>/dev/null").c_str()); }
    TmuxRun(const TmuxRun&) = delete;
    TmuxRun& operator=(const TmuxRun&) = delete;

    std::string Screen(bool escapes = false) const {
        return ShellOutput(tmux_ + "capture-pane -p " + (escapes ? "-e " : "") + "-t run");
    }
    // Waits until the screen shows text; false if it never does.
    bool WaitFor(const std::string& text) const {
        for (int i = 0; i < 200; ++i) {
            if (Screen().find(text) != std::string::npos) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return false;
    }
    void SendKey(const std::string& key) const {
        std::system((tmux_ + "send-keys -t run " + key).c_str());
    }

private:
    static inline int count_ = 0;
    std::string tmux_;
};

// A captured screen (capture-pane -e) as its plain text and, for each byte
// of it, the colour the escape sequences had set when it was drawn. tmux
// sends a colour only where it changes, so it is carried across cells and
// lines.
struct CapturedScreen {
    std::string text;
    std::vector<std::string> colour;  // "fg|bg|other attributes", one per byte of text
};

CapturedScreen ParseCapture(const std::string& capture) {
    CapturedScreen screen;
    std::string fg, bg, other;
    std::size_t i = 0;
    while (i < capture.size()) {
        if (capture.compare(i, 2, "\x1b[") != 0) {
            screen.text += capture[i];
            screen.colour.push_back(fg + "|" + bg + "|" + other);
            ++i;
            continue;
        }
        const std::size_t end = capture.find_first_not_of("0123456789;", i + 2);
        if (end == std::string::npos) break;
        std::vector<int> params;
        std::size_t at = i + 2;
        while (at <= end) {
            const std::size_t stop = capture.find_first_of(";", at);
            const std::size_t until = stop == std::string::npos || stop > end ? end : stop;
            params.push_back(until == at ? 0 : std::stoi(capture.substr(at, until - at)));
            at = until + 1;
        }
        if (capture[end] == 'm') {
            for (std::size_t k = 0; k < params.size(); ++k) {
                const int p = params[k];
                if (p == 38 || p == 48) {  // 38;5;n or 38;2;r;g;b, likewise the background
                    std::string colour = std::to_string(p);
                    const std::size_t more = k + 1 < params.size() && params[k + 1] == 2 ? 4 : 2;
                    for (std::size_t m = 1; m <= more && k + 1 < params.size(); ++m) {
                        colour += ";" + std::to_string(params[++k]);
                    }
                    (p == 38 ? fg : bg) = colour;
                } else if (p == 0) {
                    fg.clear();
                    bg.clear();
                    other.clear();
                } else if ((p >= 30 && p <= 37) || (p >= 90 && p <= 97) || p == 39) {
                    fg = std::to_string(p);
                } else if ((p >= 40 && p <= 47) || (p >= 100 && p <= 107) || p == 49) {
                    bg = std::to_string(p);
                } else {
                    other += std::to_string(p) + ",";
                }
            }
        }
        i = end + 1;
    }
    return screen;
}

// The colour text is drawn in on a captured screen.
std::string ColourOf(const std::string& capture, const std::string& text) {
    const CapturedScreen screen = ParseCapture(capture);
    const std::size_t at = screen.text.find(text);
    if (at == std::string::npos) return "(" + text + " not on the screen)";
    return screen.colour[at];
}

// The information screen of a program, with its colours.
std::string InfoScreen(const std::string& program) {
    TmuxRun run(program + " /I");
    // The page reaches the terminal whole, before the second's wait.
    run.WaitFor("Current Label Color");
    return run.Screen(true);
}

TEST(ColoursEndToEnd, SavedInTheCopyShownByItsLaterRunsOnly) {
    if (std::system("tmux -V >/dev/null 2>&1") != 0) GTEST_SKIP() << "tmux is not installed";
    ProgramCopy copy;
    {
        TmuxRun run(copy.Path() + " /C");
        ASSERT_TRUE(run.WaitFor("Color Configuration"));
        if (run.Screen(true).find('\x1b') == std::string::npos) {
            GTEST_SKIP() << "the program shows no colours on a terminal: its terminal monitor "
                            "is not connected to the host";
        }
        // The frame from 9 (light blue) to 14 (yellow), the colour of the
        // information screen's title.
        for (int i = 0; i < 5; ++i) run.SendKey("Right");
        ASSERT_TRUE(run.WaitFor("14 on 0"));
        run.SendKey("Enter");
        ASSERT_TRUE(run.WaitFor("Colors saved"));
    }

    const std::string copy_info = InfoScreen(copy.Path());
    const std::string original_info = InfoScreen(BuiltProgram());
    const std::string title = ColourOf(copy_info, "STRUVU - 3.1");
    EXPECT_EQ(ColourOf(copy_info, "Current Frame Color"), title);
    EXPECT_EQ(ColourOf(copy_info, "Current Color Definitions"), title);
    EXPECT_NE(ColourOf(original_info, "Current Frame Color"), title);
    // The other two pairs stay as they were.
    EXPECT_EQ(ColourOf(copy_info, "Current Data Color"), ColourOf(original_info, "Current Data Color"));
    EXPECT_EQ(ColourOf(copy_info, "Current Label Color"), ColourOf(original_info, "Current Label Color"));

    // The listing's frame changes with it; its labels do not.
    const std::string table = SamplePath("customer.dbf");
    const auto listing = [&](const std::string& program) {
        TmuxRun run(program + " " + table);
        run.WaitFor("Record Length");
        return run.Screen(true);
    };
    const std::string copy_listing = listing(copy.Path());
    const std::string original_listing = listing(BuiltProgram());
    EXPECT_NE(ColourOf(copy_listing, "╟───"), ColourOf(original_listing, "╟───"));
    EXPECT_EQ(ColourOf(copy_listing, "Fields :"), ColourOf(original_listing, "Fields :"));
}

// With keys from a pipe the program shows its screens as plain text: the
// saved pair is seen in the copy's next /C, and the original is unchanged.
TEST(ColoursEndToEnd, SavedWithKeysFromAPipe) {
    ProgramCopy copy;
    const std::vector<std::uint8_t> original = ReadFileBytes(BuiltProgram());

    const std::string saved = ShellOutput("printf '\\033[C\\033[C\\r' | " + copy.Path() + " /C");
    EXPECT_NE(saved.find("Colors saved: the next run of STRUVU starts with them."), std::string::npos);

    const std::string frame_row = "  ►    Frame     Frame                                     Sample  ";
    EXPECT_NE(ShellOutput(copy.Path() + " /C </dev/null").find(frame_row + "11 on 0"), std::string::npos);
    EXPECT_NE(ShellOutput(BuiltProgram() + " /C </dev/null").find(frame_row + " 9 on 0"), std::string::npos);

    // Only the six bytes of the current set differ from the original.
    const std::vector<std::uint8_t> changed = ReadFileBytes(copy.Path());
    ASSERT_EQ(changed.size(), original.size());
    std::vector<std::size_t> differing;
    for (std::size_t i = 0; i < changed.size(); ++i) {
        if (changed[i] != original[i]) differing.push_back(i);
    }
    ASSERT_EQ(differing.size(), 1u);  // of the six, only the frame's foreground was changed
    EXPECT_EQ(changed[differing[0]], 11);
    EXPECT_EQ(original[differing[0]], 9);
}

TEST(ColoursEndToEnd, ACopyInAFolderThatMayNotBeWrittenStaysAsItWas) {
    ProgramCopy copy;
    if (geteuid() == 0) {
        // Root writes every folder whatever its permission bits; only the
        // immutable flag stops it, where the host lets us set it.
        copy.tree.ReadOnly("bin");
        if (!copy.tree.ReadOnlyEnforced()) GTEST_SKIP() << "as root, and the folder cannot be made immutable";
    } else {
        chmod(copy.tree.HostPath("bin").c_str(), 0555);
    }
    const std::vector<std::uint8_t> before = ReadFileBytes(copy.Path());

    const std::string out = ShellOutput("printf '\\033[C\\r' | " + copy.Path() + " /C");
    EXPECT_NE(out.find(" Colors not saved: the program's folder may not be written. Press a key."),
              std::string::npos);
    EXPECT_EQ(ReadFileBytes(copy.Path()), before);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(copy.tree.HostPath("bin")),
                            std::filesystem::directory_iterator()),
              1);
}

}  // namespace
