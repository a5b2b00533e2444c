// The renderer: page before and page after in, bytes out; the bytes are
// replayed through the model terminal.
#include "platform/terminal/TerminalRenderer.h"

#include <gtest/gtest.h>

#include <array>
#include <random>
#include <string>

#include "TerminalModel.h"
#include "platform/dos/CodePage.h"
#include "platform/pc/Machine.h"

namespace {

using Page = std::array<std::uint8_t, kVideoPageBytes>;

// Each cell is two bytes, the character at the even offset and its attribute after it. The array
// starts out uninitialised, so the loop has to set both bytes of each pair. The default 07h is
// light grey on black.
Page BlankPage(std::uint8_t attr = 0x07) {
    Page page;
    for (std::size_t i = 0; i < page.size(); i += 2) {
        page[i] = ' ';
        page[i + 1] = attr;
    }
    return page;
}

// Columns and rows count from 1, as on the PC screen: column 5, row 3 is byte (2 * 80 + 4) * 2 =
// 328. The text's size is used, not a terminating NUL, so code 0 can be put on the page too.
// Nothing stops at column 80: longer text would run on into the next row.
void Put(Page& page, int column, int row, const std::string& text, std::uint8_t attr) {
    for (std::size_t i = 0; i < text.size(); ++i) {
        const std::size_t at = (static_cast<std::size_t>(row - 1) * 80 + (column - 1 + i)) * 2;
        page[at] = static_cast<std::uint8_t>(text[i]);
        page[at + 1] = attr;
    }
}

// A page shaped like the listing: a double frame, a title bar, labels and
// two columns of fields in several colours.
Page ListingLikePage(int first_field) {
    // White on blue throughout, so the blanks between the fields share their background with the
    // text and the frame.
    Page page = BlankPage(0x1F);
    // A corner, 78 bars and a corner fill the 80 columns exactly. The frame spans rows 1 to 24 and
    // leaves row 25 outside it for the prompt.
    Put(page, 1, 1, "\xC9" + std::string(78, '\xCD') + "\xBB", 0x1E);
    for (int row = 2; row <= 23; ++row) {
        Put(page, 1, row, "\xBA", 0x1E);
        Put(page, 80, row, "\xBA", 0x1E);
    }
    Put(page, 1, 24, "\xC8" + std::string(78, '\xCD') + "\xBC", 0x1E);
    Put(page, 3, 2, "File: C:\\DATA\\CUSTOMER.DBF", 0x1B);
    // Sixteen fields go down each side on rows 6 to 21: i = 15 is at column 4, row 21, and i = 16
    // starts again at column 42, row 6. Pages made with first_field 1 and 33 therefore have the
    // same layout but different names in all 32 places.
    for (int i = 0; i < 32; ++i) {
        const int field = first_field + i;
        const int column = i < 16 ? 4 : 42;
        const int row = 6 + i % 16;
        Put(page, column, row, "FIELD_" + std::to_string(field), 0x1F);
        Put(page, column + 14, row, field % 3 == 0 ? "N" : "C", 0x1A);
        // The remainder keeps the number below 254, so at most three digits wide: field 33 gives
        // 231, field 64 gives 448 % 254 = 194.
        Put(page, column + 18, row, std::to_string(field * 7 % 254), 0x1F);
    }
    Put(page, 24, 25, "Any Key to Continue [ESC to Quit]", 0x70);
    return page;
}

// Draws one frame and returns its bytes. The pen is the caller's and is carried on from call to
// call: it holds what the terminal is known to have in force, so a second frame for the same
// terminal needs the pen the first one left. With full set the whole region is drawn, even where
// the two pages agree.
std::string Render(const Page& shown, const Page& now, bool full, const RenderOptions& options,
                   TerminalPen& pen) {
    // One buffer serves all calls; the bytes are copied into the returned string, so a later call
    // cannot change an earlier result.
    static char buffer[kFrameBytes];
    RenderOutput out{buffer, sizeof buffer, 0, false};
    RenderPage(shown.data(), now.data(), full, options, pen, out);
    EXPECT_FALSE(out.overflow);
    return std::string(buffer, out.length);
}

// The pen's row is a row of the page, not of the terminal. On 20 rows the region starts at page
// row 6, so a cursor on the terminal's top line has to be known to the pen as row 6, or the first
// move would be reckoned from the wrong place.
TerminalPen PenAtRegionTop(const RenderOptions& options) {
    TerminalPen pen;
    pen.row = FirstShownRow(options);
    return pen;
}

// Rows come before columns here, while the names of the cases give the size the other way round:
// "80x24" is Options(..., 24, 80).
RenderOptions Options(ColourMode colours, bool utf8, int rows, int columns) {
    RenderOptions options;
    options.colours = colours;
    options.utf8 = utf8;
    options.rows = static_cast<std::uint16_t>(rows);
    options.columns = static_cast<std::uint16_t>(columns);
    return options;
}

// The model after a whole draw of the page on a scribbled terminal.
TerminalModel DrawnWhole(const Page& page, const RenderOptions& options) {
    TerminalModel model(options.rows, options.columns);
    // Old output in all cells first: a cell that the draw leaves out keeps the scribble and shows
    // up in a comparison, where on a fresh model it could pass for a blank.
    model.Scribble();
    TerminalPen pen = PenAtRegionTop(options);
    // The page is given as both before and after, so there is no difference to send: whatever
    // arrives is due to the full flag alone.
    model.Feed(Render(page, page, true, options, pen));
    return model;
}

// The standard fixes the sequence of mt19937, so a seed gives the same page on each run and
// platform. The number of changes is an upper limit: a cell can be picked twice, or get the byte
// it already had.
Page Changed(const Page& page, unsigned seed, int changes) {
    Page result = page;
    std::mt19937 random(seed);
    for (int i = 0; i < changes; ++i) {
        // 80 * 25 = 2000 cells.
        const std::size_t cell = random() % 2000;
        result[cell * 2] = static_cast<std::uint8_t>(random());
        result[cell * 2 + 1] = static_cast<std::uint8_t>(random());
    }
    return result;
}

TEST(TerminalRenderer, ReplayOfAnUpdateGivesTheCellsOfAWholeDraw) {
    struct Case {
        const char* name;
        RenderOptions options;
        int changes;
    };
    const Case cases[] = {
        {"16 colours, UTF-8, 80x25, few changes", Options(ColourMode::Ansi16, true, 25, 80), 5},
        {"16 colours, UTF-8, 80x25, many changes", Options(ColourMode::Ansi16, true, 25, 80), 900},
        {"24-bit colour", Options(ColourMode::TrueColour, true, 25, 80), 300},
        {"monochrome", Options(ColourMode::Monochrome, true, 25, 80), 300},
        {"no colours", Options(ColourMode::NoColour, true, 25, 80), 300},
        {"ASCII fallback", Options(ColourMode::Ansi16, false, 25, 80), 300},
        {"80x24: the bottom rows", Options(ColourMode::Ansi16, true, 24, 80), 300},
        {"60x30: the left columns", Options(ColourMode::TrueColour, true, 30, 60), 300},
        {"120x40: room to spare", Options(ColourMode::Ansi16, true, 40, 120), 300},
    };
    const Page before = ListingLikePage(1);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (unsigned seed = 1; seed <= 3; ++seed) {
            const Page after = Changed(ListingLikePage(33), seed, c.changes);
            TerminalModel updated(c.options.rows, c.options.columns);
            updated.Scribble();
            TerminalPen pen = PenAtRegionTop(c.options);
            updated.Feed(Render(before, before, true, c.options, pen));
            updated.Feed(Render(before, after, false, c.options, pen));
            const TerminalModel whole = DrawnWhole(after, c.options);
            EXPECT_TRUE(updated.Faults().empty()) << updated.Faults().front();
            EXPECT_TRUE(whole.Faults().empty()) << whole.Faults().front();
            EXPECT_EQ(updated.FirstDifference(whole), "") << "seed " << seed;
        }
    }
}

