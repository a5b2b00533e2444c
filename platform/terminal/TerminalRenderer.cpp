// The terminal renderer: the video page as CSI codes and glyphs.
#include "platform/terminal/TerminalRenderer.h"

#include <cstring>

#include "platform/dos/AsciiText.h"
#include "platform/dos/CodePage.h"

namespace {

constexpr int kPageRows = 25;
constexpr int kPageColumns = 80;

constexpr std::uint32_t kPalette[16] = {
    0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
    0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF,
};

// PC colour order is blue-green-red; ANSI is red-green-blue.
constexpr std::uint8_t kAnsiOfPc[8] = {0, 4, 2, 6, 1, 5, 3, 7};

constexpr std::uint32_t kPackedBlank = 1u << 24 | ' ';  // a space, packed as GlyphUtf8Packed packs it

// What one cell looks like: its glyph (packed as GlyphUtf8Packed packs it)
// and style. A blank (a space that is neither underlined nor reversed)
// shows only its background.
struct Visual {
    std::uint32_t glyph = kPackedBlank;
    CellStyle style;
    bool blank = true;
};

std::size_t GlyphBytes(std::uint32_t packed) { return packed >> 24; }

constexpr CellStyle StyleOfAttr(std::uint8_t attr, ColourMode colours, bool& visible) {
    CellStyle style;
    visible = true;
    if ((attr & 0x80) != 0) style.flags |= kStyleBlink;
    if (colours == ColourMode::Monochrome) {
        const std::uint8_t fore = attr & 0x07;
        const std::uint8_t back = (attr >> 4) & 0x07;
        if (fore == 0 && back == 0) {
            visible = false;  // 00h, 08h, 80h, 88h
            return CellStyle{};
        }
        if ((attr & 0x08) != 0) style.flags |= kStyleBold;
        if (fore == 0 && back == 7) {
            style.flags |= kStyleReverse;
        } else if (fore == 1 && back == 0) {
            style.flags |= kStyleUnderline;
        }
        return style;
    }
    style.foreground = attr & 0x0F;
    style.background = (attr >> 4) & 0x07;
    return style;
}

// How each attribute looks in each colour mode, worked out when the
// program is built: a cell's look is then a lookup of its attribute and
// one of its glyph.
struct AttrLook {
    CellStyle style;         // the default style when not visible
    bool visible = true;
    bool may_blank = false;  // visible, neither underlined nor reversed: a space is a blank
};

constexpr int kColourModes = 3;

struct AttrLooks {
    AttrLook looks[kColourModes][256];
};

constexpr AttrLooks LookAllAttributes() {
    AttrLooks table;
    for (int mode = 0; mode < kColourModes; ++mode) {
        for (int attr = 0; attr < 256; ++attr) {
            AttrLook& look = table.looks[mode][attr];
            look.style = StyleOfAttr(static_cast<std::uint8_t>(attr), static_cast<ColourMode>(mode), look.visible);
            look.may_blank = look.visible && (look.style.flags & (kStyleUnderline | kStyleReverse)) == 0;
        }
    }
    return table;
}

constexpr AttrLooks kAttrLooks = LookAllAttributes();
static_assert(static_cast<int>(ColourMode::Ansi16) < kColourModes &&
              static_cast<int>(ColourMode::TrueColour) < kColourModes &&
              static_cast<int>(ColourMode::Monochrome) < kColourModes, "a row of looks for each mode");

std::uint32_t PackedGlyphOf(std::uint8_t ch, bool utf8) {
    return utf8 ? GlyphUtf8Packed(ch) : 1u << 24 | static_cast<std::uint8_t>(AsciiFallback(ch));
}

[[gnu::always_inline]] inline Visual VisualOf(std::uint8_t ch, std::uint8_t attr, const RenderOptions& options) {
    const AttrLook& look = kAttrLooks.looks[static_cast<int>(options.colours)][attr];
    Visual visual;
    if (!look.visible) return visual;
    visual.glyph = PackedGlyphOf(ch, options.utf8);
    visual.style = look.style;
    visual.blank = look.may_blank && visual.glyph == kPackedBlank;
    return visual;
}

bool SameStyle(const CellStyle& a, const CellStyle& b) {
    return a.foreground == b.foreground && a.background == b.background && a.flags == b.flags;
}

bool LookAlike(const Visual& a, const Visual& b) {
    if (a.blank || b.blank) return a.blank && b.blank && a.style.background == b.style.background;
    return a.glyph == b.glyph && SameStyle(a.style, b.style);
}

// The style to draw a cell in: a blank keeps whatever foreground, bold and
// blink are in force, since they do not show on it.
CellStyle StyleToDraw(const Visual& visual, const TerminalPen& pen) {
    CellStyle style = visual.style;
    if (visual.blank && pen.style_known) {
        style.foreground = pen.style.foreground;
        style.flags = static_cast<std::uint8_t>((style.flags & ~(kStyleBold | kStyleBlink)) |
                                                (pen.style.flags & (kStyleBold | kStyleBlink)));
    }
    return style;
}

void AppendChar(RenderOutput& out, char ch) {
    if (out.length < out.capacity) {
        out.bytes[out.length++] = ch;
    } else {
        out.overflow = true;
    }
}

// Appends count bytes, at once when they fit, else as many as fit.
void AppendText(RenderOutput& out, const char* text, std::size_t count) {
    if (out.capacity - out.length >= count) {
        std::memcpy(out.bytes + out.length, text, count);
        out.length += count;
        return;
    }
    for (std::size_t i = 0; i < count; ++i) AppendChar(out, text[i]);
}

// The digits of a number at out; returns how many.
std::size_t PutNumber(char* out, unsigned number) {
    if (number < 10) {
        out[0] = static_cast<char>('0' + number);
        return 1;
    }
    if (number < 100) {
        out[0] = static_cast<char>('0' + number / 10);
        out[1] = static_cast<char>('0' + number % 10);
        return 2;
    }
    return DecimalDigits(number, out);
}

unsigned DigitCount(unsigned number) {
    if (number < 10) return 1;
    if (number < 100) return 2;
    unsigned count = 3;
    for (number /= 1000; number > 0; number /= 10) ++count;
    return count;
}

// ESC [ n letter, with n left out when it is 1: written in place when the
// longest fits, else through AppendText.
void AppendCsi(RenderOutput& out, unsigned number, char letter) {
    constexpr std::size_t kLongestCsi = 3 + kMaxDecimalDigits;
    char spare[kLongestCsi];
    char* text = out.capacity - out.length >= kLongestCsi ? out.bytes + out.length : spare;
    text[0] = '\x1b';
    text[1] = '[';
    std::size_t length = 2;
    if (number != 1) length += PutNumber(text + length, number);
    text[length++] = letter;
    if (text == spare) {
        AppendText(out, spare, length);
    } else {
        out.length += length;
    }
}

unsigned CsiBytes(unsigned number) { return 3 + (number != 1 ? DigitCount(number) : 0); }

// A small SGR builder: codes joined by ';'.
struct SgrCodes {
    char text[64];
    std::size_t length = 0;

