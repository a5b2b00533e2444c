// What the terminal monitor sends for the listing of the 64-field sample:
// the program itself is run (on the emulated machine, the table written to
// a temporary folder), so the pages are the listing's own, in its own
// colours. Measured: the bytes of page 1 (a whole draw, the region opened
// first) and of page 2 (only the changed cells), the write() calls per
// update, and for comparison the bytes page 1's glyphs and colour changes
// alone need and the cells page 2 changes.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>

#include "driver/Program.h"
#include "platform/dos/CodePage.h"
#include "platform/dos/Console.h"
#include "platform/pc/Display.h"
#include "platform/dos/Dos.h"
#include "platform/host/HostFiles.h"
#include "platform/pc/Machine.h"
#include "platform/pc/Monitor.h"
#include "platform/terminal/TerminalMonitor.h"
#include "platform/terminal/TerminalRenderer.h"
#include "tools/TableWriter.h"

namespace {

using Page = std::array<std::uint8_t, kVideoPageBytes>;

// The 64-field sample, written once into a folder of its own that goes
// when the benchmarks end.
struct SampleFolder {
    std::string folder;
    std::string table;  // empty when it could not be written
    SampleFolder() {
        char name[] = "/tmp/tbenchXXXXXX";
        if (mkdtemp(name) == nullptr) return;
        folder = name;
        for (const SampleTable& sample : SampleTables()) {
            if (sample.file_name != "flds64.dbf") continue;
            const std::string path = folder + "/FLDS64.DBF";
            if (WriteTable(path, sample.layout)) table = path;
        }
    }
    ~SampleFolder() {
        std::error_code ignored;
        if (!folder.empty()) std::filesystem::remove_all(folder, ignored);
    }
};

const std::string& SampleFile() {
    static const SampleFolder sample;
    return sample.table;
}

// One run of the listing: page 1 as the first key read found it, the page
// at the end (page 2), and what the terminal monitor had sent by then.
struct ListingRun {
    Page page1{};
    Page page2{};
    TerminalOutputStats before_page1;  // at the start
    TerminalOutputStats at_prompt;     // at the first key read: page 1 sent
    TerminalOutputStats at_end;        // after the run: page 2 and the leave codes sent
    bool answered = false;             // the prompt has had its key
};

ListingRun run;  // written by the run and its keyboard

KeyResult AnswerSpaceOnce(KeyPress& key) {
    if (run.answered) return KeyResult::End;
    run.answered = true;
    std::memcpy(run.page1.data(), MachineView().colour_page, kVideoPageBytes);
    run.at_prompt = TerminalStats();
    key = KeyPress{' ', 0};
    return KeyResult::Key;
}
bool NoKeyWaiting() { return false; }
void NoSleep(std::uint16_t) {}

void NoConsoleText(const std::uint8_t*, std::size_t) {}
void NoUpdate(const MachineState&, bool) {}

// Runs the listing of the sample with the monitor; the keyboard answers
// the one prompt with Space.
bool RunListing(const Monitor& monitor) {
    const char* argv[] = {"struvu", SampleFile().c_str()};
    ResetMachine(AdapterModel::Vga, 3);
    SetUpHostDrive();
    SetHostCommandTail(2, argv);
    ResetFiles();
    ResetConsole();
    run.answered = false;
    run.before_page1 = TerminalStats();
    ConnectHost(monitor, Keyboard{AnswerSpaceOnce, NoKeyWaiting, NoSleep});
    DisplayReset();
    try {
        RunUntilExit(StruvuMain, [](std::uint8_t) { throw 0; });
    } catch (int) {
    }
    std::memcpy(run.page2.data(), MachineView().colour_page, kVideoPageBytes);
    run.at_end = TerminalStats();
    return !SampleFile().empty();
}

// The listing's two pages, from a run shown on no terminal.
const ListingRun& Pages() {
    static const ListingRun pages = [] {
        RunListing(Monitor{NoConsoleText, NoUpdate, NoUpdate});
        return run;
    }();
    return pages;
}

// The bytes a page needs at least: every glyph that is not a default blank,
// and one shortest 16-colour code for each change of attribute between them.
std::size_t NeededBytes(const Page& page) {
    std::size_t bytes = 0;
    int last_attr = -1;
    for (std::size_t i = 0; i < kVideoPageBytes; i += 2) {
        const std::uint8_t ch = page[i];
        const std::uint8_t attr = page[i + 1];
        if (ch == ' ' && attr == 0x07) continue;
        char glyph[4];
        bytes += GlyphUtf8(ch, glyph);
        if (attr != last_attr) {
            const bool fore_changes = last_attr < 0 || (attr & 0x0F) != (last_attr & 0x0F);
            const bool back_changes = last_attr < 0 || (attr & 0xF0) != (last_attr & 0xF0);
            bytes += 3 + (fore_changes ? 2 : 0) + (back_changes ? 2 : 0) +
                     (fore_changes && back_changes ? 1 : 0);
            last_attr = attr;
        }
    }
    return bytes;
}

std::size_t ChangedCells(const Page& before, const Page& after) {
    std::size_t cells = 0;
    for (std::size_t i = 0; i < kVideoPageBytes; i += 2) {
        if (before[i] != after[i] || before[i + 1] != after[i + 1]) ++cells;
    }
    return cells;
}

std::size_t RenderBytes(const Page& shown, const Page& now, bool full, ColourMode colours) {
    static char buffer[kFrameBytes];
    RenderOutput out{buffer, sizeof buffer, 0, false};
    RenderOptions options;
    options.colours = colours;
    TerminalPen pen;
    pen.style_known = !full;
    RenderPage(shown.data(), now.data(), full, options, pen, out);
    return out.length;
}

// The renderer alone: page 1 drawn whole.
void BM_RenderPage1(benchmark::State& state) {
    const Page& page1 = Pages().page1;
    const auto colours = static_cast<ColourMode>(state.range(0));
    std::size_t bytes = 0;
    for (auto _ : state) {
        bytes = RenderBytes(page1, page1, true, colours);
        benchmark::DoNotOptimize(bytes);
    }
    state.counters["bytes"] = static_cast<double>(bytes);
    state.counters["needed"] = static_cast<double>(NeededBytes(page1));
}
BENCHMARK(BM_RenderPage1)->Arg(static_cast<int>(ColourMode::Ansi16))
    ->Arg(static_cast<int>(ColourMode::TrueColour));

// The renderer alone: page 1 as shown, page 2 sent as its changes.
void BM_RenderPage2(benchmark::State& state) {
    const Page& page1 = Pages().page1;
    const Page& page2 = Pages().page2;
    const auto colours = static_cast<ColourMode>(state.range(0));
    std::size_t bytes = 0;
    for (auto _ : state) {
        bytes = RenderBytes(page1, page2, false, colours);
        benchmark::DoNotOptimize(bytes);
    }
    state.counters["bytes"] = static_cast<double>(bytes);
    state.counters["changed_cells"] = static_cast<double>(ChangedCells(page1, page2));
}
BENCHMARK(BM_RenderPage2)->Arg(static_cast<int>(ColourMode::Ansi16))
    ->Arg(static_cast<int>(ColourMode::TrueColour));

// The whole program on a pseudo-terminal through the terminal monitor: the
// update before the prompt (the region opened and page 1) and the one at
// the end (page 2 and the codes that leave the terminal tidy), as bytes
// and write() calls.
void BM_ListingOnPty(benchmark::State& state) {
    if (SampleFile().empty()) {
        state.SkipWithError("the sample table could not be written");
        return;
    }
    const int master = posix_openpt(O_RDWR | O_NOCTTY);
    if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0) {
        state.SkipWithError("no pseudo-terminal");
        return;
    }
    const int slave = open(ptsname(master), O_RDWR | O_NOCTTY);
    std::atomic<bool> done{false};
    std::thread drain([&] {
        char sink[4096];
        while (!done.load()) {
            if (read(master, sink, sizeof sink) <= 0) break;
        }
    });
    setenv("TERM", "xterm-256color", 1);
    unsetenv("COLORTERM");
    setenv("LC_ALL", "C.UTF-8", 1);
    double page1_bytes = 0, page2_bytes = 0, page1_writes = 0, page2_writes = 0;
    for (auto _ : state) {
        Monitor monitor{};
        Keyboard keyboard{};
        if (!StartTerminalHost(slave, slave, monitor, keyboard)) {
            state.SkipWithError("the terminal monitor did not start");
            break;
        }
        // The monitor is the terminal's; the keyboard answers the prompt.
        RunListing(monitor);
        page1_bytes = static_cast<double>(run.at_prompt.bytes - run.before_page1.bytes);
        page1_writes = static_cast<double>(run.at_prompt.writes - run.before_page1.writes);
        page2_bytes = static_cast<double>(run.at_end.bytes - run.at_prompt.bytes);
        page2_writes = static_cast<double>(run.at_end.writes - run.at_prompt.writes);
    }
    state.counters["page1_bytes"] = page1_bytes;
    state.counters["page1_writes"] = page1_writes;
    state.counters["page2_bytes"] = page2_bytes;
    state.counters["page2_writes"] = page2_writes;
    done.store(true);
    close(slave);
    close(master);
    drain.join();
}
BENCHMARK(BM_ListingOnPty)->Iterations(20);

}  // namespace