// The model after the region is erased and each shown cell drawn by
// itself: put at its place, its style from a reset, its glyph. What a whole
// draw must look like, however its bytes are ordered.
TerminalModel DrawnCellByCell(const Page& page, const RenderOptions& options) {
    // The reference for a whole draw. It shares the look of a cell with the renderer (StyleOf,
    // AppendStyle and the glyph functions) but not RenderPage's order, moves or omissions, so a
    // difference points to those.
    TerminalModel model(options.rows, options.columns);
    model.Scribble();
    const int first = FirstShownRow(options);
    // The page has no more than 80 columns; on a wider terminal the rest stays erased.
    const int columns = options.columns < 80 ? options.columns : 80;
    // Home comes first because the erase starts at the cursor, and the reset comes before the
    // erase because terminals may fill erased cells with the background in force. On 60x30 this
    // also blanks the lines below the page's 25 rows.
    std::string bytes = "\x1b[H\x1b[0m\x1b[J";
    for (int row = first; row <= LastShownRow(options); ++row) {
        for (int column = 1; column <= columns; ++column) {
            const std::size_t at = (static_cast<std::size_t>(row - 1) * 80 + (column - 1)) * 2;
            bool visible = true;
            const CellStyle style = StyleOf(page[at + 1], options.colours, visible);
            char codes[128];
            RenderOutput out{codes, sizeof codes, 0, false};
            // A new pen for each cell knows no style, so the codes begin with a reset and nothing
            // is inherited from the cell before.
            TerminalPen pen;
            // An invisible cell becomes a space in the default style, whatever its character and
            // attribute bytes are.
            AppendStyle(out, pen, visible ? style : CellStyle{}, options.colours);
            char glyph[4] = {' ', 0, 0, 0};
            std::size_t glyph_length = 1;
            if (visible && options.utf8) {
                glyph_length = GlyphUtf8(page[at], glyph);
            } else if (visible) {
                glyph[0] = AsciiFallback(page[at]);
            }
            bytes += "\x1b[" + std::to_string(row - first + 1) + ";" + std::to_string(column) + "H";
            bytes += std::string(codes, out.length) + std::string(glyph, glyph_length);
        }
    }
    model.Feed(bytes);
    return model;
}

