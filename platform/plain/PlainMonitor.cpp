// The plain monitor: console text as lines, then the drawn page as 25 lines
// of glyphs. A page is made from the one sent before: only the rows whose
// cells changed are turned into text again, and a changed row whose glyphs
// stay where and as they were only has its printable characters copied in.
// Pages that nobody waits on (no key can come any more) are gathered and
// sent together, a few writes for a long listing instead of one for every
// page.
#include "platform/plain/PlainMonitor.h"

#include <bit>
#include <cstdint>
#include <cstring>

#include "platform/dos/CodePage.h"
#include "platform/dos/Console.h"
#include "platform/pc/Display.h"

namespace {

inline constexpr std::size_t kTextChunkBytes = 1024;  // console text is sent in pieces of this
// Pages gathered before they are sent: a few writes for the longest listing
// (64 pages, near 190 KB), and few pages of memory touched for it.
inline constexpr std::size_t kGatheredBytes = 32 * 1024;

inline constexpr int kRows = 25;
inline constexpr int kColumns = 80;
inline constexpr std::size_t kRowBytes = kColumns * 2;  // a row of cells in video memory

// A run of printable cells in a row's line: its first cell, how many, and
// where it stands in the line (bytes from the line's start; a line has at
// most 240). A row keeps a few for patching its line; a field row has two.
struct PrintableRun {
    std::uint8_t first;
    std::uint8_t cells;
    std::uint8_t at;
};
inline constexpr std::size_t kRunsKept = 8;
inline constexpr std::uint8_t kTooManyRuns = 0xFF;

// The small fields first, then the buffers in the order a run fills them
// and as far as it fills them, one behind the other, so that a run touches
// few pages: the page last written and the page as lines (about 3 KB of
// its 6 KB made and a few hundred bytes kept at its far end), then the
// pages gathered; the console text, which a listing seldom has, last.
struct PlainState {
    // Zero until PlainMonitor sets them, like the buffers, so that the state
    // takes no room in the program file.
    int out_fd = 0;              // where the lines go
    WholeWrite write = nullptr;  // how they get there
    bool (*no_key_can_come)() = nullptr;  // the keyboard's answer before any key read, if it has one
    bool at_line_start = false;  // the last byte sent ended a line (or nothing was sent)
    bool page_sent = false;      // a page has been written in this run
    int write_error = 0;         // the errno of the first failed write; 0 while all went out
    std::size_t gathered_used = 0;  // bytes of pages in gathered, not yet sent
    std::uint16_t line_start[kRows + 1] = {};  // where each row's line starts in page, and where
                                               // the last one ends
    std::uint8_t cells_shown[kRows] = {};      // each row's cells before its trailing blanks
    std::uint32_t glyphs_known = 0;            // the rows (bit 0 for row 1) whose glyph_cells are
                                               // those of their line
    std::uint64_t glyph_cells[kRows][2] = {};  // each row's cells there that are not printable
                                               // (bit c for cell c: 0 to 63, then 64 to 79)
    PrintableRun runs[kRows][kRunsKept] = {};  // each row's printable runs between them
    std::uint8_t run_count[kRows] = {};        // how many, or kTooManyRuns
    std::uint8_t last_page[kVideoPageBytes] = {};  // the page last written
    char page[kPlainPageBytes + 1] = {};  // the page last sent as lines; the next is made in its place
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

// The pages gathered so far, sent.
void SendGathered() {
    Write(plain.gathered, plain.gathered_used);
    plain.gathered_used = 0;
}

// Bytes sent after whatever was gathered before them.
void SendAll(const char* bytes, std::size_t count) {
    SendGathered();
    Write(bytes, count);
}

// A page's lines, kept with the pages before it until they fill the room.
void Gather(const char* bytes, std::size_t count) {
    if (plain.gathered_used + count > sizeof plain.gathered) SendGathered();
    if (count > sizeof plain.gathered) {
        Write(bytes, count);
        return;
    }
    std::memcpy(plain.gathered + plain.gathered_used, bytes, count);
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
            SendAll(plain.text, used);
            used = 0;
        }
    }
    SendAll(plain.text, used);
}

bool IsBlank(std::uint8_t ch) { return ch == ' ' || ch == 0; }

