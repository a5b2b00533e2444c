// The terminal renderer: turns the 80 x 25 video page into the bytes that
// make a terminal show it, sending only what differs from the page shown
// before. Pure: page shown and page now in, bytes out.
//
// The region is the block of terminal lines that mirrors the page. Its rows
// and columns are counted as the page's (1 to 25, 1 to 80); it shows the
// page from a first row on (the monitor chooses it on a terminal of 24
// rows; otherwise a terminal with fewer rows shows the bottom rows of the
// page), and a terminal with fewer columns the left columns. Every move is
// relative to where the terminal cursor stands (up, down, to a column), so
// the region can sit at any line of the terminal; the monitor puts the
// cursor at the region's first shown row, column 1, before the first frame.
#pragma once

#include <cstddef>
#include <cstdint>


// How attributes become terminal colours.
enum class ColourMode : std::uint8_t {
    Ansi16,      // the 16 ANSI colours (SGR 30-37, 90-97, 40-47)
    TrueColour,  // the exact PC palette in 24-bit colour (SGR 38;2 and 48;2)
    Monochrome,  // video mode 7: bold, underline, reverse, invisible
    NoColour,    // a colour page on a terminal without colours: bold, reverse, invisible
};

struct RenderOptions {
    ColourMode colours = ColourMode::Ansi16;
    bool utf8 = true;             // glyphs as UTF-8; false: ASCII stand-ins, no byte above 7Fh
    std::uint16_t rows = 25;      // the terminal's size
    std::uint16_t columns = 80;
    std::uint8_t first_row = 0;   // the first page row shown; 0: as many bottom rows as fit
};

inline constexpr std::uint8_t kDefaultColour = 0xFF;  // the terminal's own foreground or background

// What a cell looks like on the terminal: colours and SGR flags.
struct CellStyle {
    std::uint8_t foreground = kDefaultColour;  // PC colour 0 to 15, or kDefaultColour
    std::uint8_t background = kDefaultColour;  // PC colour 0 to 7, or kDefaultColour
    std::uint8_t flags = 0;                    // kStyleBold and the others
};

inline constexpr std::uint8_t kStyleBold = 0x01;
inline constexpr std::uint8_t kStyleUnderline = 0x02;
inline constexpr std::uint8_t kStyleReverse = 0x04;
inline constexpr std::uint8_t kStyleBlink = 0x08;

// The terminal's cursor and pen as the frames so far have left them.
struct TerminalPen {
    std::uint8_t row = 1;        // page row the terminal cursor is on
    std::uint8_t column = 1;     // page column, when column_known
    bool column_known = true;    // false after a write in the terminal's last column
    CellStyle style;             // the SGR in force, when style_known
    bool style_known = false;
};

// The bytes of a frame, built in place.
struct RenderOutput {
    char* bytes = nullptr;
    std::size_t capacity = 0;
    std::size_t length = 0;
    bool overflow = false;  // something did not fit (never, with kFrameBytes)
};

// Enough for any frame: every cell with a move, a full SGR and a glyph,
// and the monitor's own codes around it.
inline constexpr std::size_t kFrameBytes = 2000 * 64 + 1024;

// How an attribute looks in a colour mode. In colour every attribute has
// its own colours, 07h light grey on black too, so that no cell takes the
// terminal's theme; in Monochrome there are no colours, and the invisible
// attributes (00h, 08h, 80h, 88h) give visible = false. NoColour shows a
// colour attribute by what a terminal without colours has: bold for a
// bright foreground, reverse for black on a colour, nothing at all for
// black on black.
CellStyle StyleOf(std::uint8_t attr, ColourMode colours, bool& visible);

// Whether a cell shows anything on a dark screen: a glyph that is not a
// blank, or a blank whose background is not black (or reversed, or
// underlined, in Monochrome).
bool CellShows(std::uint8_t ch, std::uint8_t attr, ColourMode colours);
// The lowest page row (1 to 25) with a cell that shows anything; 0 for none.
std::uint8_t LowestShowingRow(const std::uint8_t* page, ColourMode colours);

// Appends the frame that turns the region from shown into now. full: shown
// is not trusted (first draw, resize, resume): the region is erased from
// the pen's row down and every cell that is not a default blank is sent.
// Otherwise only cells that look different are sent. shown and now are
// 4000-byte pages.
void RenderPage(const std::uint8_t* shown, const std::uint8_t* now, bool full,
                const RenderOptions& options, TerminalPen& pen, RenderOutput& out);

// Appends what one page row needs that the terminal has just erased (a line
// scrolled in, in the default colours): every cell but a default blank.
void RenderErasedRow(const std::uint8_t* now, std::uint8_t row, const RenderOptions& options,
                     TerminalPen& pen, RenderOutput& out);

// Appends raw text (the monitor's own codes) or the cursor move to a cell.
void AppendBytes(RenderOutput& out, const char* text);
void AppendMove(RenderOutput& out, TerminalPen& pen, std::uint8_t row, std::uint8_t column);
// Appends the SGR that sets the style, nothing when it is already in force.
void AppendStyle(RenderOutput& out, TerminalPen& pen, const CellStyle& style,
                 ColourMode colours);

// The first page row the region shows: first_row when the monitor has
// chosen one, else as many bottom rows as the terminal has (1 when it has
// 25 rows or more).
std::uint8_t FirstShownRow(const RenderOptions& options);
// The last page row the region shows: as many rows from the first as the
// terminal has, 25 at most.
std::uint8_t LastShownRow(const RenderOptions& options);
