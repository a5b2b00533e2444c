// The terminal renderer: the video page as CSI codes and glyphs, drawn in
// reading order, only the cells that look different from what the terminal
// shows, each moved to from where the cursor stands and coloured by what
// changes from the pen in force.
#include "platform/terminal/TerminalRenderer.h"

#include <array>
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

// The ANSI colour number (0 to 15) of a PC colour (0 to 15).
unsigned AnsiColourOf(std::uint8_t colour) { return kAnsiOfPc[colour & 7] + (colour & 8u); }

bool SameStyle(const CellStyle& a, const CellStyle& b) {
    return a.foreground == b.foreground && a.background == b.background && a.flags == b.flags;
}

// A glyph's bytes packed low byte first, their count in the top byte, as
// the font's utf8 has them; a space, as a blank shows.
constexpr std::uint32_t kBlankGlyph = 0x01000000u | ' ';

// A cell style as one number (foreground, background, flags from the low
// byte up), for the drawing loop's comparisons.
constexpr std::uint32_t kKeyForeground = 0xFFu;

std::uint32_t KeyOf(const CellStyle& style) {
    return style.foreground | static_cast<std::uint32_t>(style.background) << 8 |
           static_cast<std::uint32_t>(style.flags) << 16;
}

CellStyle StyleOfKey(std::uint32_t key) {
    return CellStyle{static_cast<std::uint8_t>(key), static_cast<std::uint8_t>(key >> 8),
                     static_cast<std::uint8_t>(key >> 16)};
}

std::uint32_t BackgroundOfKey(std::uint32_t key) { return (key >> 8) & 0xFFu; }

// What the cells of one attribute look like, worked out once for a run of
// them (a row's cells mostly share theirs).
struct AttrLook {
    int attr = -1;             // none yet
    std::uint32_t key = 0;     // its style
    bool visible = true;       // its glyphs show
    bool spaces_blank = true;  // a space in it is a blank (neither underlined nor reversed):
                               // it shows only its background
};

void LookUp(AttrLook& look, std::uint8_t attr, ColourMode colours) {
    bool visible = true;
    const CellStyle style = StyleOf(attr, colours, visible);
    look.attr = attr;
    look.key = KeyOf(style);
    look.visible = visible;
    look.spaces_blank = (style.flags & (kStyleUnderline | kStyleReverse)) == 0;
}

// The glyph a cell of that attribute shows; utf8 the font's UTF-8 glyphs,
// or nullptr for its ASCII stand-ins.
std::uint32_t GlyphOf(std::uint8_t ch, const AttrLook& look, const ScreenFont& font, const std::uint32_t* utf8) {
    if (!look.visible) return kBlankGlyph;
    return utf8 != nullptr ? utf8[ch] : 0x01000000u | static_cast<std::uint8_t>(font.ascii[ch]);
}

void AppendText(RenderOutput& out, const char* text, std::size_t count) {
    const std::size_t room = out.capacity - out.length;
    if (count > room) {
        count = room;
        out.overflow = true;
    }
    if (count == 0) return;
    std::memcpy(out.bytes + out.length, text, count);
    out.length += count;
}

// A glyph's bytes, packed as kBlankGlyph has them.
void AppendGlyph(RenderOutput& out, std::uint32_t glyph) {
    const std::size_t count = glyph >> 24;
    if (out.capacity - out.length < 4) {
        const char bytes[4] = {static_cast<char>(glyph), static_cast<char>(glyph >> 8), static_cast<char>(glyph >> 16), 0};
        AppendText(out, bytes, count);
        return;
    }
    std::memcpy(out.bytes + out.length, &glyph, 4);  // the fourth byte is written over next
    out.length += count;
}

// A frame's numbers are rows, columns and colour levels: below 1000. Their
// digits into text; returns how many.
constexpr std::size_t NumberText(unsigned number, char* text) {
    if (number >= 1000) return DecimalDigits(number, text);
    std::size_t count = 0;
    if (number >= 100) text[count++] = static_cast<char>('0' + number / 100);
    if (number >= 10) text[count++] = static_cast<char>('0' + number / 10 % 10);
    text[count++] = static_cast<char>('0' + number % 10);
    return count;
}