// Printable ASCII, 20h to 7Eh: the characters that are their own glyph, in
// UTF-8 and in ASCII alike.
bool IsPrintable(std::uint8_t ch) { return ch >= 0x20 && ch < 0x7F; }

// Sixteen bytes as one value of the compiler's vector type, which it turns
// into the host's vector instructions (SSE2 on x86-64), or into plain ones
// where the host has none.
using Bytes16 = std::uint8_t __attribute__((vector_size(16)));
using SignedBytes16 = std::int8_t __attribute__((vector_size(16)));
static_assert(std::endian::native == std::endian::little, "the first byte of a vector is the low one of its first half");

// How many of the cells from cells on, up to count, are printable, their
// characters copied into out. Sixteen cells are taken at a time while
// readable (at least count) cells allow it; a block may leave up to sixteen
// bytes past the copied ones in out, which the caller writes over next
// (each cell has room for three).
std::size_t CopyPrintable(const std::uint8_t* cells, std::size_t count, std::size_t readable, char* out) {
    std::size_t copied = 0;
    for (; copied < count && readable - copied >= 16; copied += 16) {
        Bytes16 first;
        Bytes16 second;
        std::memcpy(&first, cells + copied * 2, 16);
        std::memcpy(&second, cells + copied * 2 + 16, 16);
        // The character bytes of the sixteen cells, leaving their attributes.
        const Bytes16 chars = __builtin_shufflevector(first, second, 0, 2, 4, 6, 8, 10, 12, 14, 16, 18, 20,
                                                      22, 24, 26, 28, 30);
        std::memcpy(out + copied, &chars, 16);
        // As signed bytes 80h and above are below 20h. Each lane is all ones
        // where its character is printable, so each half read as a number has
        // as many low one bits as eight times its printable lanes in a row.
        const auto signed_chars = reinterpret_cast<SignedBytes16>(chars);
        const SignedBytes16 printable = (signed_chars > 0x1F) & (signed_chars < 0x7F);
        std::uint64_t halves[2];
        std::memcpy(halves, &printable, 16);
        std::size_t run = 16;
        if (halves[0] != ~0ull) {
            run = static_cast<std::size_t>(std::countr_one(halves[0])) / 8;
        } else if (halves[1] != ~0ull) {
            run = 8 + static_cast<std::size_t>(std::countr_one(halves[1])) / 8;
        }
        if (run < 16) return copied + run < count ? copied + run : count;
    }
    if (copied >= count) return count;
    for (; copied < count && IsPrintable(cells[copied * 2]); ++copied) {
        out[copied] = static_cast<char>(cells[copied * 2]);
    }
    return copied;
}

// The cells before the trailing blanks of a row.
std::size_t CellsShown(const std::uint8_t* cells) {
    std::size_t last = kColumns;
    while (last > 0 && IsBlank(cells[(last - 1) * 2])) --last;
    return last;
}

// One row of cells as a line of glyphs (UTF-8, or their ASCII stand-ins),
// trailing blanks (and code 0, which shows as one) left out, without its
// line end. Returns the bytes written into out, at most three a cell.
// readable counts the cells from the row's first that may be read: this
// row's and those of the rows below it. Where shown is given, the cells
// before the trailing blanks are kept in it.
std::size_t RowLine(const std::uint8_t* cells, std::size_t readable, char* out, bool utf8,
                    std::uint8_t* shown = nullptr) {
    const std::size_t last = CellsShown(cells);
    if (shown != nullptr) *shown = static_cast<std::uint8_t>(last);
    std::size_t used = 0;
    std::size_t column = 0;
    while (column < last) {
        // The glyphs up to the next printable cell, one at a time.
        for (; column < last && !IsPrintable(cells[column * 2]); ++column) {
            const std::uint8_t ch = cells[column * 2];
            if (utf8) {
                // All three bytes stored at once, then the count kept: what a
                // shorter glyph leaves over is overwritten by what follows.
                const std::uint32_t packed = GlyphUtf8Packed(ch);
                std::memcpy(out + used, &packed, 3);
                used += packed >> 24;
            } else {
                out[used++] = AsciiFallback(ch);
            }
        }
        // Then the printable ones up to the next glyph.
        const std::size_t copied =
            CopyPrintable(cells + column * 2, last - column, readable - column, out + used);
        used += copied;
        column += copied;
    }
    return used;
}

