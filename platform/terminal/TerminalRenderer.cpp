// The terminal renderer: the video page as CSI codes and glyphs.
#include "platform/terminal/TerminalRenderer.h"

#include <bit>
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

// A style packed in three bytes: foreground, background, flags.
constexpr std::uint32_t PackStyle(const CellStyle& style) {
    return static_cast<std::uint32_t>(style.foreground) | static_cast<std::uint32_t>(style.background) << 8 |
           static_cast<std::uint32_t>(style.flags) << 16;
}

constexpr CellStyle UnpackStyle(std::uint32_t packed) {
    CellStyle style;
    style.foreground = static_cast<std::uint8_t>(packed & 0xFF);
    style.background = static_cast<std::uint8_t>((packed >> 8) & 0xFF);
    style.flags = static_cast<std::uint8_t>((packed >> 16) & 0xFF);
    return style;
}

// How each attribute looks in each colour mode, worked out when the
// program is built: its style packed (the default style when it shows
// nothing), and two bits above it.
constexpr std::uint32_t kShows = 1u << 24;         // it is visible: its glyphs show
constexpr std::uint32_t kSpaceIsBlank = 1u << 25;  // a space in it (any glyph, when it shows
                                                   // nothing) is a blank: not underlined or reversed

constexpr int kColourModes = 3;

struct AttrLooks {
    std::uint32_t looks[kColourModes][256];
};

