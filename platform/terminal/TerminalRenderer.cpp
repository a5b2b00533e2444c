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

Visual VisualOf(std::uint8_t ch, std::uint8_t attr, const RenderOptions& options) {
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

void AppendNumber(RenderOutput& out, unsigned number) {
    char digits[kMaxDecimalDigits];
    const std::size_t count = DecimalDigits(number, digits);
    for (std::size_t i = 0; i < count; ++i) AppendChar(out, digits[i]);
}

unsigned DigitCount(unsigned number) {
    unsigned count = 1;
    while (number >= 10) {
        number /= 10;
        ++count;
    }
    return count;
}

// ESC [ n letter, with n left out when it is 1.
void AppendCsi(RenderOutput& out, unsigned number, char letter) {
    AppendBytes(out, "\x1b[");
    if (number != 1) AppendNumber(out, number);
    AppendChar(out, letter);
}

unsigned CsiBytes(unsigned number) { return 3 + (number != 1 ? DigitCount(number) : 0); }

// A small SGR builder: codes joined by ';'.
struct SgrCodes {
    char text[64] = {};
    std::size_t length = 0;

    void Add(const char* code) {
        if (length > 0) Put(';');
        for (const char* p = code; *p != '\0'; ++p) Put(*p);
    }
    void AddNumber(unsigned number) {
        char digits[kMaxDecimalDigits];
        const std::size_t count = DecimalDigits(number, digits);
        if (length > 0) Put(';');
        for (std::size_t i = 0; i < count; ++i) Put(digits[i]);
    }
    void Put(char ch) {
        if (length < sizeof text) text[length++] = ch;
    }
};

void AddColour(SgrCodes& codes, std::uint8_t colour, bool background, ColourMode colours) {
    if (colour == kDefaultColour) {
        codes.Add(background ? "49" : "39");
        return;
    }
    if (colours == ColourMode::TrueColour) {
        const std::uint32_t rgb = kPalette[colour & 0x0F];
        codes.Add(background ? "48;2" : "38;2");
        codes.AddNumber((rgb >> 16) & 0xFF);
        codes.AddNumber((rgb >> 8) & 0xFF);
        codes.AddNumber(rgb & 0xFF);
        return;
    }
    const std::uint8_t ansi = AnsiColourOf(colour);
    if (background) {
        codes.AddNumber(40u + (ansi & 7u));
    } else {
        codes.AddNumber(ansi < 8 ? 30u + ansi : 90u + (ansi - 8u));
    }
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
    codes.Add("0");
    for (const FlagCode& code : kFlagCodes) {
        if ((style.flags & code.flag) != 0) codes.Add(code.on);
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
        if (was != now) codes.Add(now ? code.on : code.off);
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

void AdvancePen(TerminalPen& pen, const RenderOptions& options) {
    if (pen.column >= options.columns) {
        pen.column_known = false;  // the last column: where the cursor stands is the terminal's
    } else {
        ++pen.column;
    }
}

// The same for a glyph packed as GlyphUtf8Packed gives it: its bytes stored
// at once, the length moved on by its count.
void AppendPackedGlyph(RenderOutput& out, TerminalPen& pen, std::uint32_t packed,
                       const RenderOptions& options) {
    const std::size_t count = packed >> 24;
    if (out.capacity - out.length >= sizeof packed) {
        std::memcpy(out.bytes + out.length, &packed, sizeof packed);
        out.length += count;
    } else {
        for (std::size_t i = 0; i < count; ++i) AppendChar(out, static_cast<char>((packed >> (8 * i)) & 0xFF));
    }
    AdvancePen(pen, options);
}

unsigned ShownColumns(const RenderOptions& options) {
    if (options.columns == 0) return 1;
    return options.columns < kPageColumns ? options.columns : kPageColumns;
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

void AppendBytes(RenderOutput& out, const char* text) {
    for (const char* p = text; *p != '\0'; ++p) AppendChar(out, *p);
}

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
    AppendBytes(out, "\x1b[");
    for (std::size_t i = 0; i < codes.length; ++i) AppendChar(out, codes.text[i]);
    AppendChar(out, 'm');
    pen.style = style;
    pen.style_known = true;
}

namespace {

// ---- Drawing by colours -------------------------------------------------------
// Drawn in reading order, a page whose colours change often along its rows
// (a frame in one colour round text in others) spends much of its bytes on
// colour codes. Drawn colour by colour instead, each colour set once and the
// cursor moved over the cells of the others, such a page takes far fewer.
// A plan of the passes tells which way takes fewer bytes, and only that one
// is drawn.

inline constexpr int kMostPasses = 16;              // styles beyond this: reading order only
inline constexpr std::uint8_t kPassBits = 0x1F;     // a cell's pass number
inline constexpr std::uint8_t kBlankCell = 0x20;    // with the pass: the cell is a blank
inline constexpr std::uint8_t kBlankPending = 0x80 | kBlankCell;  // a blank whose pass its row decides
inline constexpr std::uint8_t kNotDrawn = 0xFF;

// Which pass draws each cell, and the style of each pass, in the order the
// styles first come in reading order. A blank shows only its background:
// it goes with the cell drawn before it on its row when that cell's pass
// has its background, else with the one after it, so that a run of blanks
// is drawn with the text next to it.
struct PassPlan {
    std::uint8_t pass[kPageRows * kPageColumns];  // pass and kBlankCell, or kNotDrawn
    CellStyle styles[kMostPasses];
    int count;
    bool too_many;
    std::uint16_t row_passes[kPageRows];  // a bit for each pass with a cell on the row
    // The row being planned: the pass of the last cell drawn on it, and the
    // background of each blank still pending.
    std::uint8_t last_pass;
    std::uint8_t pending_background[kPageColumns];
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

void StartPlanRow(PassPlan& plan, std::uint8_t row) {
    plan.last_pass = kNotDrawn;
    plan.row_passes[row - 1] = 0;
}

void PlanCell(PassPlan& plan, std::size_t cell, std::uint8_t column, const Visual& visual) {
    if (!visual.blank) {
        plan.last_pass = PassOf(plan, visual.style);
        plan.row_passes[cell / kPageColumns] = static_cast<std::uint16_t>(plan.row_passes[cell / kPageColumns] | 1u << plan.last_pass);
        plan.pass[cell] = plan.last_pass;
    } else if (plan.last_pass != kNotDrawn && BlankFits(plan.styles[plan.last_pass], visual.style.background)) {
        plan.pass[cell] = static_cast<std::uint8_t>(plan.last_pass | kBlankCell);
    } else {
        plan.pass[cell] = kBlankPending;
        plan.pending_background[column - 1] = visual.style.background;
    }
}

// The row's pending blanks: with the next drawn cell on the row that fits,
// else any pass that fits, else a pass of their own.
void EndPlanRow(PassPlan& plan, std::uint8_t row, unsigned columns, const Visual& blank_look) {
    std::uint8_t next_pass = kNotDrawn;
    const std::size_t row_at = static_cast<std::size_t>(row - 1) * kPageColumns;
    for (unsigned column = columns; column >= 1; --column) {
        std::uint8_t& pass = plan.pass[row_at + column - 1];
        if (pass == kNotDrawn) continue;
        if (pass != kBlankPending) {
            next_pass = static_cast<std::uint8_t>(pass & kPassBits);
            continue;
        }
        const std::uint8_t background = plan.pending_background[column - 1];
        if (next_pass != kNotDrawn && BlankFits(plan.styles[next_pass], background)) {
            pass = static_cast<std::uint8_t>(next_pass | kBlankCell);  // the row has that pass already
            continue;
        }
        int found = -1;
        for (int i = 0; i < plan.count && found < 0; ++i) {
            if (BlankFits(plan.styles[i], background)) found = i;
        }
        if (found < 0) {
            CellStyle style = blank_look.style;
            style.background = background;
            found = PassOf(plan, style);
        }
        next_pass = static_cast<std::uint8_t>(found);
        pass = static_cast<std::uint8_t>(next_pass | kBlankCell);
        plan.row_passes[row - 1] = static_cast<std::uint16_t>(plan.row_passes[row - 1] | 1u << next_pass);
    }
}

// Moves the pen to the cell, or writes the cells between again when that is
// shorter, and draws the cell in the style given.
void DrawCell(const std::uint8_t* now, std::uint8_t row, std::uint8_t column, const Visual& visual,
              const CellStyle& style, const RenderOptions& options, TerminalPen& pen,
              RenderOutput& out) {
    const bool pen_here = pen.column_known && pen.row == row && pen.column == column;
    const std::size_t rewrite = pen_here ? 0 : RewriteBytes(now, options, pen, row, column);
    if (pen_here) {
        // Nothing to move over.
    } else if (rewrite != 0 && rewrite < CsiBytes(static_cast<unsigned>(column - pen.column))) {
        for (std::uint8_t c = pen.column; c < column; ++c) {
            const std::size_t gap_at = (static_cast<std::size_t>(row - 1) * kPageColumns + (c - 1)) * 2;
            AppendPackedGlyph(out, pen, VisualOf(now[gap_at], now[gap_at + 1], options).glyph, options);
        }
    } else {
        AppendMove(out, pen, row, column);
    }
    if (!pen.style_known || !SameStyle(pen.style, style)) AppendStyle(out, pen, style, options.colours);
    AppendPackedGlyph(out, pen, visual.glyph, options);
}

// Goes over rows first to last of now for the cells that differ from what
// the terminal shows: shown, or (shown nullptr) erased lines. With out,
// draws them in reading order; with plan, notes the pass of each.
void WalkCellsToDraw(const std::uint8_t* shown, const std::uint8_t* now, std::uint8_t first_row,
                     std::uint8_t last_row, const RenderOptions& options, TerminalPen& pen,
                     RenderOutput* out, PassPlan* plan) {
    const unsigned columns = ShownColumns(options);
    const Visual erased;  // what a cell shows after an erase: a default blank
    Visual last_now;       // how the cell of now last worked out looks, and its bytes
    int last_now_cell = -1;
    Visual last_shown;     // the same for shown
    int last_shown_cell = -1;
    for (std::uint8_t row = first_row; row <= last_row; ++row) {
        // A row or a cell whose bytes have not changed looks as it did: only
        // the others are looked at.
        const std::size_t row_at = static_cast<std::size_t>(row - 1) * kPageColumns * 2;
        if (shown != nullptr && std::memcmp(shown + row_at, now + row_at, kPageColumns * 2) == 0) continue;
        if (plan != nullptr) StartPlanRow(*plan, row);
        for (std::uint8_t column = 1; column <= columns; ++column) {
            const std::size_t cell = static_cast<std::size_t>(row - 1) * kPageColumns + (column - 1);
            const std::size_t at = cell * 2;
            if (shown != nullptr && shown[at] == now[at] && shown[at + 1] == now[at + 1]) continue;
            // A cell like the one before it (a run of blanks or of a line)
            // looks as that one did.
            const int now_cell = now[at] | now[at + 1] << 8;
            if (now_cell != last_now_cell) {
                last_now = VisualOf(now[at], now[at + 1], options);
                last_now_cell = now_cell;
            }
            const Visual& visual = last_now;
            if (shown != nullptr) {
                const int shown_cell = shown[at] | shown[at + 1] << 8;
                if (shown_cell != last_shown_cell) {
                    last_shown = VisualOf(shown[at], shown[at + 1], options);
                    last_shown_cell = shown_cell;
                }
            }
            if (LookAlike(visual, shown == nullptr ? erased : last_shown)) continue;
            if (plan != nullptr) PlanCell(*plan, cell, column, visual);
            if (out != nullptr) DrawCell(now, row, column, visual, StyleToDraw(visual, pen), options, pen, *out);
        }
        if (plan != nullptr) EndPlanRow(*plan, row, columns, erased);
    }
}

// Draws the cells of the plan pass by pass, each in its pass's style, the
// cursor moved over the cells of other passes. Their looks are known from
// the plan: only the glyphs are looked up.
void RenderInPasses(const std::uint8_t* now, const PassPlan& plan, std::uint8_t first_row,
                    std::uint8_t last_row, const RenderOptions& options, TerminalPen& pen,
                    RenderOutput& out) {
    const unsigned columns = ShownColumns(options);
    for (int pass = 0; pass < plan.count; ++pass) {
        const CellStyle& style = plan.styles[pass];
        for (std::uint8_t row = first_row; row <= last_row; ++row) {
            if ((plan.row_passes[row - 1] & 1u << pass) == 0) continue;
            const std::size_t row_cell = static_cast<std::size_t>(row - 1) * kPageColumns;
            for (std::uint8_t column = 1; column <= columns; ++column) {
                const std::size_t cell = row_cell + column - 1;
                if (plan.pass[cell] == kNotDrawn || (plan.pass[cell] & kPassBits) != pass) continue;
                std::uint32_t packed = kPackedBlank;  // a blank, or a cell that shows nothing
                if ((plan.pass[cell] & kBlankCell) == 0) packed = PackedGlyphOf(now[cell * 2], options.utf8);
                if (!pen.column_known || pen.row != row || pen.column != column) AppendMove(out, pen, row, column);
                if (!pen.style_known || !SameStyle(pen.style, style)) AppendStyle(out, pen, style, options.colours);
                AppendPackedGlyph(out, pen, packed, options);
            }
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
bool PassesCheaper(const PassPlan& plan, std::uint8_t first_row, std::uint8_t last_row,
                   unsigned columns, ColourMode colours) {
    SwitchCosts costs;
    int reading = 0;
    int pen = -1;
    for (std::uint8_t row = first_row; row <= last_row; ++row) {
        const std::uint8_t* passes = plan.pass + static_cast<std::size_t>(row - 1) * kPageColumns;
        bool left_drawn = false;
        for (unsigned column = 0; column < columns; ++column) {
            const std::uint8_t cell = passes[column];
            if (cell == kNotDrawn) {
                left_drawn = false;
                continue;
            }
            if (!left_drawn) reading += kMoveBytes;
            left_drawn = true;
            const int pass = cell & kPassBits;
            if (pass == pen) continue;
            if ((cell & kBlankCell) != 0 && pen >= 0 &&
                BlankFits(plan.styles[pen], plan.styles[pass].background)) {
                continue;
            }
            reading += SwitchBytes(plan, costs, pen, pass, colours);
            pen = pass;
        }
    }
    int passes_bytes = 0;
    pen = -1;
    for (int pass = 0; pass < plan.count && passes_bytes < reading; ++pass) {
        passes_bytes += SwitchBytes(plan, costs, pen, pass, colours);
        pen = pass;
        for (std::uint8_t row = first_row; row <= last_row; ++row) {
            if ((plan.row_passes[row - 1] & 1u << pass) == 0) continue;
            const std::uint8_t* passes = plan.pass + static_cast<std::size_t>(row - 1) * kPageColumns;
            bool left_in_pass = false;
            for (unsigned column = 0; column < columns; ++column) {
                const bool in_pass = passes[column] != kNotDrawn && (passes[column] & kPassBits) == pass;
                if (in_pass && !left_in_pass) passes_bytes += kMoveBytes;
                left_in_pass = in_pass;
            }
        }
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
        WalkCellsToDraw(shown, now, first_row, last_row, options, pen, &out, nullptr);
        return;
    }
    PassPlan plan;
    plan.count = 0;
    plan.too_many = false;
    for (std::uint8_t row = first_row; row <= last_row; ++row) {
        const std::size_t row_cell = static_cast<std::size_t>(row - 1) * kPageColumns;
        std::memset(plan.pass + row_cell, kNotDrawn, kPageColumns);
        plan.row_passes[row - 1] = 0;
    }
    WalkCellsToDraw(shown, now, first_row, last_row, options, pen, nullptr, &plan);
    if (!plan.too_many && plan.count >= 2 &&
        PassesCheaper(plan, first_row, last_row, ShownColumns(options), options.colours)) {
        RenderInPasses(now, plan, first_row, last_row, options, pen, out);
    } else {
        WalkCellsToDraw(shown, now, first_row, last_row, options, pen, &out, nullptr);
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