    void Add(const char* code, std::size_t count) {
        if (length + 1 + count > sizeof text) return;  // never: a full SGR is far shorter
        if (length > 0) text[length++] = ';';
        std::memcpy(text + length, code, count);
        length += count;
    }
};

// The SGR code of each colour, foreground and background, in 16 colours and
// in 24-bit colour, written out when the program is built.
struct ColourCode {
    char text[20] = {};
    std::uint8_t length = 0;
};

struct ColourCodes {
    ColourCode codes[2][2][16];  // [24-bit][background][colour]
};

constexpr void PutCode(ColourCode& code, std::uint64_t number, bool first) {
    if (!first) code.text[code.length++] = ';';
    char digits[kMaxDecimalDigits] = {};
    const std::size_t count = DecimalDigits(number, digits);
    for (std::size_t i = 0; i < count; ++i) code.text[code.length++] = digits[i];
}

constexpr ColourCodes WriteColourCodes() {
    ColourCodes table;
    for (int background = 0; background < 2; ++background) {
        for (int colour = 0; colour < 16; ++colour) {
            ColourCode& ansi = table.codes[0][background][colour];
            const int ansi_colour = kAnsiOfPc[colour & 7] + (colour & 8);
            if (background != 0) {
                PutCode(ansi, 40u + (ansi_colour & 7u), true);
            } else {
                PutCode(ansi, ansi_colour < 8 ? 30u + ansi_colour : 90u + (ansi_colour - 8u), true);
            }
            ColourCode& rgb = table.codes[1][background][colour];
            PutCode(rgb, background != 0 ? 48 : 38, true);
            PutCode(rgb, 2, false);
            PutCode(rgb, (kPalette[colour] >> 16) & 0xFF, false);
            PutCode(rgb, (kPalette[colour] >> 8) & 0xFF, false);
            PutCode(rgb, kPalette[colour] & 0xFF, false);
        }
    }
    return table;
}

constexpr ColourCodes kColourCodes = WriteColourCodes();

void AddColour(SgrCodes& codes, std::uint8_t colour, bool background, ColourMode colours) {
    if (colour == kDefaultColour) {
        codes.Add(background ? "49" : "39", 2);
        return;
    }
    const ColourCode& code =
        kColourCodes.codes[colours == ColourMode::TrueColour ? 1 : 0][background ? 1 : 0][colour & 0x0F];
    codes.Add(code.text, code.length);
}

struct FlagCode {
    std::uint8_t flag;
    const char* on;
    const char* off;
};

constexpr FlagCode kFlagCodes[] = {
    {kStyleBold, "1", "22"},
    {kStyleUnderline, "4", "24"},
    {kStyleBlink, "5", "25"},
    {kStyleReverse, "7", "27"},
};

// From nothing known: a reset, then whatever is not the default.
SgrCodes FromReset(const CellStyle& style, ColourMode colours) {
    SgrCodes codes;
    codes.Add("0", 1);
    for (const FlagCode& code : kFlagCodes) {
        if ((style.flags & code.flag) != 0) codes.Add(code.on, 1);
    }
    if (style.foreground != kDefaultColour) AddColour(codes, style.foreground, false, colours);
    if (style.background != kDefaultColour) AddColour(codes, style.background, true, colours);
    return codes;
}

// From the style in force: only what changes.
SgrCodes FromPen(const CellStyle& from, const CellStyle& to, ColourMode colours) {
    SgrCodes codes;
    for (const FlagCode& code : kFlagCodes) {
        const bool was = (from.flags & code.flag) != 0;
        const bool now = (to.flags & code.flag) != 0;
        if (was != now) codes.Add(now ? code.on : code.off, now ? 1 : 2);
    }
    if (from.foreground != to.foreground) AddColour(codes, to.foreground, false, colours);
    if (from.background != to.background) AddColour(codes, to.background, true, colours);
    return codes;
}

// The cells between the pen and a later column of its row, written again as
// they are, when that is shorter than a cursor move: all must draw in the
// style in force. Returns the bytes it would take, or 0 when it cannot.
std::size_t RewriteBytes(const std::uint8_t* now, const RenderOptions& options,
                         const TerminalPen& pen, std::uint8_t row, std::uint8_t column) {
    if (!pen.style_known || !pen.column_known || pen.row != row || column <= pen.column) return 0;
    // Every cell takes a byte at least: a gap as long as the move cannot be shorter.
    const std::size_t move_bytes = CsiBytes(static_cast<unsigned>(column - pen.column));
    if (static_cast<std::size_t>(column - pen.column) >= move_bytes) return 0;
    std::size_t bytes = 0;
    for (std::uint8_t c = pen.column; c < column; ++c) {
        const std::size_t at = (static_cast<std::size_t>(row - 1) * kPageColumns + (c - 1)) * 2;
        const Visual visual = VisualOf(now[at], now[at + 1], options);
        if (!SameStyle(StyleToDraw(visual, pen), pen.style)) return 0;
        bytes += GlyphBytes(visual.glyph);
        if (bytes >= move_bytes) return 0;
    }
    return bytes;
}

// The pen after count cells written from where it stands: on to the next
// column, or, from the terminal's last column on, where the terminal
// chooses.
[[gnu::always_inline]] inline void AdvancePen(TerminalPen& pen, unsigned count, const RenderOptions& options) {
    if (pen.column >= options.columns) {
        pen.column_known = false;
    } else if (pen.column + count > options.columns) {
        pen.column = static_cast<std::uint8_t>(options.columns);
        pen.column_known = false;
    } else {
        pen.column = static_cast<std::uint8_t>(pen.column + count);
    }
}

// Appends a glyph packed as GlyphUtf8Packed gives it: its bytes stored at
// once, the length moved on by its count.
[[gnu::always_inline]] inline void AppendPackedGlyph(RenderOutput& out, TerminalPen& pen, std::uint32_t packed,
                       const RenderOptions& options) {
    const std::size_t count = packed >> 24;
    if (out.capacity - out.length >= sizeof packed) {
        std::memcpy(out.bytes + out.length, &packed, sizeof packed);
        out.length += count;
    } else {
        for (std::size_t i = 0; i < count; ++i) AppendChar(out, static_cast<char>((packed >> (8 * i)) & 0xFF));
    }
    AdvancePen(pen, 1, options);
}

unsigned ShownColumns(const RenderOptions& options) {
    if (options.columns == 0) return 1;
    return options.columns < kPageColumns ? options.columns : kPageColumns;
}

// A cell's two bytes, and four cells' eight, as one number (for comparing).
std::uint16_t CellAt(const std::uint8_t* page, std::size_t cell) {
    std::uint16_t value = 0;
    std::memcpy(&value, page + cell * 2, sizeof value);
    return value;
}

std::uint64_t WordAt(const std::uint8_t* bytes) {
    std::uint64_t value = 0;
    std::memcpy(&value, bytes, sizeof value);
    return value;
}

}  // namespace