constexpr AttrLooks LookAllAttributes() {
    AttrLooks table{};
    for (int mode = 0; mode < kColourModes; ++mode) {
        for (int attr = 0; attr < 256; ++attr) {
            bool visible = true;
            const CellStyle style = StyleOfAttr(static_cast<std::uint8_t>(attr), static_cast<ColourMode>(mode), visible);
            std::uint32_t look = PackStyle(style);
            if (visible) look |= kShows;
            if ((style.flags & (kStyleUnderline | kStyleReverse)) == 0) look |= kSpaceIsBlank;
            table.looks[mode][attr] = look;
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

// How cells look under a frame's options: the colour mode's row of
// kAttrLooks, and the glyphs. Taken once for a frame, so that the loops
// over its cells need not read the options again.
struct CellLooks {
    const std::uint32_t* attrs;
    bool utf8;
};

CellLooks LooksFor(const RenderOptions& options) {
    return CellLooks{kAttrLooks.looks[static_cast<int>(options.colours)], options.utf8};
}

// What one cell looks like, as one number, so that two compare at once: its
// glyph, packed as GlyphUtf8Packed packs it, in the low 32 bits, then its
// style packed, then kBlankLook when it is a blank (a space that is neither
// underlined nor reversed, or a cell that shows nothing), which shows only
// its background.
using Look = std::uint64_t;

constexpr Look kBlankLook = Look{1} << 56;
constexpr Look kErasedLook = kPackedBlank | Look{PackStyle(CellStyle{})} << 32 | kBlankLook;  // after an erase

std::uint32_t GlyphOf(Look look) { return static_cast<std::uint32_t>(look & 0xFFFFFFFF); }
bool IsBlank(Look look) { return (look & kBlankLook) != 0; }
std::uint8_t BackgroundOf(Look look) { return static_cast<std::uint8_t>((look >> 40) & 0xFF); }

bool SameStyle(const CellStyle& a, const CellStyle& b) {
    return a.foreground == b.foreground && a.background == b.background && a.flags == b.flags;
}

// Two blanks look alike when their backgrounds are the same; other cells
// when glyph and style are.
bool LookAlike(Look a, Look b) {
    if (((a | b) & kBlankLook) != 0) return (a & b & kBlankLook) != 0 && BackgroundOf(a) == BackgroundOf(b);
    return a == b;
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

// The digits of a number of three digits or more at out (seldom written,
// so called, not copied into every writer); returns how many.
[[gnu::noinline]] std::size_t PutLongNumber(char* out, unsigned number) { return DecimalDigits(number, out); }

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
    return PutLongNumber(out, number);
}

unsigned DigitCount(unsigned number) {
    if (number < 10) return 1;
    if (number < 100) return 2;
    unsigned count = 3;
    for (number /= 1000; number > 0; number /= 10) ++count;
    return count;
}

// Writes ESC [ n letter at out, with n left out when it is 1; returns its
// length.
std::size_t PutCsi(char* out, unsigned number, char letter) {
    out[0] = '\x1b';
    out[1] = '[';
    std::size_t length = 2;
    if (number != 1) length += PutNumber(out + length, number);
    out[length++] = letter;
    return length;
}

// Room enough for the codes of any one cursor move.
inline constexpr std::size_t kShortBytes = 32;

unsigned CsiBytes(unsigned number) {
    if (number == 1) return 3;
    return number < 10 ? 4 : 3 + DigitCount(number);
}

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

namespace {

// CellShows, the attribute's look in the colour mode given.
[[gnu::always_inline]] inline bool LookShows(std::uint32_t attr_look, std::uint8_t ch) {
    const std::uint8_t background = static_cast<std::uint8_t>((attr_look >> 8) & 0xFF);
    if (background != 0 && background != kDefaultColour) return true;  // blank or not
    if ((attr_look & kSpaceIsBlank) == 0) return true;                  // never a blank
    return (attr_look & kShows) != 0 && GlyphUtf8Packed(ch) != kPackedBlank;
}

}  // namespace

bool CellShows(std::uint8_t ch, std::uint8_t attr, ColourMode colours) {
    return LookShows(kAttrLooks.looks[static_cast<int>(colours)][attr], ch);
}

std::uint8_t LowestShowingRow(const std::uint8_t* page, ColourMode colours) {
    const std::uint32_t* attrs = kAttrLooks.looks[static_cast<int>(colours)];
    for (int row = kPageRows; row >= 1; --row) {
        const std::uint8_t* cells = page + static_cast<std::size_t>(row - 1) * kPageColumns * 2;
        for (int column = 0; column < kPageColumns; ++column) {
            if (LookShows(attrs[cells[column * 2 + 1]], cells[column * 2])) return static_cast<std::uint8_t>(row);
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

namespace {

// Writes the codes that move the pen to the cell at text (room for
// kShortBytes) and moves the pen there; returns their length.
std::size_t PutMove(char* text, TerminalPen& pen, std::uint8_t row, std::uint8_t column) {
    std::size_t length = 0;
    if (pen.row != row) {
        if (row == pen.row + 1 && column == 1) {
            text[0] = '\r';  // never the bottom line, so it never scrolls
            text[1] = '\n';
            pen.row = row;
            pen.column = 1;
            pen.column_known = true;
            return 2;
        }
        if (row > pen.row) {
            length = PutCsi(text, static_cast<unsigned>(row - pen.row), 'B');
        } else {
            length = PutCsi(text, static_cast<unsigned>(pen.row - row), 'A');
        }
        pen.row = row;
    }
    if (pen.column_known && pen.column == column) return length;
    if (column == 1) {
        text[length++] = '\r';
    } else if (pen.column_known && column > pen.column &&
               CsiBytes(column - pen.column) < CsiBytes(column)) {
        length += PutCsi(text + length, static_cast<unsigned>(column - pen.column), 'C');
    } else if (pen.column_known && column < pen.column &&
               CsiBytes(pen.column - column) < CsiBytes(column)) {
        length += PutCsi(text + length, static_cast<unsigned>(pen.column - column), 'D');
    } else {
        length += PutCsi(text + length, column, 'G');
    }
    pen.column = column;
    pen.column_known = true;
    return length;
}

}  // namespace

namespace {

// A move where the output has no room for it: as much of it as fits.
[[gnu::noinline]] void AppendMoveCut(RenderOutput& out, TerminalPen& pen, std::uint8_t row, std::uint8_t column) {
    char text[kShortBytes];
    AppendText(out, text, PutMove(text, pen, row, column));
}

}  // namespace

void AppendMove(RenderOutput& out, TerminalPen& pen, std::uint8_t row, std::uint8_t column) {
    // Written in place where there is room (two codes of a number below
    // 256 each at most).
    if (out.capacity - out.length >= kShortBytes) {
        out.length += PutMove(out.bytes + out.length, pen, row, column);
        return;
    }
    AppendMoveCut(out, pen, row, column);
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

// A style as the pen has it in force, packed, or kUnknownStyle, which no
// style packs to, when the pen's is not known.
constexpr std::uint32_t kUnknownStyle = ~0u;

std::uint32_t PenStyle(const TerminalPen& pen) { return pen.style_known ? PackStyle(pen.style) : kUnknownStyle; }

// The style to draw a cell in, packed, with the pen's style in force: a
// blank keeps whatever foreground, bold and blink are in force, since they
// do not show on it.
std::uint32_t PackedStyleToDraw(Look look, std::uint32_t pen_style) {
    const std::uint32_t style = static_cast<std::uint32_t>(look >> 32) & 0xFFFFFF;
    if (!IsBlank(look) || pen_style == kUnknownStyle) return style;
    constexpr std::uint32_t kKept = 0xFF | (kStyleBold | kStyleBlink) << 16;  // foreground, bold, blink
    return (style & ~kKept) | (pen_style & kKept);
}

void AppendPackedStyle(RenderOutput& out, TerminalPen& pen, std::uint32_t style, ColourMode colours) {
    AppendStyle(out, pen, UnpackStyle(style), colours);
}

// A cell's look, from its attribute's look: its glyph (a blank where the
// attribute shows none) and style, marked as a blank where only the
// background shows. Kept inline (gnu::always_inline), as the loops over
// cells call it for every cell: out of line it costs them a third more
// instructions.
[[gnu::always_inline]] inline Look LookIn(std::uint32_t attr_look, std::uint8_t ch, bool utf8) {
    const std::uint32_t glyph = (attr_look & kShows) != 0 ? PackedGlyphOf(ch, utf8) : kPackedBlank;
    Look look = glyph | Look{attr_look & 0xFFFFFF} << 32;
    if ((attr_look & kSpaceIsBlank) != 0 && glyph == kPackedBlank) look |= kBlankLook;
    return look;
}

// The first column from column on whose cell differs between two rows, or
// columns: four cells compared at a time.
unsigned NextChangedCell(const std::uint8_t* a, const std::uint8_t* b, unsigned column, unsigned columns) {
    for (; column + 4 <= columns; column += 4) {
        const std::uint64_t differ = WordAt(a + column * 2) ^ WordAt(b + column * 2);
        if (differ == 0) continue;
        // The first differing byte's cell: the lowest bits on a little-endian host.
        const int bit = std::endian::native == std::endian::little ? std::countr_zero(differ) : std::countl_zero(differ);
        return column + static_cast<unsigned>(bit) / 16;
    }
    while (column < columns && CellAt(a, column) == CellAt(b, column)) ++column;
    return column;
}

// The most a cell drawn by PutCell takes: a move, a colour code, its glyph
// and the glyphs of the changed run after it.
inline constexpr std::size_t kCellBytes = kShortBytes + 96 + (kPageColumns + 1) * sizeof(std::uint32_t);

// Writes the colour code that sets the style, packed, at text (room for any
// colour code); returns its end.
[[gnu::noinline]] char* PutStyle(char* text, TerminalPen& pen, std::uint32_t style, ColourMode colours) {
    RenderOutput codes{text, kCellBytes, 0, false};
    AppendPackedStyle(codes, pen, style, colours);
    return text + codes.length;
}

// Writes at text (room for kCellBytes) what drawing the cell at column (its
// look given) takes, the pen moved to it first, in the style it takes where
// the pen is (pen_style, the pen's style packed, kept by the caller); in an
// update (shown_row not nullptr), then the changed cells right after it
// whose attribute is its own on the screen and on the page and whose glyph
// changes, so only their glyphs go out (a blank among them takes the pen's
// foreground, bold and blink, which are the attribute's). A gap of one to
// three cells before it on the pen's row is written again instead of a move
// when its cells draw in the style in force and take fewer bytes (a move
// takes three or four). column becomes the last column drawn; returns the
// end of what was written. Each step writes whole: where a frame has no room
// the caller keeps as much of it as fits, as each step would have.
[[gnu::always_inline]] inline char* PutCell(char* text, const std::uint8_t* shown_row, const std::uint8_t* now_row, std::uint8_t row,
              unsigned& column, Look look, unsigned columns, const std::uint32_t* attrs,
              const RenderOptions& options, TerminalPen& pen, std::uint32_t& pen_style) {
    const bool utf8 = options.utf8;
    const unsigned terminal_columns = options.columns;
    const std::uint32_t style = PackedStyleToDraw(look, pen_style);
    const unsigned target = column + 1;
    if (pen.column_known && pen.row == row && target > pen.column) {
        const unsigned gap = target - pen.column;
        const unsigned move_bytes = CsiBytes(gap);
        bool rewritten = false;
        if (gap < 4 && pen.style_known) {
            const std::uint8_t* cells = now_row + (pen.column - 1) * 2;
            std::uint32_t gap_text = 0;
            unsigned bytes = 0;
            unsigned i = 0;
            for (; i < gap; ++i) {
                const Look gap_look = LookIn(attrs[cells[i * 2 + 1]], cells[i * 2], utf8);
                if (PackedStyleToDraw(gap_look, pen_style) != pen_style) break;
                const std::uint32_t glyph = GlyphOf(gap_look);
                const unsigned count = glyph >> 24;
                if (bytes + count >= move_bytes) break;
                gap_text |= (glyph & ((1u << (8 * count)) - 1)) << (8 * bytes);
                bytes += count;
            }
            if (i == gap) {
                std::memcpy(text, &gap_text, sizeof gap_text);
                text += bytes;
                rewritten = true;
            }
        }
        // Else ESC [ n C, or ESC [ column G where that is no longer.
        if (!rewritten) {
            const bool forward = move_bytes < CsiBytes(target);
            text += PutCsi(text, forward ? gap : target, forward ? 'C' : 'G');
        }
        pen.column = static_cast<std::uint8_t>(target);
    } else if (!pen.column_known || pen.row != row || pen.column != target) {
        text += PutMove(text, pen, row, static_cast<std::uint8_t>(target));
    }
    if (pen_style != style) {
        text = PutStyle(text, pen, style, options.colours);
        pen_style = style;
    }
    std::uint32_t glyph = GlyphOf(look);
    std::memcpy(text, &glyph, sizeof glyph);
    text += glyph >> 24;
    // The pen on past the cell: only a write in the terminal's last column
    // leaves its column unknown, and that is the last column shown.
    unsigned pen_column = pen.column;
    bool known = pen_column < terminal_columns;
    if (known) ++pen_column;
    const std::uint8_t attr = now_row[column * 2 + 1];
    const std::uint32_t attr_look = attrs[attr];
    if (shown_row != nullptr && known && (attr_look & kShows) != 0 && (attr_look & 0xFFFFFF) == pen_style) {
        unsigned next = column + 1;
        for (; next < columns; ++next) {
            const std::uint8_t* was = shown_row + next * 2;
            const std::uint8_t* cell = now_row + next * 2;
            if (cell[1] != attr || was[1] != attr || cell[0] == was[0]) break;
            glyph = PackedGlyphOf(cell[0], utf8);
            if (glyph == PackedGlyphOf(was[0], utf8)) break;  // two glyphs with one stand-in
            std::memcpy(text, &glyph, sizeof glyph);
            text += glyph >> 24;
        }
        const unsigned count = next - column - 1;
        if (count > 0) {
            if (pen_column >= terminal_columns) {
                known = false;
            } else if (pen_column + count > terminal_columns) {
                pen_column = terminal_columns;
                known = false;
            } else {
                pen_column += count;
            }
        }
        column = next - 1;
    }
    pen.column = static_cast<std::uint8_t>(pen_column);
    pen.column_known = known;
    return text;
}

// PutCell, called: for the draws other than an update's, which are not
// worth a copy of their own.
[[gnu::noinline]] char* PutCellCalled(char* text, const std::uint8_t* shown_row, const std::uint8_t* now_row,
                                      std::uint8_t row, unsigned& column, Look look, unsigned columns,
                                      const std::uint32_t* attrs, const RenderOptions& options, TerminalPen& pen,
                                      std::uint32_t& pen_style) {
    return PutCell(text, shown_row, now_row, row, column, look, columns, attrs, options, pen, pen_style);
}

// Draws a cell with PutCell where the frame has no room for all it may
// take: as much of it as fits.
[[gnu::noinline]] unsigned DrawCellCut(const std::uint8_t* shown_row, const std::uint8_t* now_row, std::uint8_t row,
                                       unsigned column, Look look, unsigned columns, const std::uint32_t* attrs,
                                       const RenderOptions& options, TerminalPen& pen, std::uint32_t& pen_style,
                                       RenderOutput& out) {
    char text[kCellBytes];
    const char* end = PutCellCalled(text, shown_row, now_row, row, column, look, columns, attrs, options, pen, pen_style);
    AppendText(out, text, static_cast<std::size_t>(end - text));
    return column;
}

// Draws a cell with PutCell: in place where the frame has room, else as
// much of it as fits. inlined: PutCell's own copy (an update's), else the
// one called.
template <bool inlined>
[[gnu::always_inline]] inline unsigned DrawCell(const std::uint8_t* shown_row, const std::uint8_t* now_row,
                                                std::uint8_t row, unsigned column, Look look, unsigned columns,
                                                const std::uint32_t* attrs, const RenderOptions& options,
                                                TerminalPen& pen, std::uint32_t& pen_style, RenderOutput& out) {
    if (out.capacity - out.length >= kCellBytes) {
        char* const at = out.bytes + out.length;
        char* const end = inlined ? PutCell(at, shown_row, now_row, row, column, look, columns, attrs, options, pen, pen_style)
                                  : PutCellCalled(at, shown_row, now_row, row, column, look, columns, attrs, options, pen, pen_style);
        out.length += static_cast<std::size_t>(end - at);
        return column;
    }
    return DrawCellCut(shown_row, now_row, row, column, look, columns, attrs, options, pen, pen_style, out);
}

// Draws, in reading order, the cells of rows first to last of now that look
// different from what the terminal shows (shown). Rows, and runs of four
// cells, whose bytes have not changed are passed over at once.
void DrawChanges(const std::uint8_t* shown, const std::uint8_t* now, std::uint8_t first_row,
                 std::uint8_t last_row, const RenderOptions& options, TerminalPen& pen,
                 RenderOutput& out) {
    const bool utf8 = options.utf8;
    const std::uint32_t* attrs = LooksFor(options).attrs;
    const unsigned columns = ShownColumns(options);
    std::uint32_t pen_style = PenStyle(pen);  // only a colour code changes it
    for (std::uint8_t row = first_row; row <= last_row; ++row) {
        const std::size_t row_at = static_cast<std::size_t>(row - 1) * kPageColumns * 2;
        const std::uint8_t* now_row = now + row_at;
        const std::uint8_t* shown_row = shown + row_at;
        if (std::memcmp(shown_row, now_row, kPageColumns * 2) == 0) continue;
        for (unsigned column = NextChangedCell(shown_row, now_row, 0, columns); column < columns;
             column = NextChangedCell(shown_row, now_row, column + 1, columns)) {
            const std::size_t at = column * 2;
            const std::uint8_t attr = now_row[at + 1];
            const std::uint8_t shown_attr = shown_row[at + 1];
            const std::uint32_t attr_look = attrs[attr];
            const Look look = LookIn(attr_look, now_row[at], utf8);
            if (shown_attr == attr) {
                // In one attribute two cells look alike when their glyphs
                // are the same (two blanks have the same background), or
                // when the attribute shows nothing.
                if ((attr_look & kShows) == 0 || PackedGlyphOf(shown_row[at], utf8) == GlyphOf(look)) continue;
            } else if (LookAlike(look, LookIn(attrs[shown_attr], shown_row[at], utf8))) {
                continue;
            }
            column = DrawCell<true>(shown_row, now_row, row, column, look, columns, attrs, options, pen, pen_style, out);
        }
    }
}

// Draws, in reading order, the cells of rows first to last of now that
// look different from erased lines.
void DrawInReadingOrder(const std::uint8_t* now, std::uint8_t first_row, std::uint8_t last_row,
                        const RenderOptions& options, TerminalPen& pen, RenderOutput& out) {
    const bool utf8 = options.utf8;
    const std::uint32_t* attrs = LooksFor(options).attrs;
    const unsigned columns = ShownColumns(options);
    std::uint32_t pen_style = PenStyle(pen);  // only a colour code changes it
    for (std::uint8_t row = first_row; row <= last_row; ++row) {
        const std::uint8_t* now_row = now + static_cast<std::size_t>(row - 1) * kPageColumns * 2;
        for (unsigned column = 0; column < columns; ++column) {
            const std::size_t at = column * 2;
            const Look look = LookIn(attrs[now_row[at + 1]], now_row[at], utf8);
            if (LookAlike(look, kErasedLook)) continue;
            DrawCell<false>(nullptr, now_row, row, column, look, columns, attrs, options, pen, pen_style, out);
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
inline constexpr std::uint8_t kFirstBlank = 0x20;   // with the pass: the run's first cell is a blank
inline constexpr std::uint8_t kHasText = 0x40;      // with the pass: the run has a cell that is not one
inline constexpr std::uint8_t kBlankPending = 0x80 | kFirstBlank;  // blanks whose pass their row decides
inline constexpr std::uint8_t kNotDrawn = 0xFF;

// A run of cells on a row that one pass draws.
struct PlannedRun {
    std::uint8_t row;    // page row
    std::uint8_t start;  // first column, counted from 0
    std::uint8_t end;    // the column after the last
    std::uint8_t pass;   // pass, kFirstBlank and kHasText
};

// Which pass draws each run of cells, and the style of each pass, in the
// order the styles first come in reading order. A blank shows only its
// background: it goes with the cell drawn before it on its row when that
// cell's pass has its background, else with the one after it, so that a
// run of blanks is drawn with the text next to it. Cells that an erase has
// left as they should be are in no run; runs side by side are in different
// passes.
struct PassPlan {
    PlannedRun runs[kPageRows * kPageColumns];  // in reading order
    int run_count;
    CellStyle styles[kMostPasses];
    int count;
    bool too_many;
    std::uint8_t attr_pass[256];  // the pass of each attribute's cells that are not blanks,
                                  // kNotDrawn until one comes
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

// The row's pending blanks (among its runs from first_run on): with the
// next run on the row that fits, else any pass that fits, else a pass of
// their own. Then runs side by side in one pass become one.
void SettlePendingBlanks(PassPlan& plan, int first_run) {
    std::uint8_t next_pass = kNotDrawn;
    for (int i = plan.run_count - 1; i >= first_run; --i) {
        std::uint8_t& pass = plan.runs[i].pass;
        if (pass != kBlankPending) {
            next_pass = static_cast<std::uint8_t>(pass & kPassBits);
            continue;
        }
        const std::uint8_t background = plan.pending_background[i - first_run];
        if (next_pass != kNotDrawn && BlankFits(plan.styles[next_pass], background)) {
            pass = static_cast<std::uint8_t>(next_pass | kFirstBlank);  // the row has that pass already
            continue;
        }
        int found = -1;
        for (int p = 0; p < plan.count && found < 0; ++p) {
            if (BlankFits(plan.styles[p], background)) found = p;
        }
        if (found < 0) {
            CellStyle style;  // as an erased blank's, on that background
            style.background = background;
            found = PassOf(plan, style);
        }
        next_pass = static_cast<std::uint8_t>(found);
        pass = static_cast<std::uint8_t>(next_pass | kFirstBlank);
    }
    int joined = first_run;
    for (int i = first_run + 1; i < plan.run_count; ++i) {
        PlannedRun& last = plan.runs[joined];
        const PlannedRun& run = plan.runs[i];
        if (run.start == last.end && (run.pass & kPassBits) == (last.pass & kPassBits)) {
            last.end = run.end;
            last.pass = static_cast<std::uint8_t>(last.pass | (run.pass & kHasText));
        } else {
            plan.runs[++joined] = run;
        }
    }
    plan.run_count = joined + 1;
}

// The column after the run of cells from column on that have its attribute:
// four cells compared at a time.
[[gnu::always_inline]] inline unsigned AttrRunEnd(const std::uint8_t* cells, unsigned column, unsigned columns) {
    const std::uint8_t attr = cells[column * 2 + 1];
    const std::uint64_t attrs = attr * 0x0100010001000100ull;
    for (; column + 4 <= columns; column += 4) {
        const std::uint64_t differ = (WordAt(cells + column * 2) & 0xFF00FF00FF00FF00ull) ^ attrs;
        if (differ == 0) continue;
        const int bit = std::endian::native == std::endian::little ? std::countr_zero(differ) : std::countl_zero(differ);
        return column + static_cast<unsigned>(bit) / 16;
    }
    while (column < columns && cells[column * 2 + 1] == attr) ++column;
    return column;
}

// The first column from column on whose cell is not a blank of the
// attribute attr: one of another attribute, or one whose glyph is not a
// blank's (columns for none). Spaces of the attribute are passed over four
// at a time.
[[gnu::always_inline]] inline unsigned BlanksEnd(const std::uint8_t* cells, unsigned column, unsigned columns,
                                                 std::uint8_t attr, bool utf8) {
    const std::uint64_t spaces = (attr * 0x0100010001000100ull) | 0x0020002000200020ull;
    for (;;) {
        if (column + 4 <= columns) {
            const std::uint64_t differ = WordAt(cells + column * 2) ^ spaces;
            if (differ == 0) {
                column += 4;
                continue;
            }
            // The first cell that is not such a space.
            const int bit = std::endian::native == std::endian::little ? std::countr_zero(differ) : std::countl_zero(differ);
            column += static_cast<unsigned>(bit) / 16;
        } else {
            while (column < columns && cells[column * 2] == ' ' && cells[column * 2 + 1] == attr) ++column;
            if (column == columns) return column;
        }
        if (cells[column * 2 + 1] != attr) return column;
        if (PackedGlyphOf(cells[column * 2], utf8) != kPackedBlank) return column;
        ++column;  // another blank glyph of the attribute
    }
}

// Plans a row of now over an erased line, a run of cells growing while its
// cells are in one pass; then the row's pending blanks. A cell's pass, or
// what its run is known by, follows from its attribute and whether it is a
// blank, and where the attribute has its own background (every colour mode)
// that comes to a few stretches of its run of cells: its cells are all in
// its own pass from the first that is not a blank on (a blank among them
// fits the pass of the cell before it), and the blanks before that go with
// the pass of the last cell on the row that is not one, when it fits, else
// wait for the row to decide. Only an attribute on the terminal's own
// background (Monochrome) is planned cell by cell: its blanks are left as
// the erase leaves them.
void PlanRow(PassPlan& plan, const std::uint8_t* now, std::uint8_t row, const RenderOptions& options) {
    const bool utf8 = options.utf8;
    const std::uint32_t* attrs = LooksFor(options).attrs;
    const unsigned columns = ShownColumns(options);
    const std::uint8_t* cells = now + static_cast<std::size_t>(row - 1) * kPageColumns * 2;
    const int first_run = plan.run_count;
    int run_count = first_run;  // plan.run_count, kept here while the row is planned
    std::uint8_t last_pass = kNotDrawn;  // of the last cell on the row that is not a blank
    bool pending = false;
    // What a cell's run is known by: its pass, or its pending blanks'
    // background with kPendingKey, or kNoKey for a cell not drawn.
    constexpr unsigned kPendingKey = 0x100;
    constexpr unsigned kNoKey = 0x200;
    // The run growing: its first column and key, whether its first cell is
    // a blank, and whether any cell is not.
    unsigned start = 0;
    unsigned run_key = kNoKey;
    bool run_first_blank = false;
    bool run_text = false;
    // Cells from column on with one key join the run growing, or end it and
    // begin the next.
    const auto add = [&](unsigned column, unsigned key, bool first_blank, bool text) {
        if (key == run_key) {
            run_text = run_text || text;
            return;
        }
        if (run_key != kNoKey) {
            std::uint8_t pass = kBlankPending;
            if (run_key >= kPendingKey) {
                plan.pending_background[run_count - first_run] = static_cast<std::uint8_t>(run_key & 0xFF);
                pending = true;
            } else {
                pass = static_cast<std::uint8_t>(run_key | (run_first_blank ? kFirstBlank : 0) | (run_text ? kHasText : 0));
            }
            plan.runs[run_count++] =
                PlannedRun{row, static_cast<std::uint8_t>(start), static_cast<std::uint8_t>(column), pass};
        }
        start = column;
        run_key = key;
        run_first_blank = first_blank;
        run_text = text;
    };
    const auto text_pass = [&](std::uint8_t attr, std::uint32_t look) {
        if (plan.attr_pass[attr] == kNotDrawn) plan.attr_pass[attr] = PassOf(plan, UnpackStyle(look));
        last_pass = plan.attr_pass[attr];
        return last_pass;
    };
    const auto blank_key = [&](std::uint8_t background) {
        if (last_pass != kNotDrawn && BlankFits(plan.styles[last_pass], background)) return unsigned{last_pass};
        return kPendingKey | background;
    };
    for (unsigned column = 0; column < columns;) {
        const std::uint8_t attr = cells[column * 2 + 1];
        const std::uint32_t look = attrs[attr];
        const std::uint8_t background = static_cast<std::uint8_t>((look >> 8) & 0xFF);
        if ((look & kSpaceIsBlank) == 0) {
            add(column, text_pass(attr, look), false, true);  // underlined or reversed: no cell is a blank
            column = AttrRunEnd(cells, column, columns);
        } else if (background == kDefaultColour || (look & kShows) == 0) {
            const unsigned end = AttrRunEnd(cells, column, columns);
            for (unsigned at = column; at < end; ++at) {
                if ((look & kShows) != 0 && PackedGlyphOf(cells[at * 2], utf8) != kPackedBlank) {
                    add(at, text_pass(attr, look), false, true);
                } else {
                    add(at, kNoKey, true, false);  // a blank as an erase leaves it: not drawn
                }
            }
            column = end;
        } else {
            const unsigned glyph_at = BlanksEnd(cells, column, columns, attr, utf8);
            if (glyph_at > column) add(column, blank_key(background), true, false);
            column = glyph_at;
            if (glyph_at < columns && cells[glyph_at * 2 + 1] == attr) {
                add(glyph_at, text_pass(attr, look), false, true);
                column = AttrRunEnd(cells, glyph_at, columns);
            }
        }
    }
    add(columns, kNoKey, false, false);
    plan.run_count = run_count;
    if (pending) SettlePendingBlanks(plan, first_run);
}

// Whether the four characters, one in each 16-bit lane (the high bytes
// clear), are all printable ASCII (20h to 7Eh): each lane's 80h bit is
// set by adding 60h when the character is 20h or more, and by adding 01h
// when it is 7Fh or more.
constexpr bool AllPrintableAscii(std::uint64_t chars) {
    constexpr std::uint64_t kLanes = 0x0001000100010001ull;
    const std::uint64_t from_space = chars + 0x60 * kLanes;
    const std::uint64_t past_tilde = chars + 0x01 * kLanes;
    return ((from_space & ~past_tilde) & 0x80 * kLanes) == 0x80 * kLanes;
}
static_assert(AllPrintableAscii(0x0020002000410041ull) && AllPrintableAscii(0x007E007E007E007Eull) &&
              !AllPrintableAscii(0x0020002000200019ull) && !AllPrintableAscii(0x007F002000200020ull) &&
              !AllPrintableAscii(0x002000CD00200020ull), "printable ASCII four lanes at a time");

// Appends the glyphs of a run of cells where the pen stands, in the style
// in force.
void AppendRunGlyphs(RenderOutput& out, TerminalPen& pen, const std::uint8_t* cells, unsigned count,
                     const RenderOptions& options) {
    if (out.capacity - out.length >= count * sizeof(std::uint32_t)) {
        // Room for four bytes a glyph: each stored whole, the end moved on by
        // its count; four printable ASCII characters at a time, which are
        // their own glyphs.
        const bool utf8 = options.utf8;
        char* end = out.bytes + out.length;
        const std::uint8_t* cell = cells;
        const std::uint8_t* const last = cells + count * 2;
        for (; last - cell >= 8; cell += 8) {
            const std::uint64_t chars = WordAt(cell) & 0x00FF00FF00FF00FFull;
            if (AllPrintableAscii(chars)) {
                const std::uint64_t pairs = chars | chars >> 8;  // bytes 0-1 and 4-5
                const std::uint32_t four = static_cast<std::uint32_t>((pairs & 0xFFFF) | ((pairs >> 16) & 0xFFFF0000));
                std::memcpy(end, &four, sizeof four);
                end += 4;
                continue;
            }
            for (int i = 0; i < 8; i += 2) {
                const std::uint32_t packed = PackedGlyphOf(cell[i], utf8);
                std::memcpy(end, &packed, sizeof packed);
                end += packed >> 24;
            }
        }
        for (; cell != last; cell += 2) {
            const std::uint32_t packed = PackedGlyphOf(*cell, utf8);
            std::memcpy(end, &packed, sizeof packed);
            end += packed >> 24;
        }
        out.length = static_cast<std::size_t>(end - out.bytes);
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
// the plan: only the glyphs are looked up (a blank's is a space).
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
            AppendRunGlyphs(out, pen, cells, static_cast<unsigned>(run.end - run.start), options);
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
// Along a run only its first cell can need a move, and only its first
// cell, or its first that is not a blank, a colour code.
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
        pass_moves += kMoveBytes;  // its neighbour on the left is in another pass, or not drawn
        if (pass == pen) continue;
        // Blanks that fit the pen in force keep it: all of a run of them.
        if ((run.pass & (kFirstBlank | kHasText)) == kFirstBlank && pen >= 0 &&
            BlankFits(plan.styles[pen], plan.styles[pass].background)) {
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
        DrawChanges(shown, now, first_row, last_row, options, pen, out);
        return;
    }
    PassPlan plan;
    plan.run_count = 0;
    plan.count = 0;
    plan.too_many = false;
    std::memset(plan.attr_pass, kNotDrawn, sizeof plan.attr_pass);
    for (std::uint8_t row = first_row; row <= last_row; ++row) {
        PlanRow(plan, now, row, options);
    }
    if (!plan.too_many && plan.count >= 2 && PassesCheaper(plan, options.colours)) {
        RenderInPasses(now, plan, options, pen, out);
    } else {
        DrawInReadingOrder(now, first_row, last_row, options, pen, out);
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