// Where row (0-based) starts in a page, and how many cells may be read from there.
const std::uint8_t* RowCells(const std::uint8_t* page, int row) {
    return page + static_cast<std::size_t>(row) * kRowBytes;
}
std::size_t CellsFrom(int row) { return static_cast<std::size_t>(kRows - row) * kColumns; }

// The rows (bit 0 for row 1) whose cells, characters or attributes, differ
// between two pages.
std::uint32_t ChangedRows(const std::uint8_t* last_page, const std::uint8_t* page) {
    std::uint32_t changed = 0;
    for (int row = 0; row < kRows; ++row) {
        const std::size_t at = static_cast<std::size_t>(row) * kRowBytes;
        if (std::memcmp(last_page + at, page + at, kRowBytes) != 0) changed |= 1u << row;
    }
    return changed;
}

// PlainPageDue, looking only at the changed rows: the others are the same.
bool RowsDue(const std::uint8_t* last_page, const std::uint8_t* page, std::uint32_t changed,
             bool drawn_since) {
    for (; changed != 0; changed &= changed - 1) {
        const std::size_t row_at = static_cast<std::size_t>(std::countr_zero(changed)) * kRowBytes;
        for (std::size_t at = row_at; at < row_at + kRowBytes; at += 2) {
            const std::uint8_t before = IsBlank(last_page[at]) ? ' ' : last_page[at];
            const std::uint8_t now = IsBlank(page[at]) ? ' ' : page[at];
            if (now != before && (drawn_since || now != ' ')) return true;
        }
    }
    return false;
}

// Makes the lines of rows first to end - 1 of page anew in plain.page. The
// lines above them stay where they are; the lines below keep their bytes,
// which wait at the far end of the buffer while the new lines are made (at
// most three bytes a cell and the line end, so however long those come out
// they end before it) and then follow them.
void MakeLines(const std::uint8_t* page, int first, int end) {
    const std::size_t kept_from = plain.line_start[end];
    const std::size_t kept = plain.line_start[kRows] - kept_from;
    char* const waiting = plain.page + sizeof plain.page - kept;
    std::memmove(waiting, plain.page + kept_from, kept);

    std::size_t used = plain.line_start[first];
    for (int row = first; row < end; ++row) {
        plain.line_start[row] = static_cast<std::uint16_t>(used);
        used += RowLine(RowCells(page, row), CellsFrom(row), plain.page + used, true, &plain.cells_shown[row]);
        plain.glyphs_known &= ~(1u << row);  // found when the row is first patched
        plain.page[used++] = '\n';
    }
    std::memmove(plain.page + used, waiting, kept);
    for (int row = end; row <= kRows; ++row) {
        plain.line_start[row] = static_cast<std::uint16_t>(plain.line_start[row] - kept_from + used);
    }
}

// One bit for each of sixteen lanes that are all ones or all zeros, lane 0
// in bit 0.
std::uint32_t LaneBits(SignedBytes16 lanes) {
#if defined(__SSE2__)
    using CharBytes16 = char __attribute__((vector_size(16)));  // the builtin's own type
    return static_cast<std::uint32_t>(__builtin_ia32_pmovmskb128(reinterpret_cast<CharBytes16>(lanes)));
#else
    // Each half's lanes' top bits brought to its top byte by one multiply.
    std::uint64_t halves[2];
    std::memcpy(halves, &lanes, 16);
    const auto bits = [](std::uint64_t half) {
        return static_cast<std::uint32_t>((((half >> 7) & 0x0101010101010101ull) * 0x0102040810204080ull) >> 56);
    };
    return bits(halves[0]) | bits(halves[1]) << 8;
#endif
}

// The character bytes of sixteen cells, leaving their attributes.
Bytes16 CharsOf(const std::uint8_t* cells) {
    Bytes16 first;
    Bytes16 second;
    std::memcpy(&first, cells, 16);
    std::memcpy(&second, cells + 16, 16);
    return __builtin_shufflevector(first, second, 0, 2, 4, 6, 8, 10, 12, 14, 16, 18, 20, 22, 24, 26, 28, 30);
}

