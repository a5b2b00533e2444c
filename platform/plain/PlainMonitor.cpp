// The plain monitor: console text as lines, then the drawn page as 25 lines
// of glyphs, each sent in one write.
#include "platform/plain/PlainMonitor.h"

#include <cstdint>
#include <cstring>

#include "platform/dos/CodePage.h"
#include "platform/pc/Display.h"

namespace {

inline constexpr std::size_t kTextChunkBytes = 1024;  // console text is sent in pieces of this

struct PlainState {
    // Zero until PlainMonitor sets them, like the buffers, so that the state
    // takes no room in the program file.
    int out_fd = 0;              // where the lines go
    WholeWrite write = nullptr;  // how they get there
    bool at_line_start = false;  // the last byte sent ended a line (or nothing was sent)
    int write_error = 0;       // the errno of the first failed write; 0 while all went out
    char page[kPlainPageBytes + 1] = {};  // one page, built whole before it is sent
    char text[kTextChunkBytes + 4] = {};  // console text being sent
    bool page_sent = false;    // a page has been written in this run
    std::uint8_t last_page[kVideoPageBytes] = {};  // the page last written
};

PlainState plain;  // written only here

// The whole buffer, however many writes the host needs. A closed reader
// (EPIPE), a full disk or any other failure is kept for the end of the run,
// which reports it, and nothing more is sent.
void SendAll(const char* bytes, std::size_t count) {
    if (plain.write_error != 0) return;
    plain.write_error = plain.write(plain.out_fd, bytes, count);
}

void PlainConsoleText(const std::uint8_t* bytes, std::size_t count) {
    std::size_t used = 0;
    for (std::size_t i = 0; i < count; ++i) {
        const std::uint8_t ch = bytes[i];
        if (ch == '\r') continue;  // the line end is CR LF; LF alone makes the new line
        if (ch == '\n') {
            plain.text[used++] = '\n';
        } else {
            used += GlyphUtf8(ch, plain.text + used);
        }
        plain.at_line_start = ch == '\n';
        if (used >= kTextChunkBytes) {
            SendAll(plain.text, used);
            used = 0;
        }
    }
    SendAll(plain.text, used);
}

// The page, unless it would show nothing new (no screen twice).
void SendPage(const MachineState& machine, bool page_drawn) {
    if (!page_drawn) return;
    const std::uint8_t* page = PlainPageOf(machine);
    if (plain.page_sent && !PlainPageDue(plain.last_page, page, DrawnSinceShown())) return;
    std::size_t used = 0;
    if (!plain.at_line_start) plain.page[used++] = '\n';  // the page starts on a line of its own
    used += PlainPageText(machine, plain.page + used);
    SendAll(plain.page, used);
    plain.at_line_start = true;
    plain.page_sent = true;
    std::memcpy(plain.last_page, page, kVideoPageBytes);
}

bool IsBlank(std::uint8_t ch) { return ch == ' ' || ch == 0; }

}  // namespace

Monitor PlainMonitor(int out_fd, WholeWrite write) {
    plain.out_fd = out_fd;
    plain.write = write;
    plain.at_line_start = true;
    plain.write_error = 0;
    plain.page_sent = false;
    return Monitor{PlainConsoleText, SendPage, SendPage, false};
}

int PlainWriteError() { return plain.write_error; }

const std::uint8_t* PlainPageOf(const MachineState& machine) {
    return machine.video_mode == 7 ? machine.mono_page : machine.colour_page;
}

std::size_t PlainPageText(const MachineState& machine, char* out, bool utf8, const char* line_end) {
    const std::uint8_t* page = PlainPageOf(machine);
    std::size_t used = 0;
    for (int row = 0; row < 25; ++row) {
        const std::uint8_t* cells = page + row * 160;
        int last = 80;  // trailing blanks (and code 0, which shows as one) are left out
        while (last > 0 && IsBlank(cells[(last - 1) * 2])) --last;
        if (utf8) {
            // Each glyph stored as three bytes at once, then the count kept:
            // what a shorter glyph leaves over is overwritten by what follows,
            // and never passes the room of three bytes a cell.
            for (int column = 0; column < last; ++column) {
                const std::uint32_t packed = GlyphUtf8Packed(cells[column * 2]);
                std::memcpy(out + used, &packed, 3);
                used += packed >> 24;
            }
        } else {
            for (int column = 0; column < last; ++column) out[used++] = AsciiFallback(cells[column * 2]);
        }
        for (const char* end = line_end; *end != '\0'; ++end) out[used++] = *end;
    }
    return used;
}

bool PlainPageDue(const std::uint8_t* last_page, const std::uint8_t* page, bool drawn_since) {
    // Four cells at a time, their characters alone, while they are the same.
    constexpr std::uint64_t kCharacters = 0x00FF00FF00FF00FFull;
    std::size_t same = 0;
    for (; same + 8 <= kVideoPageBytes; same += 8) {
        std::uint64_t before = 0;
        std::uint64_t now = 0;
        std::memcpy(&before, last_page + same, 8);
        std::memcpy(&now, page + same, 8);
        if (((before ^ now) & kCharacters) != 0) break;
    }
    for (std::size_t at = same; at < kVideoPageBytes; at += 2) {
        const std::uint8_t before = IsBlank(last_page[at]) ? ' ' : last_page[at];
        const std::uint8_t now = IsBlank(page[at]) ? ' ' : page[at];
        if (now != before && (drawn_since || now != ' ')) return true;
    }
    return false;
}