// ESC [ n letter, with n left out when it is 1.
void AppendCsi(RenderOutput& out, unsigned number, char letter) {
    char text[2 + kMaxDecimalDigits + 1];
    text[0] = '\x1b';
    text[1] = '[';
    std::size_t count = 2;
    if (number != 1) count += NumberText(number, text + count);
    text[count++] = letter;
    AppendText(out, text, count);
}

unsigned CsiBytes(unsigned number) {
    if (number == 1) return 3;
    return number < 10 ? 4 : number < 100 ? 5 : 6;
}

// A palette colour's levels as an SGR's codes ("170;85;0").
struct LevelsText {
    char text[12] = {};
    std::size_t length = 0;
};

constexpr LevelsText LevelsOf(std::uint32_t rgb) {
    LevelsText levels;
    for (int shift = 16; shift >= 0; shift -= 8) {
        if (shift != 16) levels.text[levels.length++] = ';';
        levels.length += NumberText((rgb >> shift) & 0xFFu, levels.text + levels.length);
    }
    return levels;
}

constexpr auto kPaletteLevels = [] {
    std::array<LevelsText, 16> all{};
    for (std::size_t colour = 0; colour < all.size(); ++colour) all[colour] = LevelsOf(kPalette[colour]);
    return all;
}();

// An SGR, its codes joined by ';' as they are added, sent whole.
struct SgrCodes {
    char text[64];  // at most 48 with the "m": every flag changed and two colours in 24 bits
    std::size_t length = 2;

    SgrCodes() {
        text[0] = '\x1b';
        text[1] = '[';
    }

    void Add(const char* code, std::size_t count) {
        if (length > 2) text[length++] = ';';
        std::memcpy(text + length, code, count);
        length += count;
    }
    void Add(const char* code) { Add(code, std::strlen(code)); }
    void Add(unsigned number) {
        char digits[kMaxDecimalDigits];
        Add(digits, NumberText(number, digits));
    }
};

