// The terminal renderer: the video page as CSI codes and glyphs, drawn in
// reading order, only the cells that look different from what the terminal
// shows, each moved to from where the cursor stands and coloured by what
// changes from the pen in force.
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

// The ANSI colour number (0 to 15) of a PC colour (0 to 15).
unsigned AnsiColourOf(std::uint8_t colour) { return kAnsiOfPc[colour & 7] + (colour & 8u); }

bool SameStyle(const CellStyle& a, const CellStyle& b) {
    return a.foreground == b.foreground && a.background == b.background && a.flags == b.flags;
}

// What a cell looks like on the terminal: its glyph's bytes and its style;
// a blank (a space neither underlined nor reversed, or a cell that shows
// nothing) shows only its background.
struct Look {
    char glyph[4] = {' ', 0, 0, 0};
    std::uint8_t glyph_length = 1;
    CellStyle style;
    bool blank = true;
};

Look LookOf(std::uint8_t ch, std::uint8_t attr, const RenderOptions& options) {
    Look look;
    bool visible = true;
    look.style = StyleOf(attr, options.colours, visible);
    if (visible) {
        if (options.utf8) {
            look.glyph_length = static_cast<std::uint8_t>(GlyphUtf8(ch, look.glyph));
        } else {
            look.glyph[0] = AsciiFallback(ch);
        }
    }
    const bool space = look.glyph_length == 1 && look.glyph[0] == ' ';
    look.blank = space && (look.style.flags & (kStyleUnderline | kStyleReverse)) == 0;
    return look;
}

bool LookAlike(const Look& a, const Look& b) {
    if (a.blank || b.blank) return a.blank && b.blank && a.style.background == b.style.background;
    return SameStyle(a.style, b.style) && a.glyph_length == b.glyph_length &&
           std::memcmp(a.glyph, b.glyph, a.glyph_length) == 0;
}

void AppendText(RenderOutput& out, const char* text, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) {
        if (out.length == out.capacity) {
            out.overflow = true;
            return;
        }
        out.bytes[out.length++] = text[i];
    }
}

void AppendNumber(RenderOutput& out, unsigned number) {
    char digits[kMaxDecimalDigits];
    AppendText(out, digits, DecimalDigits(number, digits));
}

// ESC [ n letter, with n left out when it is 1.
void AppendCsi(RenderOutput& out, unsigned number, char letter) {
    AppendText(out, "\x1b[", 2);
    if (number != 1) AppendNumber(out, number);
    AppendText(out, &letter, 1);
}

unsigned CsiBytes(unsigned number) {
    if (number == 1) return 3;
    return number < 10 ? 4 : number < 100 ? 5 : 6;
}

// An SGR's codes, joined by ';' as they are added.
struct SgrCodes {
    RenderOutput& out;
    bool first = true;

    void Add(const char* code) {
        if (!first) AppendText(out, ";", 1);
        AppendText(out, code, std::strlen(code));
        first = false;
    }
    void Add(unsigned number) {
        if (!first) AppendText(out, ";", 1);
        AppendNumber(out, number);
        first = false;
    }
};

void AddColour(SgrCodes& codes, std::uint8_t colour, bool background, ColourMode colours) {
    if (colour == kDefaultColour) {
        codes.Add(background ? "49" : "39");
    } else if (colours == ColourMode::TrueColour) {
        const std::uint32_t rgb = kPalette[colour & 0x0F];
        codes.Add(background ? 48 : 38);
        codes.Add(2);
        codes.Add((rgb >> 16) & 0xFF);
        codes.Add((rgb >> 8) & 0xFF);
        codes.Add(rgb & 0xFF);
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

// The pen after a glyph written where it stands: on to the next column,
// or, in the terminal's last column, where the terminal chooses.
void AdvancePen(TerminalPen& pen, const RenderOptions& options) {
    if (pen.column >= options.columns) {
        pen.column_known = false;
    } else {
        ++pen.column;
    }
}

unsigned ShownColumns(const RenderOptions& options) {
    if (options.columns == 0) return 1;
    return options.columns < kPageColumns ? options.columns : kPageColumns;
}

// Draws, in reading order, the cells of rows first to last of now that
// look different from what the terminal shows: shown, or erased lines when
// shown is nullptr. A blank is drawn with whatever foreground, bold and
// blink are in force, since they do not show on it.
void DrawRows(const std::uint8_t* shown, const std::uint8_t* now, std::uint8_t first_row,
              std::uint8_t last_row, const RenderOptions& options, TerminalPen& pen,
              RenderOutput& out) {
    const Look erased;
    const unsigned columns = ShownColumns(options);
    for (std::uint8_t row = first_row; row <= last_row; ++row) {
        const std::size_t row_at = static_cast<std::size_t>(row - 1) * kPageColumns * 2;
        for (unsigned column = 0; column < columns; ++column) {
            const std::size_t at = row_at + column * 2;
            if (shown != nullptr && shown[at] == now[at] && shown[at + 1] == now[at + 1]) continue;
            const Look look = LookOf(now[at], now[at + 1], options);
            if (LookAlike(look, shown != nullptr ? LookOf(shown[at], shown[at + 1], options) : erased)) continue;
            AppendMove(out, pen, row, static_cast<std::uint8_t>(column + 1));
            CellStyle style = look.style;
            if (look.blank && pen.style_known) {
                style.foreground = pen.style.foreground;
                style.flags = static_cast<std::uint8_t>((style.flags & ~(kStyleBold | kStyleBlink)) |
                                                        (pen.style.flags & (kStyleBold | kStyleBlink)));
            }
            AppendStyle(out, pen, style, options.colours);
            AppendText(out, look.glyph, look.glyph_length);
            AdvancePen(pen, options);
        }
    }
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
    RenderOptions options;
    options.colours = colours;
    const Look look = LookOf(ch, attr, options);
    return !look.blank || (look.style.background != 0 && look.style.background != kDefaultColour);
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
    AppendText(out, "\x1b[", 2);
    SgrCodes codes{out};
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
    AppendText(out, "m", 1);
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
