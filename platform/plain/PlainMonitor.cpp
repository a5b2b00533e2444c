// The plain monitor: console text as lines, then the drawn page as 25 lines
// of glyphs, made where they go out, among the gathered bytes. The last
// page's lines stay there, and only the rows whose cells changed are turned
// into text again; the others are taken from it. Pages that nobody waits
// on (no key can come any more) are gathered and sent together, a few
// writes for a long listing instead of one for every page.
#include "platform/plain/PlainMonitor.h"

#include <cstdint>
#include <cstring>

#include "platform/dos/CodePage.h"
#include "platform/dos/Console.h"
#include "platform/pc/Display.h"

namespace {

inline constexpr std::size_t kTextChunkBytes = 1024;  // console text is sent in pieces of this
// Pages gathered before they are sent: a few writes for the longest listing
// (64 pages, near 190 KB).
inline constexpr std::size_t kGatheredBytes = 32 * 1024;

inline constexpr int kRows = 25;
inline constexpr int kColumns = 80;
inline constexpr std::size_t kRowBytes = kColumns * 2;  // a row of cells in video memory

struct PlainState {
    int out_fd = 0;              // where the lines go
    WholeWrite write = nullptr;  // how they get there
    bool (*no_key_can_come)() = nullptr;  // the keyboard's answer before any key read, if it has one
    bool at_line_start = false;  // the last byte sent ended a line (or nothing was sent)
    bool page_sent = false;      // a page has been written in this run
    std::uint8_t lines_font = 0;  // the machine's font the lines were made in
    int write_error = 0;         // the errno of the first failed write; 0 while all went out
    std::size_t gathered_used = 0;  // bytes in gathered
    std::size_t gathered_sent = 0;  // those of them at its front already sent: the last page's
    std::uint16_t line_at[kRows] = {};     // where the last page's rows lie in gathered, as lines
    std::uint8_t line_length[kRows] = {};  // without their line ends
    std::uint8_t last_page[kVideoPageBytes] = {};  // the page last written
    char gathered[kGatheredBytes] = {};
    char text[kTextChunkBytes + 4] = {};  // console text being sent
};

PlainState plain;  // written only here

// The whole buffer, however many writes the host needs. A closed reader
// (EPIPE), a full disk or any other failure is kept for the end of the run,
// which reports it, and nothing more is sent.
void Write(const char* bytes, std::size_t count) {
    if (plain.write_error != 0 || count == 0) return;
    plain.write_error = plain.write(plain.out_fd, bytes, count);
}

// The bytes gathered so far, sent; the last page's lines stay, moved to the
// front, for the rows the next page leaves as they were.
void SendGathered() {
    Write(plain.gathered + plain.gathered_sent, plain.gathered_used - plain.gathered_sent);
    std::size_t kept_from = plain.gathered_used;
    std::size_t kept = 0;
    if (plain.page_sent) {
        kept_from = plain.line_at[0];
        kept = plain.line_at[kRows - 1] + plain.line_length[kRows - 1] - kept_from;
        std::memmove(plain.gathered, plain.gathered + kept_from, kept);
        for (std::uint16_t& at : plain.line_at) at = static_cast<std::uint16_t>(at - kept_from);
    }
    plain.gathered_used = kept;
    plain.gathered_sent = kept;
}

// Bytes sent after whatever was gathered before them.
void SendAfterGathered(const char* bytes, std::size_t count) {
    SendGathered();
    Write(bytes, count);
}

// Bytes kept with the pages before them until they fill the room.
void Gather(const char* bytes, std::size_t count) {
    if (plain.gathered_used + count > sizeof plain.gathered) SendGathered();
    std::memcpy(plain.gathered + plain.gathered_used, bytes, count);  // never more than a line
    plain.gathered_used += count;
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
            SendAfterGathered(plain.text, used);
            used = 0;
        }
    }
    SendAfterGathered(plain.text, used);
}

bool IsBlank(std::uint8_t ch) { return ch == ' ' || ch == 0; }

// One row of cells as a line of glyphs (UTF-8, or their ASCII stand-ins),
// trailing blanks (and code 0, which shows as one) left out, without its
// line end. Returns the bytes written into out, at most three a cell; out
// has room for one more, as each glyph is stored as four bytes, the next
// one written over the fourth.
std::size_t RowLine(const std::uint8_t* cells, char* out, bool utf8) {
    std::size_t last = kColumns;
    while (last > 0 && IsBlank(cells[(last - 1) * 2])) --last;
    const ScreenFont& font = DisplayFont();
    std::size_t used = 0;
    if (utf8) {
        const std::uint32_t* glyphs = font.utf8;
        for (std::size_t column = 0; column < last; ++column) {
            const std::uint32_t glyph = glyphs[cells[column * 2]];
            std::memcpy(out + used, &glyph, 4);
            used += glyph >> 24;
        }
    } else {
        for (std::size_t column = 0; column < last; ++column) out[used++] = font.ascii[cells[column * 2]];
    }
    return used;
}