// The lanes whose characters are not printable, one bit each. Moved up by
// 60h, the printable characters 20h to 7Eh are 80h to DEh, the signed
// bytes below -33.
std::uint32_t NotPrintableBits(Bytes16 chars) {
    const auto moved = reinterpret_cast<SignedBytes16>(chars + 0x60);
    return ~LaneBits(moved < -33) & 0xFFFFu;
}

// count bytes (1 to 80) from from to to, in pieces of 16, 8, 4, 2 and 1
// that end at the last byte and never pass it. One copy of it, out of line,
// for every run a patch copies.
[[gnu::noinline]] void CopyExactly(char* to, const char* from, std::size_t count) {
    if (count >= 16) {
        for (std::size_t at = 0; at + 16 < count; at += 16) std::memcpy(to + at, from + at, 16);
        std::memcpy(to + count - 16, from + count - 16, 16);
    } else if (count >= 8) {
        std::memcpy(to, from, 8);
        std::memcpy(to + count - 8, from + count - 8, 8);
    } else if (count >= 4) {
        std::memcpy(to, from, 4);
        std::memcpy(to + count - 4, from + count - 4, 4);
    } else if (count >= 2) {
        std::memcpy(to, from, 2);
        std::memcpy(to + count - 2, from + count - 2, 2);
    } else if (count == 1) {
        to[0] = from[0];
    }
}

// The cells before last of a row that are not printable, bit c for cell
// c: cells 0 to 63 in the first word, 64 to 79 in the second. Where chars
// is given, the row's characters are written into it (80 bytes).
template <bool with_chars>
void FindGlyphCells(const std::uint8_t* cells, std::size_t last, char* chars, std::uint64_t* glyphs) {
    glyphs[0] = 0;
    glyphs[1] = 0;
    for (std::size_t block = 0; block < kColumns / 16; ++block) {
        const Bytes16 block_chars = CharsOf(cells + block * 32);
        if constexpr (with_chars) std::memcpy(chars + block * 16, &block_chars, 16);
        glyphs[block / 4] |= static_cast<std::uint64_t>(NotPrintableBits(block_chars)) << (block % 4 * 16);
    }
    if (last < 64) {
        glyphs[0] &= (1ull << last) - 1;
        glyphs[1] = 0;
    } else {
        glyphs[1] &= (1ull << (last - 64)) - 1;
    }
}

// The shape of a row's line, from the cells it was made of (last of them
// shown): the cells that are not printable, and the printable runs between
// them, or kTooManyRuns for a row of more runs than are kept. Once for each
// row that is patched: made small rather than fast.
[[gnu::cold]] void FindShape(const std::uint8_t* cells, int row, std::size_t last) {
    std::uint64_t* glyphs = plain.glyph_cells[row];
    FindGlyphCells<false>(cells, last, nullptr, glyphs);
    plain.glyphs_known |= 1u << row;
    std::size_t count = 0;
    std::size_t column = 0;
    std::size_t at = 0;
    const auto add_run = [&](std::size_t end) {
        if (end == column) return true;
        if (count == kRunsKept) return false;
        plain.runs[row][count++] = {static_cast<std::uint8_t>(column), static_cast<std::uint8_t>(end - column),
                                    static_cast<std::uint8_t>(at)};
        at += end - column;
        return true;
    };
    for (std::size_t word = 0; word < 2; ++word) {
        for (std::uint64_t mask = glyphs[word]; mask != 0; mask &= mask - 1) {
            const std::size_t glyph = word * 64 + static_cast<std::size_t>(std::countr_zero(mask));
            if (!add_run(glyph)) {
                plain.run_count[row] = kTooManyRuns;
                return;
            }
            at += GlyphUtf8Packed(cells[glyph * 2]) >> 24;
            column = glyph + 1;
        }
    }
    plain.run_count[row] = add_run(last) ? static_cast<std::uint8_t>(count) : kTooManyRuns;
}