// A page in a few colours drawn colour by colour, one of many drawn in
// reading order: either way every cell looks as the page has it.
TEST(TerminalRenderer, WholeDrawShowsEveryCellAsThePageHasIt) {
    Page frame_round_text = ListingLikePage(1);
    Put(frame_round_text, 40, 6, "\xBA\xBA", 0x1E);  // the frame between two columns
    Put(frame_round_text, 10, 3, "under", 0x01);     // underlined in monochrome
    Put(frame_round_text, 20, 3, "   ", 0x70);       // blanks in reverse, on grey
    Put(frame_round_text, 30, 4, "  ", 0x00);        // blanks on black among blue
    const Page every_attribute = Changed(BlankPage(), 7, 4000);  // far more than 16 styles
    struct Case {
        const char* name;
        RenderOptions options;
    };
    const Case cases[] = {
        {"16 colours", Options(ColourMode::Ansi16, true, 25, 80)},
        {"24-bit colour", Options(ColourMode::TrueColour, true, 25, 80)},
        {"monochrome", Options(ColourMode::Monochrome, true, 25, 80)},
        {"no colours", Options(ColourMode::NoColour, true, 25, 80)},
        {"ASCII fallback", Options(ColourMode::TrueColour, false, 25, 80)},
        {"80x24: the bottom rows", Options(ColourMode::TrueColour, true, 24, 80)},
        {"60x30: the left columns", Options(ColourMode::Ansi16, true, 30, 60)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Page* pages[] = {&frame_round_text, &every_attribute};
        for (const Page* page : pages) {
            const TerminalModel drawn = DrawnWhole(*page, c.options);
            EXPECT_TRUE(drawn.Faults().empty()) << drawn.Faults().front();
            EXPECT_EQ(drawn.FirstDifference(DrawnCellByCell(*page, c.options)), "");
        }
    }
}

// A colour code says only what changes from the pen in force, and a blank,
// which shows only its background, takes the foreground in force.
TEST(TerminalRenderer, ColourCodesSayOnlyWhatChanges) {
    const RenderOptions options = Options(ColourMode::Ansi16, true, 25, 80);
    const Page before = BlankPage(0x17);
    Page after = before;
    Put(after, 1, 1, "A", 0x1E);  // yellow on blue: the foreground changes
    Put(after, 2, 1, " ", 0x1F);  // a blank on blue, as shown: not sent
    Put(after, 3, 1, "B", 0x1E);  // the pen's colours: no code
    Put(after, 4, 1, " ", 0x70);  // a blank on grey: the background alone
    Put(after, 5, 1, "C", 0x7F);  // white on grey: the foreground alone
    TerminalPen pen;
    bool visible = true;
    pen.style = StyleOf(0x17, options.colours, visible);
    pen.style_known = true;
    EXPECT_EQ(Render(before, after, false, options, pen), "\x1b[93mA\x1b[CB\x1b[47m \x1b[97mC");
}

// The expected bytes start from a pen at column 1, row 1: two lines down to row 3, then to column
// 5 by its absolute number. For a run the cursor advances by itself, so the move comes once.
TEST(TerminalRenderer, SendsOnlyWhatChanged) {
    struct Case {
        const char* name;
        std::string text;  // written at column 5, row 3, attribute 07h
        std::string expected;
    };
    const Case cases[] = {
        {"nothing changed", "", ""},
        {"one cell", "X", "\x1b[2B\x1b[5GX"},
        {"a run of cells: one move", "XYZ", "\x1b[2B\x1b[5GXYZ"},
        {"a glyph above 7Fh as UTF-8", "\xC4", "\x1b[2B\x1b[5G\xE2\x94\x80"},
    };
    const RenderOptions options = Options(ColourMode::Ansi16, true, 25, 80);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Page before = BlankPage();
        Page after = before;
        Put(after, 5, 3, c.text, 0x07);
        TerminalPen pen;
        // With this style known, cells of 07h need no colour code. A pen that knows no style would
        // send a reset and both colours before the X.
        pen.style = CellStyle{7, 0, 0};  // light grey on black is in force
        pen.style_known = true;
        EXPECT_EQ(Render(before, after, false, options, pen), c.expected);
    }
}