std::uint32_t PcPaletteRgb(std::uint8_t colour) { return kPalette[colour & 0x0F]; }

std::uint8_t AnsiColourOf(std::uint8_t colour) {
    colour &= 0x0F;
    return static_cast<std::uint8_t>(kAnsiOfPc[colour & 7] + (colour & 8));
}

CellStyle StyleOf(std::uint8_t attr, ColourMode colours, bool& visible) {
    return StyleOfAttr(attr, colours, visible);
}

bool CellShows(std::uint8_t ch, std::uint8_t attr, ColourMode colours) {
    RenderOptions options;
    options.colours = colours;
    const Visual visual = VisualOf(ch, attr, options);
    if (!visual.blank) return true;
    return visual.style.background != 0 && visual.style.background != kDefaultColour;
}

std::uint8_t LowestShowingRow(const std::uint8_t* page, ColourMode colours) {
    for (int row = kPageRows; row >= 1; --row) {
        for (int column = 1; column <= kPageColumns; ++column) {
            const std::size_t at = (static_cast<std::size_t>(row - 1) * kPageColumns + (column - 1)) * 2;
            if (CellShows(page[at], page[at + 1], colours)) return static_cast<std::uint8_t>(row);
        }
    }
    return 0;
}

std::uint8_t FirstShownRow(const RenderOptions& options) {
    if (options.first_row >= 1 && options.first_row <= kPageRows) return options.first_row;
    if (options.rows >= kPageRows) return 1;
    if (options.rows == 0) return kPageRows;
    return static_cast<std::uint8_t>(kPageRows + 1 - options.rows);
}

