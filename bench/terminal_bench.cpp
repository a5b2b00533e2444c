// What the terminal monitor sends for the listing's two pages of a 64-field
// table: the bytes of page 1 (a whole draw), of page 2 (only the changed
// cells), the write() calls per update, and the bytes the glyphs and colour
// changes alone need, for comparison.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <string>
#include <thread>

#include "platform/CodePage.h"
#include "platform/Machine.h"
#include "platform/Monitor.h"
#include "platform/TerminalMonitor.h"
#include "platform/TerminalRenderer.h"

namespace {

constexpr std::uint8_t kFrame = 0x1E;  // yellow on blue
constexpr std::uint8_t kLabel = 0x1B;  // light cyan on blue
constexpr std::uint8_t kData = 0x1F;   // white on blue
constexpr std::uint8_t kPrompt = 0x70;

struct Page {
    std::uint8_t bytes[kVideoPageBytes];
};

void Put(Page& page, int column, int row, const std::string& text, std::uint8_t attr) {
    for (std::size_t i = 0; i < text.size(); ++i) {
        const std::size_t at = (static_cast<std::size_t>(row - 1) * 80 + (column - 1 + i)) * 2;
        page.bytes[at] = static_cast<std::uint8_t>(text[i]);
        page.bytes[at + 1] = attr;
    }
}

std::string Repeat(char ch, int count) { return std::string(static_cast<std::size_t>(count), ch); }

// The listing's layout: a double-sided frame over rows 1 to 24 with rules at
// rows 3, 5 and 7, the summary labels and values, two columns of sixteen
// fields split by a double line, and the page prompt on row 25.
Page ListingPage(int first_field) {
    Page page;
    for (std::size_t i = 0; i < kVideoPageBytes; i += 2) {
        page.bytes[i] = ' ';
        page.bytes[i + 1] = 0x07;
    }
    for (int row = 1; row <= 24; ++row) Put(page, 1, row, Repeat(' ', 80), kData);
    Put(page, 1, 1, "\xD5" + Repeat('\xCD', 78) + "\xB8", kFrame);
    for (int row = 2; row <= 23; ++row) {
        Put(page, 1, row, "\xB3", kFrame);
        Put(page, 80, row, "\xB3", kFrame);
    }
    Put(page, 1, 24, "\xD4" + Repeat('\xCD', 78) + "\xBE", kFrame);
    for (int row : {3, 5, 7}) Put(page, 1, row, "\xC3" + Repeat('\xC4', 78) + "\xB4", kFrame);
    Put(page, 3, 2, "File :", kLabel);
    Put(page, 10, 2, "C:\\DATA\\WIDE64.DBF", kData);
    Put(page, 3, 4, "Fields :", kLabel);
    Put(page, 12, 4, "64", kData);
    Put(page, 17, 4, "Records :", kLabel);
    Put(page, 27, 4, "1200", kData);
    Put(page, 39, 4, "Record Length :", kLabel);
    Put(page, 55, 4, "512", kData);
    Put(page, 60, 4, "Updated :", kLabel);
    Put(page, 70, 4, "12/22/26", kData);
    Put(page, 3, 6, "Field Name  Type Len Dec", kLabel);
    Put(page, 43, 6, "Field Name  Type Len Dec", kLabel);
    for (int row = 5; row <= 24; ++row) Put(page, 40, row, "\xBA\xBA", kFrame);
    for (int i = 0; i < 32; ++i) {
        const int field = first_field + i;
        const int column = i < 16 ? 3 : 43;
        const int row = 8 + i % 16;
        std::string name = "F" + std::to_string(field) + (field % 2 == 0 ? "_AMOUNT" : "_NAME");
        name.resize(11, ' ');
        const char type = field % 4 == 0 ? 'N' : (field % 4 == 1 ? 'C' : (field % 4 == 2 ? 'D' : 'L'));
        const int length = field % 4 == 0 ? 12 : (field % 4 == 1 ? 30 : (field % 4 == 2 ? 8 : 1));
        std::string len = std::to_string(length);
        len.insert(0, 3 - len.size(), ' ');
        Put(page, column, row,
            name + " " + std::string(1, type) + "   " + len + "  " + (type == 'N' ? "2" : "0"),
            kData);
    }
    Put(page, 24, 25, "Any Key to Continue [ESC to Quit]", kPrompt);
    return page;
}

// The bytes a page needs at least: every glyph that is not a default blank,
// and one shortest colour code for each change of attribute between them.
std::size_t NeededBytes(const Page& page) {
    std::size_t bytes = 0;
    int last_attr = -1;
    for (std::size_t i = 0; i < kVideoPageBytes; i += 2) {
        const std::uint8_t ch = page.bytes[i];
        const std::uint8_t attr = page.bytes[i + 1];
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
        if (before.bytes[i] != after.bytes[i] || before.bytes[i + 1] != after.bytes[i + 1]) ++cells;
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
    RenderPage(shown.bytes, now.bytes, full, options, pen, out);
    return out.length;
}

void BM_RenderPage1(benchmark::State& state) {
    const Page page1 = ListingPage(1);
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

void BM_RenderPage2(benchmark::State& state) {
    const Page page1 = ListingPage(1);
    const Page page2 = ListingPage(33);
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

// The whole monitor on a pseudo-terminal: the updates before the first and
// the second page prompt, as write() calls and bytes.
void BM_MonitorOnPty(benchmark::State& state) {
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
    setenv("COLORTERM", "", 1);
    Monitor monitor{};
    Keyboard keyboard{};
    if (!StartTerminalHost(slave, slave, monitor, keyboard)) {
        state.SkipWithError("the terminal monitor did not start");
    }
    static MachineState machine;
    const Page page1 = ListingPage(1);
    const Page page2 = ListingPage(33);
    double page1_bytes = 0, page2_bytes = 0, writes_per_update = 0;
    for (auto _ : state) {
        const TerminalOutputStats start = TerminalStats();
        std::memcpy(machine.colour_page, page1.bytes, kVideoPageBytes);
        monitor.update(machine, true);
        const TerminalOutputStats after1 = TerminalStats();
        std::memcpy(machine.colour_page, page2.bytes, kVideoPageBytes);
        monitor.update(machine, true);
        const TerminalOutputStats after2 = TerminalStats();
        page1_bytes = static_cast<double>(after1.bytes - start.bytes);
        page2_bytes = static_cast<double>(after2.bytes - after1.bytes);
        writes_per_update = (after2.writes - start.writes) / 2.0;
        // Back to a blank page, so the next round draws page 1 over it.
        for (std::size_t i = 0; i < kVideoPageBytes; i += 2) {
            machine.colour_page[i] = ' ';
            machine.colour_page[i + 1] = 0x07;
        }
        monitor.update(machine, true);
    }
    monitor.finish(machine, true);
    state.counters["page1_bytes"] = page1_bytes;
    state.counters["page2_bytes"] = page2_bytes;
    state.counters["writes_per_update"] = writes_per_update;
    done.store(true);
    close(slave);
    close(master);
    drain.join();
}
BENCHMARK(BM_MonitorOnPty)->Iterations(50);

}  // namespace