TEST(TerminalRenderer, SkipsMovesAndColoursAlreadyRight) {
    const RenderOptions options = Options(ColourMode::Ansi16, true, 25, 80);
    const Page before = BlankPage(0x17);
    Page after = before;
    Put(after, 1, 2, "AB", 0x1E);
    Put(after, 4, 2, "C", 0x1E);   // one unchanged blank between: passed over
    Put(after, 70, 2, "D", 0x1E);  // far away: a move, no colour code
    Put(after, 1, 3, "E", 0x1E);   // the next row's first column
    TerminalPen pen;
    pen.style_known = true;
    EXPECT_EQ(Render(before, after, false, options, pen),
              "\r\n\x1b[93;44mAB\x1b[CC\x1b[70GD\r\nE");
}

// A cell whose bytes change but whose look does not is not sent; one whose
// look changes is, however little its bytes do.
TEST(TerminalRenderer, UpdateSendsACellOnlyWhenItsLookChanges) {
    struct Case {
        const char* name;
        RenderOptions options;
        std::uint8_t ch_before, attr_before, ch_after, attr_after;
        std::string expected;  // for the cell at column 5, row 3
    };
    const RenderOptions colour = Options(ColourMode::Ansi16, true, 25, 80);
    const RenderOptions mono = Options(ColourMode::Monochrome, true, 25, 80);
    const RenderOptions ascii = Options(ColourMode::Ansi16, false, 25, 80);
    const Case cases[] = {
        {"a space and NUL alike: both blanks", colour, ' ', 0x17, 0x00, 0x17, ""},
        {"blanks whose foregrounds differ", colour, ' ', 0x17, ' ', 0x1E, ""},
        {"nothing shows either way", mono, 'A', 0x00, 'B', 0x00, ""},
        {"nothing shows in either attribute", mono, 'A', 0x08, 'B', 0x80, ""},
        {"one stand-in for two glyphs", ascii, 0xC4, 0x17, '-', 0x17, ""},
        {"one glyph for another", colour, 'A', 0x17, 'B', 0x17, "\x1b[2B\x1b[5GB"},
        {"a space for a letter", colour, 'A', 0x17, ' ', 0x17, "\x1b[2B\x1b[5G "},
        {"a letter made visible", mono, 'A', 0x00, 'A', 0x07, "\x1b[2B\x1b[5GA"},
        {"the same glyph brighter", colour, 'A', 0x17, 'A', 0x1F, "\x1b[2B\x1b[5G\x1b[97mA"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Page before = BlankPage(0x17);
        Page after = before;
        // Column 5, row 3 counted from 0: row 2, column 4, byte 328.
        const std::size_t at = (2 * 80 + 4) * 2;
        before[at] = c.ch_before;
        before[at + 1] = c.attr_before;
        after[at] = c.ch_after;
        after[at + 1] = c.attr_after;
        TerminalPen pen;
        bool visible = true;
        // StyleOf is asked in the case's own mode, as the style for 17h is a pair of colours in
        // one and plain default in monochrome. Any colour code in the result then comes from the
        // changed cell.
        pen.style = StyleOf(0x17, c.options.colours, visible);  // the page's colours are in force
        pen.style_known = true;
        EXPECT_EQ(Render(before, after, false, c.options, pen), c.expected);
    }
}

// The PC's colours as the terminal shows them: in 24-bit colour its own
// palette (brown is AA5500, not a dark yellow; the bright colours add 55h),
// in 16 colours the ANSI colour of the same name (the PC counts blue, green,
// red; ANSI red, green, blue).
TEST(TerminalRenderer, PcColoursAsTheTerminalShowsThem) {
    struct Case {
        std::uint8_t colour;
        const char* rgb;
        const char* ansi;
    };
    const Case cases[] = {
        {0x0, "#000000", "ansi 0"},  {0x1, "#0000AA", "ansi 4"},  {0x4, "#AA0000", "ansi 1"},
        {0x6, "#AA5500", "ansi 3"},  {0x7, "#AAAAAA", "ansi 7"},  {0x8, "#555555", "ansi 8"},
        {0x9, "#5555FF", "ansi 12"}, {0xE, "#FFFF55", "ansi 11"}, {0xF, "#FFFFFF", "ansi 15"},
    };
    Page page = BlankPage();
    for (const Case& c : cases) Put(page, 1 + c.colour, 1, "X", c.colour);  // on black
    const TerminalModel rgb = DrawnWhole(page, Options(ColourMode::TrueColour, true, 25, 80));
    const TerminalModel ansi = DrawnWhole(page, Options(ColourMode::Ansi16, true, 25, 80));
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.colour));
        EXPECT_EQ(rgb.At(0, c.colour).foreground, c.rgb);
        EXPECT_EQ(ansi.At(0, c.colour).foreground, c.ansi);
    }
}