void AddColour(SgrCodes& codes, std::uint8_t colour, bool background, ColourMode colours) {
    if (colour == kDefaultColour) {
        codes.Add(background ? "49" : "39");
    } else if (colours == ColourMode::TrueColour) {
        const LevelsText& levels = kPaletteLevels[colour & 0x0F];
        codes.Add(background ? "48;2" : "38;2");
        codes.Add(levels.text, levels.length);
    } else {
        const unsigned ansi = AnsiColourOf(colour);
        codes.Add(background ? 40 + (ansi & 7) : ansi < 8 ? 30 + ansi : 90 + (ansi - 8));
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

unsigned ShownColumns(const RenderOptions& options) {
    if (options.columns == 0) return 1;
    return options.columns < kPageColumns ? options.columns : kPageColumns;
}

// Draws, in reading order, the cells of rows first to last of now that
// look different from what the terminal shows: shown, or erased lines when
// shown is nullptr. A blank is drawn with whatever foreground, bold and
// blink are in force, since they do not show on it. The loop keeps what it
// reads for every cell (the options, the pen, the frame's length) in
// locals: a glyph is stored through a char pointer, which as far as the
// compiler knows may point at any of them. The pen is handed back and
// forth for each move and colour change.
void DrawRows(const std::uint8_t* shown, const std::uint8_t* now, std::uint8_t first_row,
              std::uint8_t last_row, const RenderOptions& options, TerminalPen& pen,
              RenderOutput& out) {
    const ScreenFont& font = DisplayFont();
    const std::uint32_t* const utf8 = options.utf8 ? font.utf8 : nullptr;
    const ColourMode colours = options.colours;
    const unsigned last_column = options.columns;
    const unsigned columns = ShownColumns(options);
    const std::uint32_t kept_on_blank = kKeyForeground | static_cast<std::uint32_t>(kStyleBold | kStyleBlink) << 16;
    AttrLook now_look;
    AttrLook shown_look;
    char* const bytes = out.bytes;
    const std::size_t capacity = out.capacity;
    std::size_t length = 0;
    unsigned pen_row = 0;
    unsigned pen_column = 0;
    bool column_known = false;
    bool style_known = false;
    std::uint32_t pen_key = 0;
    const auto take_up = [&] {
        length = out.length;
        pen_row = pen.row;
        pen_column = pen.column;
        column_known = pen.column_known;
        pen_key = KeyOf(pen.style);
        style_known = pen.style_known;
    };
    const auto hand_back = [&] {
        out.length = length;
        pen.row = static_cast<std::uint8_t>(pen_row);
        pen.column = static_cast<std::uint8_t>(pen_column);
        pen.column_known = column_known;
        pen.style = StyleOfKey(pen_key);
        pen.style_known = style_known;
    };
    take_up();
    // Draws the cell in the given column of the row, with the glyph it shows.
    const auto draw = [&](std::uint8_t row, unsigned column, std::uint32_t glyph, bool blank) {
        std::uint32_t key = now_look.key;
        if (blank && style_known) key = (key & ~kept_on_blank) | (pen_key & kept_on_blank);
        // Most cells follow the one drawn before them, in its style.
        const bool move = pen_row != row || !column_known || pen_column != column + 1;
        const bool restyle = !style_known || pen_key != key;
        if (move || restyle || capacity - length < 4) {
            hand_back();
            if (move) AppendMove(out, pen, row, static_cast<std::uint8_t>(column + 1));
            if (restyle) AppendStyle(out, pen, StyleOfKey(key), colours);
            AppendGlyph(out, glyph);
            take_up();
        } else {
            std::memcpy(bytes + length, &glyph, 4);  // the fourth byte is written over next
            length += glyph >> 24;
        }
        // On to the next column; in the terminal's last column, where the terminal chooses.
        if (pen_column >= last_column) {
            column_known = false;
        } else {
            ++pen_column;
        }
    };
    for (std::uint8_t row = first_row; row <= last_row; ++row) {
        const std::size_t row_at = static_cast<std::size_t>(row - 1) * kPageColumns * 2;
        const std::uint8_t* cells = now + row_at;
        if (shown == nullptr) {
            // Erased lines: every cell but a blank in the default background.
            for (unsigned column = 0; column < columns; ++column) {
                const std::uint8_t attr = cells[column * 2 + 1];
                if (now_look.attr != attr) LookUp(now_look, attr, colours);
                const std::uint32_t glyph = GlyphOf(cells[column * 2], now_look, font, utf8);
                const bool blank = glyph == kBlankGlyph && now_look.spaces_blank;
                if (blank && BackgroundOfKey(now_look.key) == kDefaultColour) continue;
                draw(row, column, glyph, blank);
            }
            continue;
        }
        const std::uint8_t* before = shown + row_at;
        if (std::memcmp(before, cells, columns * 2) == 0) continue;
        for (unsigned column = 0; column < columns; ++column) {
            while (column < columns && std::memcmp(before + column * 2, cells + column * 2, 2) == 0) ++column;
            if (column == columns) break;
            const std::uint8_t attr = cells[column * 2 + 1];
            if (now_look.attr != attr) LookUp(now_look, attr, colours);
            const std::uint32_t glyph = GlyphOf(cells[column * 2], now_look, font, utf8);
            const bool blank = glyph == kBlankGlyph && now_look.spaces_blank;
            const std::uint8_t was_attr = before[column * 2 + 1];
            if (shown_look.attr != was_attr) LookUp(shown_look, was_attr, colours);
            const std::uint32_t was_glyph = GlyphOf(before[column * 2], shown_look, font, utf8);
            const bool was_blank = was_glyph == kBlankGlyph && shown_look.spaces_blank;
            if (blank || was_blank) {
                if (blank && was_blank && BackgroundOfKey(now_look.key) == BackgroundOfKey(shown_look.key)) continue;
            } else if (glyph == was_glyph && now_look.key == shown_look.key) {
                continue;
            }
            draw(row, column, glyph, blank);
        }
    }
    hand_back();
}

}  // namespace

CellStyle StyleOf(std::uint8_t attr, ColourMode colours, bool& visible) {
    CellStyle style;
    visible = true;
    if ((attr & 0x80) != 0) style.flags |= kStyleBlink;
    if (colours == ColourMode::NoColour) {
        const std::uint8_t fore = attr & 0x07;
        const std::uint8_t back = (attr >> 4) & 0x07;
        if (fore == 0 && back == 0 && (attr & 0x08) == 0) {
            visible = false;
            return CellStyle{};
        }
        if ((attr & 0x08) != 0) style.flags |= kStyleBold;
        if (fore == 0 && back != 0) style.flags |= kStyleReverse;
        return style;
    }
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

bool CellShows(std::uint8_t ch, std::uint8_t attr, ColourMode colours) {
    AttrLook look;
    LookUp(look, attr, colours);
    const ScreenFont& font = DisplayFont();
    const bool blank = GlyphOf(ch, look, font, font.utf8) == kBlankGlyph && look.spaces_blank;
    const std::uint32_t background = BackgroundOfKey(look.key);
    return !blank || (background != 0 && background != kDefaultColour);
}

std::uint8_t LowestShowingRow(const std::uint8_t* page, ColourMode colours) {
    for (int row = kPageRows; row >= 1; --row) {
        const std::uint8_t* cells = page + static_cast<std::size_t>(row - 1) * kPageColumns * 2;
        for (int column = 0; column < kPageColumns; ++column) {
            if (CellShows(cells[column * 2], cells[column * 2 + 1], colours)) return static_cast<std::uint8_t>(row);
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
            AppendText(out, "\r\n", 2);  // never from the bottom line, so it never scrolls
            pen.row = row;
            pen.column = 1;
            pen.column_known = true;
            return;
        }
        AppendCsi(out, row > pen.row ? row - pen.row : pen.row - row, row > pen.row ? 'B' : 'A');
        pen.row = row;
    }
    if (pen.column_known && pen.column == column) return;
    if (column == 1) {
        AppendText(out, "\r", 1);
    } else if (pen.column_known && column > pen.column && CsiBytes(column - pen.column) < CsiBytes(column)) {
        AppendCsi(out, column - pen.column, 'C');
    } else if (pen.column_known && column < pen.column && CsiBytes(pen.column - column) < CsiBytes(column)) {
        AppendCsi(out, pen.column - column, 'D');
    } else {
        AppendCsi(out, column, 'G');
    }
    pen.column = column;
    pen.column_known = true;
}

void AppendStyle(RenderOutput& out, TerminalPen& pen, const CellStyle& style, ColourMode colours) {
    if (pen.style_known && SameStyle(pen.style, style)) return;
    SgrCodes codes;
    if (pen.style_known) {
        // Only what changes from the pen in force.
        for (const FlagCode& code : kFlagCodes) {
            const bool was = (pen.style.flags & code.flag) != 0;
            const bool now = (style.flags & code.flag) != 0;
            if (was != now) codes.Add(now ? code.on : code.off);
        }
        if (pen.style.foreground != style.foreground) AddColour(codes, style.foreground, false, colours);
        if (pen.style.background != style.background) AddColour(codes, style.background, true, colours);
    } else {
        // From nothing known: a reset, then whatever is not the default.
        codes.Add("0");
        for (const FlagCode& code : kFlagCodes) {
            if ((style.flags & code.flag) != 0) codes.Add(code.on);
        }
        if (style.foreground != kDefaultColour) AddColour(codes, style.foreground, false, colours);
        if (style.background != kDefaultColour) AddColour(codes, style.background, true, colours);
    }
    codes.text[codes.length++] = 'm';
    AppendText(out, codes.text, codes.length);
    pen.style = style;
    pen.style_known = true;
}

void RenderPage(const std::uint8_t* shown, const std::uint8_t* now, bool full,
                const RenderOptions& options, TerminalPen& pen, RenderOutput& out) {
    const std::uint8_t first_row = FirstShownRow(options);
    if (full) {
        // Erasing takes the background in force: the default one.
        AppendMove(out, pen, first_row, 1);
        AppendStyle(out, pen, CellStyle{}, options.colours);
        AppendBytes(out, "\x1b[J");
    }
    DrawRows(full ? nullptr : shown, now, first_row, LastShownRow(options), options, pen, out);
}

void RenderErasedRow(const std::uint8_t* now, std::uint8_t row, const RenderOptions& options,
                     TerminalPen& pen, RenderOutput& out) {
    DrawRows(nullptr, now, row, row, options, pen, out);
}