const std::uint8_t* RowCells(const std::uint8_t* page, int row) {
    return page + static_cast<std::size_t>(row) * kRowBytes;
}

bool RowChanged(const std::uint8_t* last_page, const std::uint8_t* page, int row) {
    return std::memcmp(RowCells(last_page, row), RowCells(page, row), kRowBytes) != 0;
}

// Whether a key may still come: no key read has found the end yet, and
// the keyboard, asked without waiting, does not know that none can.
bool KeyMayCome() {
    if (KeysRanOut()) return false;
    return plain.no_key_can_come == nullptr || !plain.no_key_can_come();
}

// The page, unless it would show nothing new (no screen twice) and is no
// new page of the program's (PlainPageDue): sent at
// once while a key may still come, as the reader may be the one to answer
// it; once none can, gathered with the pages that follow.
void SendPage(const MachineState& machine, bool page_drawn) {
    if (!page_drawn) return;
    const std::uint8_t* page = PlainPageOf(machine);
    if (plain.page_sent && !PlainPageDue(plain.last_page, page, DrawnSinceShown())) return;
    // The first page starts on a line of its own; later ones follow a page,
    // which ended its line.
    if (!plain.at_line_start) Gather("\n", 1);
    // The page goes in whole, behind the last one's lines.
    if (plain.gathered_used + kPlainPageBytes > sizeof plain.gathered) SendGathered();
    const bool remake = !plain.page_sent || machine.font != plain.lines_font;
    std::uint16_t line_at[kRows];
    for (int row = 0; row < kRows; ++row) {
        char* const line = plain.gathered + plain.gathered_used;
        line_at[row] = static_cast<std::uint16_t>(plain.gathered_used);
        if (remake || RowChanged(plain.last_page, page, row)) {
            plain.line_length[row] = static_cast<std::uint8_t>(RowLine(RowCells(page, row), line, true));
        } else {
            std::memcpy(line, plain.gathered + plain.line_at[row], plain.line_length[row]);
        }
        plain.gathered_used += plain.line_length[row];
        plain.gathered[plain.gathered_used++] = '\n';
    }
    std::memcpy(plain.line_at, line_at, sizeof line_at);
    plain.at_line_start = true;
    plain.page_sent = true;
    plain.lines_font = machine.font;
    std::memcpy(plain.last_page, page, kVideoPageBytes);
    if (KeyMayCome()) SendGathered();
}

// The run's end: its last page, and everything still gathered.
void SendLastPage(const MachineState& machine, bool page_drawn) {
    SendPage(machine, page_drawn);
    SendGathered();
}

}  // namespace

Monitor PlainMonitor(int out_fd, WholeWrite write, bool (*no_key_can_come)()) {
    plain.out_fd = out_fd;
    plain.write = write;
    plain.no_key_can_come = no_key_can_come;
    plain.at_line_start = true;
    plain.write_error = 0;
    plain.page_sent = false;
    plain.gathered_used = 0;
    plain.gathered_sent = 0;
    return Monitor{PlainConsoleText, SendPage, SendLastPage, false};
}

int PlainWriteError() { return plain.write_error; }

const std::uint8_t* PlainPageOf(const MachineState& machine) {
    return machine.video_mode == 7 ? machine.mono_page : machine.colour_page;
}

std::size_t PlainPageText(const MachineState& machine, char* out, bool utf8, const char* line_end) {
    const std::uint8_t* page = PlainPageOf(machine);
    std::size_t used = 0;
    for (int row = 0; row < kRows; ++row) {
        used += RowLine(RowCells(page, row), out + used, utf8);
        for (const char* end = line_end; *end != '\0'; ++end) out[used++] = *end;
    }
    return used;
}

// A new page, or some character differs that the program drew, or, when
// only the console has changed the page since, one that is not a blank.
bool PlainPageDue(const std::uint8_t* last_page, const std::uint8_t* page, DrawnSince drawn_since) {
    if (drawn_since == DrawnSince::kNewPage) return true;
    const bool drawn = drawn_since == DrawnSince::kDrawn;
    for (int row = 0; row < kRows; ++row) {
        if (!RowChanged(last_page, page, row)) continue;
        for (std::size_t at = row * kRowBytes; at < (row + 1) * kRowBytes; at += 2) {
            const std::uint8_t before = IsBlank(last_page[at]) ? ' ' : last_page[at];
            const std::uint8_t now = IsBlank(page[at]) ? ' ' : page[at];
            if (now != before && (drawn || now != ' ')) return true;
        }
    }
    return false;
}