// The low four bits are the foreground, the next three the background and the top bit blinking.
// For 1Bh, foreground 11 is ANSI 14, sent as 96, and background 1 is ANSI 4, sent as 44. EFh gives
// blink (5), white (97) and brown (43).
TEST(TerminalRenderer, AttributesAsColourCodes) {
    struct Case {
        const char* name;
        std::uint8_t attr;
        ColourMode colours;
        std::string expected;  // the whole frame for one 'X' at column 1, row 1
    };
    const Case cases[] = {
        {"07h: light grey on black, not the terminal's own", 0x07, ColourMode::Ansi16,
         "\x1b[0;37;40mX"},
        {"87h: light grey on black, blinking", 0x87, ColourMode::Ansi16, "\x1b[0;5;37;40mX"},
        {"light cyan on blue", 0x1B, ColourMode::Ansi16, "\x1b[0;96;44mX"},
        {"red on cyan", 0x34, ColourMode::Ansi16, "\x1b[0;31;46mX"},
        {"blinking white on brown", 0xEF, ColourMode::Ansi16, "\x1b[0;5;97;43mX"},
        {"black on grey", 0x70, ColourMode::Ansi16, "\x1b[0;30;47mX"},
        {"24-bit: yellow on blue", 0x1E, ColourMode::TrueColour,
         "\x1b[0;38;2;255;255;85;48;2;0;0;170mX"},
        {"24-bit: brown is AA5500", 0x06, ColourMode::TrueColour,
         "\x1b[0;38;2;170;85;0;48;2;0;0;0mX"},
        {"24-bit: 07h is AAAAAA on black", 0x07, ColourMode::TrueColour,
         "\x1b[0;38;2;170;170;170;48;2;0;0;0mX"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Page before = BlankPage(0x00);
        Page after = before;
        Put(after, 1, 1, "X", c.attr);
        // A new pen stands at column 1, row 1 with no known style: no move is sent, and the code
        // starts with 0 to clear whatever was in force.
        TerminalPen pen;
        EXPECT_EQ(Render(before, after, false, Options(c.colours, true, 25, 80), pen), c.expected);
    }
}

// Monochrome keeps to the terminal's own two colours and expresses the attribute by flags alone,
// so both colours are the default in each case, reverse included.
TEST(TerminalRenderer, MonochromeAttributes) {
    struct Case {
        std::uint8_t attr;
        bool visible;
        std::uint8_t flags;
    };
    const Case cases[] = {
        {0x07, true, 0},
        {0x0F, true, kStyleBold},
        {0x01, true, kStyleUnderline},
        {0x09, true, kStyleUnderline | kStyleBold},
        {0x70, true, kStyleReverse},
        {0x87, true, kStyleBlink},
        {0x00, false, 0},
        {0x08, false, 0},
        {0x80, false, 0},
        {0x88, false, 0},
        {0x1F, true, kStyleBold},  // a colour attribute: just its intensity
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.attr));
        // Starts as the opposite of the expected value, so the check fails if StyleOf leaves it
        // unset.
        bool visible = !c.visible;
        const CellStyle style = StyleOf(c.attr, ColourMode::Monochrome, visible);
        EXPECT_EQ(visible, c.visible);
        EXPECT_EQ(style.flags, c.flags);
        EXPECT_EQ(style.foreground, kDefaultColour);
        EXPECT_EQ(style.background, kDefaultColour);
    }
    // On the terminal: an invisible cell shows nothing, the rest their flags.
    Page page = BlankPage();
    Put(page, 1, 1, "A", 0x00);
    Put(page, 2, 1, "B", 0x01);
    Put(page, 3, 1, "C", 0x70);
    const TerminalModel model = DrawnWhole(page, Options(ColourMode::Monochrome, true, 25, 80));
    EXPECT_EQ(model.At(0, 0).glyph, " ");
    EXPECT_TRUE(model.At(0, 1).underline);
    EXPECT_TRUE(model.At(0, 2).reverse);
    EXPECT_EQ(model.At(0, 2).foreground, "default");
}