std::uint8_t LastShownRow(const RenderOptions& options) {
    const unsigned last = FirstShownRow(options) + (options.rows == 0 ? 1u : options.rows) - 1u;
    return static_cast<std::uint8_t>(last < kPageRows ? last : kPageRows);
}

void AppendBytes(RenderOutput& out, const char* text) { AppendText(out, text, std::strlen(text)); }

void AppendMove(RenderOutput& out, TerminalPen& pen, std::uint8_t row, std::uint8_t column) {
    if (pen.row != row) {
        if (row == pen.row + 1 && column == 1) {
            AppendBytes(out, "\r\n");  // never the bottom line, so it never scrolls
            pen.row = row;
            pen.column = 1;
            pen.column_known = true;
            return;
        }
        if (row > pen.row) {
            AppendCsi(out, static_cast<unsigned>(row - pen.row), 'B');
        } else {
            AppendCsi(out, static_cast<unsigned>(pen.row - row), 'A');
        }
        pen.row = row;
    }
    if (pen.column_known && pen.column == column) return;
    if (column == 1) {
        AppendChar(out, '\r');
    } else if (pen.column_known && column > pen.column &&
               CsiBytes(column - pen.column) < CsiBytes(column)) {
        AppendCsi(out, static_cast<unsigned>(column - pen.column), 'C');
    } else if (pen.column_known && column < pen.column &&
               CsiBytes(pen.column - column) < CsiBytes(column)) {
        AppendCsi(out, static_cast<unsigned>(pen.column - column), 'D');
    } else {
        AppendCsi(out, column, 'G');
    }
    pen.column = column;
    pen.column_known = true;
}