// Row's line made anew in place from the line of the page sent before,
// when that can be done: when the row shows as many cells as before, the
// cells that are not printable are the same cells as before, and their
// characters are the same. Then the line keeps its length and its glyphs
// where they stand, and only its printable runs are copied in, each where
// the line's shape (found when the row is first patched) has it. False
// when it cannot be done (also for a row of more runs than are kept): the
// line is to be made anew.
bool PatchLine(const std::uint8_t* page, int row) {
    const std::uint8_t* now = RowCells(page, row);
    const std::uint8_t* before = RowCells(plain.last_page, row);
    const std::size_t last = CellsShown(now);
    if (last != plain.cells_shown[row]) return false;
    const std::uint64_t* known = plain.glyph_cells[row];
    if ((plain.glyphs_known & (1u << row)) == 0) FindShape(before, row, last);
    if (plain.run_count[row] == kTooManyRuns) return false;
    char chars[kColumns];
    std::uint64_t glyphs[2];
    FindGlyphCells<true>(now, last, chars, glyphs);
    if (glyphs[0] != known[0] || glyphs[1] != known[1]) return false;
    for (std::size_t word = 0; word < 2; ++word) {
        for (std::uint64_t mask = glyphs[word]; mask != 0; mask &= mask - 1) {
            const std::size_t glyph = word * 64 + static_cast<std::size_t>(std::countr_zero(mask));
            if (now[glyph * 2] != before[glyph * 2]) return false;
        }
    }
    char* line = plain.page + plain.line_start[row];
    for (std::size_t k = 0; k < plain.run_count[row]; ++k) {
        const PrintableRun& run = plain.runs[row][k];
        CopyExactly(line + run.at, chars + run.first, run.cells);
    }
    return true;
}

// Whether a key may still come: no key read has found the end yet, and
// the keyboard, asked without waiting, does not know that none can.
bool KeyMayCome() {
    if (KeyInputEnded()) return false;
    return plain.no_key_can_come == nullptr || !plain.no_key_can_come();
}

// The page, unless it would show nothing new (no screen twice): sent at
// once while a key may still come, as the reader may be the one to answer
// it; once none can, gathered with the pages that follow.
void SendPage(const MachineState& machine, bool page_drawn) {
    if (!page_drawn) return;
    const std::uint8_t* page = PlainPageOf(machine);
    int first = 0;  // the rows that changed (or, on the first page, all), first to end - 1
    int end = kRows;
    std::uint32_t changed = 0;
    if (plain.page_sent) {
        changed = ChangedRows(plain.last_page, page);
        if (!RowsDue(plain.last_page, page, changed, DrawnSinceShown())) return;
        first = std::countr_zero(changed);
        end = 32 - std::countl_zero(changed);
    } else {
        // The first page starts on a line of its own; later ones follow a
        // page, which ended its line.
        std::size_t start = 0;
        if (!plain.at_line_start) plain.page[start++] = '\n';
        for (std::uint16_t& line : plain.line_start) line = static_cast<std::uint16_t>(start);
    }
    // The changed rows whose lines can be patched where they stand are;
    // from the first that cannot, the lines are made anew.
    int made_from = first;
    for (std::uint32_t rows = changed; rows != 0; rows &= rows - 1) {
        made_from = std::countr_zero(rows);
        if (!PatchLine(page, made_from)) break;
        made_from = end;
    }
    if (made_from < end) MakeLines(page, made_from, end);
    const std::size_t from = plain.page_sent ? plain.line_start[0] : 0;  // with the first one's line end
    Gather(plain.page + from, plain.line_start[kRows] - from);
    if (KeyMayCome()) SendGathered();
    plain.at_line_start = true;
    plain.page_sent = true;
    const std::size_t rows_from = static_cast<std::size_t>(first) * kRowBytes;
    std::memcpy(plain.last_page + rows_from, page + rows_from, static_cast<std::size_t>(end - first) * kRowBytes);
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
    plain.glyphs_known = 0;
    plain.gathered_used = 0;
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
        used += RowLine(RowCells(page, row), CellsFrom(row), out + used, utf8);
        for (const char* end = line_end; *end != '\0'; ++end) out[used++] = *end;
    }
    return used;
}

bool PlainPageDue(const std::uint8_t* last_page, const std::uint8_t* page, bool drawn_since) {
    return RowsDue(last_page, page, ChangedRows(last_page, page), drawn_since);
}