// A colour page on a terminal without colours: a bright foreground bold,
// black on a colour reversed, black on black not shown; never underlined,
// whatever the foreground.
TEST(TerminalRenderer, ColoursOnATerminalWithoutThem) {
    struct Case {
        std::uint8_t attr;
        bool visible;
        std::uint8_t flags;
    };
    const Case cases[] = {
        {0x07, true, 0},
        {0x09, true, kStyleBold},     // light blue on black: not underlined
        {0x01, true, 0},              // blue on black
        {0x1F, true, kStyleBold},     // white on blue
        {0x70, true, kStyleReverse},  // black on grey: the prompt
        {0x8C, true, kStyleBlink | kStyleBold},
        {0x00, false, 0},
        {0x08, true, kStyleBold},     // dark grey on black
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.attr));
        bool visible = !c.visible;
        const CellStyle style = StyleOf(c.attr, ColourMode::NoColour, visible);
        EXPECT_EQ(visible, c.visible);
        EXPECT_EQ(style.flags, c.flags);
        EXPECT_EQ(style.foreground, kDefaultColour);
        EXPECT_EQ(style.background, kDefaultColour);
    }
}

// The cell number's low byte is the character, so the 2000 cells go through all 256 codes at least
// seven times. As 7 is odd, the attributes take all 256 values as well.
TEST(TerminalRenderer, AsciiFallbackSendsNoByteAbove7Fh) {
    Page page;
    for (std::size_t i = 0; i < 2000; ++i) {
        page[i * 2] = static_cast<std::uint8_t>(i);
        page[i * 2 + 1] = static_cast<std::uint8_t>(i * 7);
    }
    const RenderOptions options = Options(ColourMode::Ansi16, false, 25, 80);
    TerminalPen pen = PenAtRegionTop(options);
    const std::string bytes = Render(BlankPage(), page, true, options, pen);
    // The cast matters where char is signed: a byte such as C4h would be negative there and pass
    // as less than 80h.
    for (char ch : bytes) ASSERT_LT(static_cast<unsigned char>(ch), 0x80);

    Page frame = BlankPage();
    Put(frame, 1, 1, "\xDA\xC4\xBF\xB3\xC9\xCD\xBB\xBA", 0x07);
    const TerminalModel model = DrawnWhole(frame, options);
    EXPECT_EQ(model.Row(0).substr(0, 8), "+-+|+=+|");
}