void AppendStyle(RenderOutput& out, TerminalPen& pen, const CellStyle& style,
                 ColourMode colours) {
    if (pen.style_known && SameStyle(pen.style, style)) return;
    SgrCodes codes = FromReset(style, colours);
    if (pen.style_known) {
        const SgrCodes change = FromPen(pen.style, style, colours);
        if (change.length < codes.length) codes = change;
    }
    char text[2 + sizeof codes.text + 1];
    text[0] = '\x1b';
    text[1] = '[';
    std::memcpy(text + 2, codes.text, codes.length);
    text[2 + codes.length] = 'm';
    AppendText(out, text, codes.length + 3);
    pen.style = style;
    pen.style_known = true;
}

namespace {

// ---- Drawing in reading order ---------------------------------------------

// Moves the pen to the cell, or writes the cells between again when that is
// shorter, and draws the cell in the style it takes there.
void DrawCell(const std::uint8_t* now, std::uint8_t row, std::uint8_t column, const Visual& visual,
              const RenderOptions& options, TerminalPen& pen, RenderOutput& out) {
    const CellStyle style = StyleToDraw(visual, pen);
    const bool pen_here = pen.column_known && pen.row == row && pen.column == column;
    if (!pen_here) {
        const std::size_t rewrite = RewriteBytes(now, options, pen, row, column);
        if (rewrite != 0 && rewrite < CsiBytes(static_cast<unsigned>(column - pen.column))) {
            for (std::uint8_t c = pen.column; c < column; ++c) {
                const std::size_t gap_at = (static_cast<std::size_t>(row - 1) * kPageColumns + (c - 1)) * 2;
                AppendPackedGlyph(out, pen, VisualOf(now[gap_at], now[gap_at + 1], options).glyph, options);
            }
        } else {
            AppendMove(out, pen, row, column);
        }
    }
    if (!pen.style_known || !SameStyle(pen.style, style)) AppendStyle(out, pen, style, options.colours);
    AppendPackedGlyph(out, pen, visual.glyph, options);
}

// Draws, in reading order, the cells of rows first to last of now that look
// different from what the terminal shows: shown, or (shown nullptr) erased
// lines. Rows, and runs of four cells, whose bytes have not changed are
// passed over at once; a cell like the one looked at before it (a run of
// blanks or of a line) looks as that one did.
void DrawInReadingOrder(const std::uint8_t* shown, const std::uint8_t* now, std::uint8_t first_row,
                        std::uint8_t last_row, const RenderOptions& options, TerminalPen& pen,
                        RenderOutput& out) {
    const unsigned columns = ShownColumns(options);
    const Visual erased;  // what a cell shows after an erase: a default blank
    Visual last_now;
    int last_now_cell = -1;
    Visual last_shown;
    int last_shown_cell = -1;
    for (std::uint8_t row = first_row; row <= last_row; ++row) {
        const std::size_t row_cell = static_cast<std::size_t>(row - 1) * kPageColumns;
        if (shown != nullptr && std::memcmp(shown + row_cell * 2, now + row_cell * 2, kPageColumns * 2) == 0) {
            continue;
        }
        for (unsigned column = 0; column < columns; ++column) {
            const std::size_t cell = row_cell + column;
            const int now_cell = CellAt(now, cell);
            if (shown != nullptr) {
                if (column % 4 == 0 && column + 4 <= columns && WordAt(shown + cell * 2) == WordAt(now + cell * 2)) {
                    column += 3;
                    continue;
                }
                const int shown_cell = CellAt(shown, cell);
                if (shown_cell == now_cell) continue;
                if (shown_cell != last_shown_cell) {
                    last_shown = VisualOf(shown[cell * 2], shown[cell * 2 + 1], options);
                    last_shown_cell = shown_cell;
                }
            }
            if (now_cell != last_now_cell) {
                last_now = VisualOf(now[cell * 2], now[cell * 2 + 1], options);
                last_now_cell = now_cell;
            }
            if (LookAlike(last_now, shown == nullptr ? erased : last_shown)) continue;
            DrawCell(now, row, static_cast<std::uint8_t>(column + 1), last_now, options, pen, out);
        }
    }
}

// ---- Drawing by colours -------------------------------------------------------
// Drawn in reading order, a page whose colours change often along its rows
// (a frame in one colour round text in others) spends much of its bytes on
// colour codes. Drawn colour by colour instead, each colour set once and the
// cursor moved over the cells of the others, such a page takes far fewer.
// A plan of the passes tells which way takes fewer bytes, and only that one
// is drawn.

inline constexpr int kMostPasses = 16;              // styles beyond this: reading order only
inline constexpr std::uint8_t kPassBits = 0x1F;     // a run's pass number
inline constexpr std::uint8_t kBlankCell = 0x20;    // with the pass: the run is of blanks
inline constexpr std::uint8_t kBlankPending = 0x80 | kBlankCell;  // blanks whose pass their row decides
inline constexpr std::uint8_t kNotDrawn = 0xFF;

// A run of cells on a row that one pass draws: all blanks or none.
struct PlannedRun {
    std::uint8_t row;    // page row
    std::uint8_t start;  // first column, counted from 0
    std::uint8_t end;    // the column after the last
    std::uint8_t pass;   // pass and kBlankCell
};

// Which pass draws each run of cells, and the style of each pass, in the
// order the styles first come in reading order. A blank shows only its
// background: it goes with the cell drawn before it on its row when that
// cell's pass has its background, else with the one after it, so that a
// run of blanks is drawn with the text next to it. Cells that an erase has
// left as they should be are in no run.
struct PassPlan {
    PlannedRun runs[kPageRows * kPageColumns];  // in reading order
    int run_count;
    CellStyle styles[kMostPasses];
    int count;
    bool too_many;
    std::uint8_t pending_background[kPageColumns];  // of each pending run of the row being planned,
                                                    // by its place among the row's runs
};

bool BlankFits(const CellStyle& style, std::uint8_t background) {
    return style.background == background && (style.flags & (kStyleUnderline | kStyleReverse)) == 0;
}

std::uint8_t PassOf(PassPlan& plan, const CellStyle& style) {
    for (int i = 0; i < plan.count; ++i) {
        if (SameStyle(plan.styles[i], style)) return static_cast<std::uint8_t>(i);
    }
    if (plan.count == kMostPasses) {
        plan.too_many = true;
        return 0;
    }
    plan.styles[plan.count] = style;
    return static_cast<std::uint8_t>(plan.count++);
}

// The row's pending blanks (its runs from first_run on): with the next run
// on the row that fits, else any pass that fits, else a pass of their own.
void SettlePendingBlanks(PassPlan& plan, int first_run, const Visual& blank_look) {
    std::uint8_t next_pass = kNotDrawn;
    for (int i = plan.run_count - 1; i >= first_run; --i) {
        std::uint8_t& pass = plan.runs[i].pass;
        if (pass != kBlankPending) {
            next_pass = static_cast<std::uint8_t>(pass & kPassBits);
            continue;
        }
        const std::uint8_t background = plan.pending_background[i - first_run];
        if (next_pass != kNotDrawn && BlankFits(plan.styles[next_pass], background)) {
            pass = static_cast<std::uint8_t>(next_pass | kBlankCell);  // the row has that pass already
            continue;
        }
        int found = -1;
        for (int p = 0; p < plan.count && found < 0; ++p) {
            if (BlankFits(plan.styles[p], background)) found = p;
        }
        if (found < 0) {
            CellStyle style = blank_look.style;
            style.background = background;
            found = PassOf(plan, style);
        }
        next_pass = static_cast<std::uint8_t>(found);
        pass = static_cast<std::uint8_t>(next_pass | kBlankCell);
    }
}

// The column after the run of cells equal to the one at column, four at a
// time where they can be.
unsigned EqualCellsEnd(const std::uint8_t* cells, unsigned column, unsigned columns) {
    const std::uint16_t cell = CellAt(cells, column);
    const std::uint64_t four = cell * 0x0001000100010001ull;
    unsigned end = column + 1;
    while (end + 4 <= columns && WordAt(cells + end * 2) == four) end += 4;
    while (end < columns && CellAt(cells, end) == cell) ++end;
    return end;
}

// Plans a row of now over an erased line: its cells a run of equal cells
// at a time, then the row's pending blanks, then runs of one pass joined.
void PlanRow(PassPlan& plan, const std::uint8_t* now, std::uint8_t row, const RenderOptions& options) {
    const unsigned columns = ShownColumns(options);
    const Visual erased;
    const std::uint8_t* cells = now + static_cast<std::size_t>(row - 1) * kPageColumns * 2;
    const int first_run = plan.run_count;
    std::uint8_t last_pass = kNotDrawn;
    bool pending = false;
    for (unsigned column = 0, end = 0; column < columns; column = end) {
        end = EqualCellsEnd(cells, column, columns);
        const Visual visual = VisualOf(cells[column * 2], cells[column * 2 + 1], options);
        if (LookAlike(visual, erased)) continue;
        std::uint8_t pass = kBlankPending;
        if (!visual.blank) {
            last_pass = PassOf(plan, visual.style);
            pass = last_pass;
        } else if (last_pass != kNotDrawn && BlankFits(plan.styles[last_pass], visual.style.background)) {
            pass = static_cast<std::uint8_t>(last_pass | kBlankCell);
        } else {
            plan.pending_background[plan.run_count - first_run] = visual.style.background;
            pending = true;
        }
        plan.runs[plan.run_count++] = PlannedRun{row, static_cast<std::uint8_t>(column), static_cast<std::uint8_t>(end), pass};
    }
    if (pending) SettlePendingBlanks(plan, first_run, erased);
    // Runs side by side in one pass byte become one.
    int joined = first_run;
    for (int i = first_run + 1; i < plan.run_count; ++i) {
        PlannedRun& last = plan.runs[joined];
        if (plan.runs[i].start == last.end && plan.runs[i].pass == last.pass) {
            last.end = plan.runs[i].end;
        } else {
            plan.runs[++joined] = plan.runs[i];
        }
    }
    if (plan.run_count > first_run) plan.run_count = joined + 1;
}

// Appends the glyphs of a run of cells (blanks, or each cell's own) where
// the pen stands, in the style in force.
void AppendRunGlyphs(RenderOutput& out, TerminalPen& pen, const std::uint8_t* cells, unsigned count,
                     bool blanks, const RenderOptions& options) {
    if (blanks) {
        static constexpr char kBlanks[kPageColumns + 1] =
            "                                                                                ";
        AppendText(out, kBlanks, count);
    } else if (out.capacity - out.length >= count * sizeof(std::uint32_t)) {
        // Room for four bytes a glyph: each stored whole, the length moved on by its count.
        for (unsigned i = 0; i < count; ++i) {
            const std::uint32_t packed = PackedGlyphOf(cells[i * 2], options.utf8);
            std::memcpy(out.bytes + out.length, &packed, sizeof packed);
            out.length += packed >> 24;
        }
    } else {
        for (unsigned i = 0; i < count; ++i) {
            const std::uint32_t packed = PackedGlyphOf(cells[i * 2], options.utf8);
            for (std::uint32_t b = 0; b < (packed >> 24); ++b) AppendChar(out, static_cast<char>(packed >> (8 * b)));
        }
    }
    AdvancePen(pen, count, options);
}

// Draws the runs of the plan pass by pass, each in its pass's style, the
// cursor moved over the cells of other passes. Their looks are known from
// the plan: only the glyphs are looked up.
void RenderInPasses(const std::uint8_t* now, const PassPlan& plan, const RenderOptions& options,
                    TerminalPen& pen, RenderOutput& out) {
    for (int pass = 0; pass < plan.count; ++pass) {
        const CellStyle& style = plan.styles[pass];
        for (int i = 0; i < plan.run_count; ++i) {
            const PlannedRun& run = plan.runs[i];
            if ((run.pass & kPassBits) != pass) continue;
            const std::uint8_t column = static_cast<std::uint8_t>(run.start + 1);
            if (!pen.column_known || pen.row != run.row || pen.column != column) AppendMove(out, pen, run.row, column);
            if (!pen.style_known || !SameStyle(pen.style, style)) AppendStyle(out, pen, style, options.colours);
            const std::uint8_t* cells = now + (static_cast<std::size_t>(run.row - 1) * kPageColumns + run.start) * 2;
            AppendRunGlyphs(out, pen, cells, static_cast<unsigned>(run.end - run.start),
                            (run.pass & kBlankCell) != 0, options);
        }
    }
}

// About what a cursor move takes: ESC [ n G, or CR LF at a row's start.
inline constexpr int kMoveBytes = 4;

// The bytes of the SGR that changes the pen from pass from (-1: not known)
// to pass to, each worked out once.
struct SwitchCosts {
    std::uint8_t bytes[kMostPasses + 1][kMostPasses] = {};  // 0: not worked out yet
};

int SwitchBytes(const PassPlan& plan, SwitchCosts& costs, int from, int to, ColourMode colours) {
    std::uint8_t& bytes = costs.bytes[from + 1][to];
    if (bytes == 0) {
        std::size_t length = FromReset(plan.styles[to], colours).length;
        if (from >= 0) {
            const std::size_t change = FromPen(plan.styles[from], plan.styles[to], colours).length;
            if (change < length) length = change;
        }
        bytes = static_cast<std::uint8_t>(length + 3);
    }
    return bytes;
}

// Whether drawing colour by colour takes fewer bytes than reading order, as
// near as the plan tells: the colour codes each way, and the moves each way
// (a cell whose neighbour on the left is drawn in another pass needs one).
// Along a run only its first cell can need either.
bool PassesCheaper(const PassPlan& plan, ColourMode colours) {
    SwitchCosts costs;
    int reading = 0;
    int pass_moves = 0;
    int pen = -1;
    for (int i = 0; i < plan.run_count; ++i) {
        const PlannedRun& run = plan.runs[i];
        const bool left_drawn = i > 0 && plan.runs[i - 1].row == run.row && plan.runs[i - 1].end == run.start;
        const int pass = run.pass & kPassBits;
        if (!left_drawn) reading += kMoveBytes;
        if (!left_drawn || (plan.runs[i - 1].pass & kPassBits) != pass) pass_moves += kMoveBytes;
        if (pass == pen) continue;
        if ((run.pass & kBlankCell) != 0 && pen >= 0 && BlankFits(plan.styles[pen], plan.styles[pass].background)) {
            continue;
        }
        reading += SwitchBytes(plan, costs, pen, pass, colours);
        pen = pass;
    }
    int passes_bytes = pass_moves;
    pen = -1;
    for (int pass = 0; pass < plan.count && passes_bytes < reading; ++pass) {
        passes_bytes += SwitchBytes(plan, costs, pen, pass, colours);
        pen = pass;
    }
    return passes_bytes < reading;
}

// Draws rows first to last of now over what the terminal shows, in reading
// order or colour by colour, whichever the plan says takes fewer bytes. An
// update (shown not nullptr) is drawn in reading order: it seldom has the
// bytes for the difference to count, and planning would cost it time.
void RenderRows(const std::uint8_t* shown, const std::uint8_t* now, std::uint8_t first_row,
                std::uint8_t last_row, const RenderOptions& options, TerminalPen& pen,
                RenderOutput& out) {
    if (shown != nullptr) {
        DrawInReadingOrder(shown, now, first_row, last_row, options, pen, out);
        return;
    }
    PassPlan plan;
    plan.run_count = 0;
    plan.count = 0;
    plan.too_many = false;
    for (std::uint8_t row = first_row; row <= last_row; ++row) PlanRow(plan, now, row, options);
    if (!plan.too_many && plan.count >= 2 && PassesCheaper(plan, options.colours)) {
        RenderInPasses(now, plan, options, pen, out);
    } else {
        DrawInReadingOrder(nullptr, now, first_row, last_row, options, pen, out);
    }
}

}  // namespace

void RenderPage(const std::uint8_t* shown, const std::uint8_t* now, bool full,
                const RenderOptions& options, TerminalPen& pen, RenderOutput& out) {
    const std::uint8_t first_row = FirstShownRow(options);
    if (full) {
        // Erasing takes the background in force: the default one.
        AppendMove(out, pen, first_row, 1);
        AppendStyle(out, pen, CellStyle{}, options.colours);
        AppendBytes(out, "\x1b[J");
    }
    RenderRows(full ? nullptr : shown, now, first_row, LastShownRow(options), options, pen, out);
}

void RenderErasedRow(const std::uint8_t* now, std::uint8_t row, const RenderOptions& options,
                     TerminalPen& pen, RenderOutput& out) {
    RenderRows(nullptr, now, row, row, options, pen, out);
}