TEST(TerminalRenderer, ControlBytesOnThePageAreGlyphs) {
    // A field name holding ESC [ 2 J and a BEL, and a CSI colour sequence.
    Page page = ListingLikePage(1);
    // The literal is split after \x9b because a hex escape takes in all the hex digits that
    // follow, and "31" would become part of it. The nine characters fill columns 4 to 12 and cover
    // the name FIELD_1.
    Put(page, 4, 6, "\x1b[2J\x07\x9b" "31m", 0x1F);
    const RenderOptions options = Options(ColourMode::Ansi16, true, 25, 80);
    const TerminalModel model = DrawnWhole(page, options);
    EXPECT_TRUE(model.Faults().empty()) << model.Faults().front();
    // Row gives UTF-8, so 19 counts bytes, not cells: the first 12 cells are a frame bar of 3
    // bytes, 2 spaces, an arrow of 3, "[2J", a bullet of 3, a cent sign of 2 and "31m".
    EXPECT_EQ(model.Row(5).substr(0, 19),
              "\xE2\x95\x91  \xE2\x86\x90[2J\xE2\x80\xA2\xC2\xA2" "31m");
    // Everything else is as the page has it.
    const TerminalModel plain = DrawnWhole(ListingLikePage(1), options);
    for (int row = 0; row < 25; ++row) {
        if (row != 5) {
            EXPECT_EQ(model.Row(row), plain.Row(row)) << "row " << row + 1;
        }
    }
}

// Twenty lines hold page rows 6 to 25. Sixty columns cut the text that starts at column 55 after
// six characters, "right ", whose last space is the one before "edge".
TEST(TerminalRenderer, SmallTerminalShowsTheBottomRowsAndLeftColumns) {
    Page page = BlankPage();
    for (int row = 1; row <= 25; ++row) {
        Put(page, 1, row, "row " + std::to_string(row), 0x07);
        Put(page, 55, row, "right edge" + std::to_string(row), 0x07);
    }
    const RenderOptions options = Options(ColourMode::Ansi16, true, 20, 60);
    const TerminalModel model = DrawnWhole(page, options);
    EXPECT_TRUE(model.Faults().empty()) << model.Faults().front();
    EXPECT_EQ(model.Row(0), "row 6" + std::string(49, ' ') + "right ");
    EXPECT_EQ(model.Row(19), "row 25" + std::string(48, ' ') + "right ");
}

// A whole draw over old output leaves every cell of the region in the
// page's own colours: blanks of 07h and 00h on black, not on the
// terminal's background, whatever theme it has.
TEST(TerminalRenderer, WholeDrawLeavesNoCellInTheTerminalsColours) {
    struct Case {
        const char* name;
        ColourMode colours;
        const char* black;  // the model's name for a black background
    };
    const Case cases[] = {
        {"16 colours", ColourMode::Ansi16, "ansi 0"},
        {"24-bit colour", ColourMode::TrueColour, "#000000"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Page page = BlankPage();
        Put(page, 1, 1, "0700h", 0x07);
        Put(page, 1, 2, "     ", 0x00);
        // A cell that was merely erased after a reset would have the background "default", which
        // no case accepts; black has to be set as a colour.
        const TerminalModel model = DrawnWhole(page, Options(c.colours, true, 25, 80));
        EXPECT_TRUE(model.Faults().empty()) << model.Faults().front();
        EXPECT_EQ(model.Row(0), "0700h" + std::string(75, ' '));
        for (int row = 1; row < 25; ++row) EXPECT_EQ(model.Row(row), std::string(80, ' '));
        for (int row = 0; row < 25; ++row) {
            for (int column = 0; column < 80; ++column) {
                ASSERT_EQ(model.At(row, column).background, c.black) << row + 1 << ", " << column + 1;
            }
        }
        EXPECT_NE(model.At(0, 0).foreground, "default");
    }
}

// The rows that show something on a dark screen, as the monitor looks for
// the lowest to put the shell's line below it.
TEST(TerminalRenderer, LowestRowThatShowsAnything) {
    struct Case {
        const char* name;
        ColourMode colours;
        int row;                 // where a cell is put, 0 for none
        std::string text;
        std::uint8_t attr;
        int lowest;
    };
    const Case cases[] = {
        {"a blank page", ColourMode::Ansi16, 0, "", 0x07, 0},
        {"a letter on row 21", ColourMode::Ansi16, 21, "x", 0x07, 21},
        {"blanks in white on black", ColourMode::Ansi16, 23, "   ", 0x0F, 0},
        {"a code 0 on black", ColourMode::Ansi16, 23, std::string(1, '\0'), 0x07, 0},
        {"a blank on grey, row 25", ColourMode::TrueColour, 25, " ", 0x70, 25},
        {"a blank in reverse, monochrome", ColourMode::Monochrome, 24, " ", 0x70, 24},
        {"a letter made invisible, monochrome", ColourMode::Monochrome, 24, "x", 0x00, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Page page = BlankPage();
        // The text is a std::string with its own length, so the case of code 0 does write a cell
        // instead of ending at once.
        if (c.row != 0) Put(page, 40, c.row, c.text, c.attr);
        EXPECT_EQ(LowestShowingRow(page.data(), c.colours), c.lowest);
    }
}

}  // namespace
