// The drawing layer: attribute bytes, filled rectangles, boxes, lines and
// positioned and centred text, each compared with the picture it must leave.
#include "screen/Drawing.h"

#include <gtest/gtest.h>

#include <string>

#include "ScreenFixture.h"

namespace {

using screen_test::AttrMask;
using screen_test::LetterString;
using screen_test::Letters;
using screen_test::Picture;
using screen_test::PokeRect;
using screen_test::ScreenTest;

using Drawing = ScreenTest;

// Draws through the library on a simulated machine and compares the whole page, once as text and
// once as a mask of a single attribute. Both views are needed because Picture trims trailing
// blanks, so a blank cell in the wrong colour shows up only in the mask. Many tests first lay
// shade or dots with PokeRect, which makes written blanks and untouched cells tell apart. Tests
// that loop over a table restart the machine for each row, since the fixture's own set-up runs
// once per test.
constexpr std::uint8_t kShade = 176;  // ░, laid under a drawing so that its blanks show

// 80 marks for one row: '#' in columns first to last, '.' elsewhere.
std::string Marks(int first, int last) {
    // Marks(70, 80) gives 69 dots and 11 marks, and Marks(1, 0) skips the loop and gives a row of
    // dots, which the tables use for an untouched row. Columns must lie in 1 to 80, as the index
    // is not checked.
    std::string row(80, '.');
    for (int column = first; column <= last; ++column) row[column - 1] = '#';
    return row;
}

// The shade character takes several bytes in UTF-8, so it is appended as a string;
// std::string(count, ch) can repeat just one byte.
std::string Shade(int count) {
    std::string text;
    for (int i = 0; i < count; ++i) text += "░";
    return text;
}

// The last row tells a bitwise OR from an addition: 0xF0 | 0xFF is 0xFF, while 255 * 16 + 255 is
// 0x10EF and would leave 0xEF. In the third row 16 * 16 is 256, whose low eight bits are 0, so
// just the 7 remains.
TEST(MakeAttr, PutsTheBackgroundInTheHighHalfAndKeepsTheLowEightBits) {
    struct Case {
        std::uint8_t fg;
        std::uint8_t bg;
        std::uint8_t attr;
    } const cases[] = {
        {15, 1, 0x1F},    // white on blue
        {138, 0, 138},    // blinking light green on black
        {7, 16, 0x07},    // the background's bit 4 is lost
        {20, 0, 20},      // the foreground's bit 4 lands in the background half
        {0, 7, 0x70},
        {14, 4, 0x4E},
        {255, 255, 0xFF},
    };
    for (const Case& c : cases) {
        // Without the casts a std::uint8_t would be printed as a character instead of a number.
        SCOPED_TRACE(testing::Message() << "fg " << int(c.fg) << ", bg " << int(c.bg));
        EXPECT_EQ(MakeAttr(c.fg, c.bg), c.attr);
    }
}

// The rectangle is inclusive at both ends: columns 2 to 5 and rows 2 to 3 make eight cells. The
// shade right of them keeps the blanks from being trimmed out of the picture.
TEST_F(Drawing, FillRectBlanksItsRowsInThePairsColours) {
    PokeRect(1, 1, 10, 4, kShade, 0x07);
    FillRect(2, 2, 5, 3, 14, 1);
    EXPECT_EQ(Picture(), Shade(10) + "\n" +
                             "░    ░░░░░\n"
                             "░    ░░░░░\n" +
                             Shade(10));
    // 0x1E is foreground 14 on background 1, that is 1 * 16 + 14.
    EXPECT_EQ(AttrMask(0x1E, 4, 10),
              "..........\n"
              ".####.....\n"
              ".####.....\n"
              "..........");
}

// The clamp comes before the width is taken: columns 81 to 120 become 81 to 80, which is width 0,
// so nothing is drawn. Columns 9 to 3 give width -5, which must also count as empty and not wrap
// round to a large number.
TEST_F(Drawing, FillRectClampsOnlyItsRightColumnAndDrawsNothingWhenEmpty) {
    struct Case {
        const char* name;
        std::int16_t x1, y1, x2, y2;
        std::string rows[3];  // attribute marks of rows 1 to 3
    } const cases[] = {
        {"right column past 80", 70, 1, 95, 1, {Marks(70, 80), Marks(1, 0), Marks(1, 0)}},
        {"three rows", 78, 1, 200, 3, {Marks(78, 80), Marks(78, 80), Marks(78, 80)}},
        {"y2 above y1", 2, 3, 10, 2, {Marks(1, 0), Marks(1, 0), Marks(1, 0)}},
        {"width 0", 5, 1, 4, 3, {Marks(1, 0), Marks(1, 0), Marks(1, 0)}},
        {"width 0 after the clamp", 81, 1, 120, 2, {Marks(1, 0), Marks(1, 0), Marks(1, 0)}},
        {"negative width", 9, 1, 3, 3, {Marks(1, 0), Marks(1, 0), Marks(1, 0)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        screen_test::StartOn(AdapterModel::Vga, 3);
        FillRect(c.x1, c.y1, c.x2, c.y2, 14, 1);
        EXPECT_EQ(AttrMask(0x1E, 3, 80), c.rows[0] + "\n" + c.rows[1] + "\n" + c.rows[2]);
        // A row of the mask is 80 marks and a newline, 81 characters, so row 4 starts at index 3 *
        // 81 = 243. From there on a '.' would be a cell that has lost the 0x07 it had after the
        // start.
        EXPECT_EQ(AttrMask(0x07, 25, 80).find('.', 3 * 81), std::string::npos)
            << "a cell below row 3 changed";
    }
}

// The shade laid inside must survive, because DrawBox paints the frame and leaves the interior
// alone. Row 25 lies below the box and keeps its old attribute.
TEST_F(Drawing, DrawBoxOverTheWholeScreenInStyle3) {
    PokeRect(2, 2, 79, 23, kShade, 0x07);
    DrawBox(1, 1, 80, 24, 15, 1, 3);
    const std::string shade_row = "║" + Shade(78) + "║";
    std::string expected = "╓──────────────────────────────────────────────────────────────────────────────╖\n";
    for (int row = 2; row <= 23; ++row) expected += shade_row + "\n";
    expected += "╙──────────────────────────────────────────────────────────────────────────────╜";
    EXPECT_EQ(Picture(), expected);
    EXPECT_EQ(AttrMask(0x1F, 25, 80),
              Marks(1, 80) + "\n" + [] {
                  // In rows 2 to 23 just columns 1 and 80 carry the box's colours; the 78 cells
                  // between them still have the shade's 0x07.
                  std::string sides;
                  for (int row = 2; row <= 23; ++row) sides += "#" + std::string(78, '.') + "#\n";
                  return sides;
              }() + Marks(1, 80) + "\n" + Marks(1, 0));
}

// Styles 1 to 4 choose a set of line characters, and any other style in the table is itself the
// character for all six pieces, so 42 draws asterisks. Style 258 is 0x102: its low byte is 2, yet
// it draws character 2 and not the double lines of style 2, so the choice must be made before the
// value is cut to a byte.
TEST_F(Drawing, DrawBoxTakesItsSixCharactersFromTheStyle) {
    struct Case {
        std::uint16_t style;
        const char* picture;
    } const cases[] = {
        {0, ""},
        {1, "\n ┌────┐\n │    │\n │    │\n └────┘"},
        {2, "\n ╔════╗\n ║    ║\n ║    ║\n ╚════╝"},
        {3, "\n ╓────╖\n ║    ║\n ║    ║\n ╙────╜"},
        {4, "\n ╒════╕\n │    │\n │    │\n ╘════╛"},
        {5, "\n ♣♣♣♣♣♣\n ♣    ♣\n ♣    ♣\n ♣♣♣♣♣♣"},
        {42, "\n ******\n *    *\n *    *\n ******"},
        {177, "\n ▒▒▒▒▒▒\n ▒    ▒\n ▒    ▒\n ▒▒▒▒▒▒"},
        {258, "\n ☻☻☻☻☻☻\n ☻    ☻\n ☻    ☻\n ☻☻☻☻☻☻"},  // the whole word is compared
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "style " << c.style);
        screen_test::StartOn(AdapterModel::Vga, 3);
        DrawBox(2, 2, 7, 5, 14, 1, c.style);
        EXPECT_EQ(Picture(), c.picture);
        // The mask is the same for all styles, 0 included: there the picture is empty, but the
        // frame's cells still take the box's colours.
        EXPECT_EQ(AttrMask(0x1E, 6, 8),
                  "........\n"
                  ".######.\n"
                  ".#....#.\n"
                  ".#....#.\n"
                  ".######.\n"
                  "........");
    }
}

// Where pieces share a cell, the picture shows which was drawn last: the bottom row replaces the
// top one, and the right side replaces the left. With crossed corners, such as columns 6 and 3,
// the pieces still land on the columns they were given and the line between them is empty.
TEST_F(Drawing, DegenerateBoxesLetLaterPiecesWin) {
    struct Case {
        const char* name;
        std::int16_t x1, y1, x2, y2;
        const char* picture;
    } const cases[] = {
        {"two columns wide", 3, 2, 4, 5, "\n  ┌┐\n  ││\n  ││\n  └┘"},
        {"two rows high", 3, 2, 8, 3, "\n  ┌────┐\n  └────┘"},
        {"one row high", 3, 2, 8, 2, "\n  └────┘"},
        {"bottom row above the top", 3, 4, 8, 2, "\n  └────┘\n\n  ┌────┐"},
        {"one column wide", 5, 2, 5, 4, "\n    ┐\n    │\n    ┘"},
        {"right column left of the left", 6, 2, 3, 3, "\n  ┐  ┌\n  ┘  └"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        screen_test::StartOn(AdapterModel::Vga, 3);
        // Foreground 7 on 0 is the attribute the screen already has, so this test judges the
        // characters alone.
        DrawBox(c.x1, c.y1, c.x2, c.y2, 7, 0, 1);
        EXPECT_EQ(Picture(), c.picture);
    }
}

// The inside runs from x1 + 1 to x2 - 1 and from y1 + 1 to y2 - 1. For columns 2 to 3 that is 3 to
// 2, so a box two wide or two high has no inside, and the blanking must not spill over the frame
// or the shade beside it.
TEST_F(Drawing, DrawFilledBoxBlanksTheInsideInThePairsColours) {
    struct Case {
        const char* name;
        std::int16_t x1, y1, x2, y2;
        const char* picture;
        const char* mask;
    } const cases[] = {
        {"four by six", 2, 2, 7, 5,
         "░░░░░░░░░░\n"
         "░╔════╗░░░\n"
         "░║    ║░░░\n"
         "░║    ║░░░\n"
         "░╚════╝░░░\n"
         "░░░░░░░░░░",
         "..........\n"
         ".######...\n"
         ".######...\n"
         ".######...\n"
         ".######...\n"
         ".........."},
        {"two columns wide", 2, 2, 3, 5,
         "░░░░░░░░░░\n"
         "░╔╗░░░░░░░\n"
         "░║║░░░░░░░\n"
         "░║║░░░░░░░\n"
         "░╚╝░░░░░░░\n"
         "░░░░░░░░░░",
         "..........\n"
         ".##.......\n"
         ".##.......\n"
         ".##.......\n"
         ".##.......\n"
         ".........."},
        {"two rows high", 2, 2, 7, 3,
         "░░░░░░░░░░\n"
         "░╔════╗░░░\n"
         "░╚════╝░░░\n"
         "░░░░░░░░░░\n"
         "░░░░░░░░░░\n"
         "░░░░░░░░░░",
         "..........\n"
         ".######...\n"
         ".######...\n"
         "..........\n"
         "..........\n"
         ".........."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        screen_test::StartOn(AdapterModel::Vga, 3);
        PokeRect(1, 1, 10, 6, kShade, 0x07);
        DrawFilledBox(c.x1, c.y1, c.x2, c.y2, 15, 1, 2);
        EXPECT_EQ(Picture(), c.picture);
        // Unlike a plain DrawBox, the mask is solid, because the blanked inside takes the same
        // attribute as the frame.
        EXPECT_EQ(AttrMask(0x1F, 6, 10), c.mask);
    }
}

// Styles 3 and 4 mix the two kinds, as the boxes of those styles do: 3 is single across and double
// down, 4 the reverse. Style 2 is double both ways, and the other values tried, 0, 5 and 255 among
// them, fall back to single lines.
TEST_F(Drawing, LinesAreSingleOrDoubleByStyle) {
    struct Case {
        std::uint8_t style;
        const char* across;  // the horizontal line, columns 3 to 6 of row 1
        const char* down;    // the vertical line, column 1 of rows 3 to 5
    } const cases[] = {
        {0, "  ────", "│\n│\n│"},   {1, "  ────", "│\n│\n│"},   {2, "  ════", "║\n║\n║"},
        {3, "  ────", "║\n║\n║"},   {4, "  ════", "│\n│\n│"},   {5, "  ────", "│\n│\n│"},
        {255, "  ────", "│\n│\n│"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "style " << int(c.style));
        screen_test::StartOn(AdapterModel::Vga, 3);
        DrawHLine(3, 6, 1, 14, 1, c.style);
        DrawVLine(1, 3, 5, 14, 1, c.style);
        // Row 2 lies between the two lines and stays blank, hence the two newlines.
        EXPECT_EQ(Picture(), std::string(c.across) + "\n\n" + c.down);
        EXPECT_EQ(AttrMask(0x1E, 6, 7),
                  "..####.\n"
                  ".......\n"
                  "#......\n"
                  "#......\n"
                  "#......\n"
                  ".......");
    }
}

// Going from 10 to 5 must cover the same six cells as from 5 to 10, both ends included, and equal
// ends leave one cell.
TEST_F(Drawing, LineEndsComeInEitherOrder) {
    struct Case {
        const char* name;
        bool across;
        std::uint8_t from, to;
        const char* picture;
    } const cases[] = {
        {"across, left to right", true, 5, 10, "    ──────"},
        {"across, right to left", true, 10, 5, "    ──────"},
        {"across, one cell", true, 7, 7, "      ─"},
        {"down, top to bottom", false, 4, 9, "\n\n\n  │\n  │\n  │\n  │\n  │\n  │"},
        {"down, bottom to top", false, 9, 4, "\n\n\n  │\n  │\n  │\n  │\n  │\n  │"},
        {"down, one cell", false, 2, 2, "\n  │"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        screen_test::StartOn(AdapterModel::Vga, 3);
        if (c.across) {
            DrawHLine(c.from, c.to, 1, 7, 0, 1);
        } else {
            DrawVLine(3, c.from, c.to, 7, 0, 1);
        }
        EXPECT_EQ(Picture(), c.picture);
    }
}

// The low bytes of 0x010E and 0x0201 are 14 and 1, which make 0x1E. Of the 85 letters 80 fill row
// 1 and five go on at column 1 of row 2; the five dots left there show that the text stops on
// time.
TEST_F(Drawing, WriteAtGoesOnPastColumn80InTheLowBytesOfItsColours) {
    PokeRect(1, 2, 10, 2, '.', 0x07);
    WriteAt(1, 1, 0x010E, 0x0201, Letters(85));
    EXPECT_EQ(Picture(), LetterString(0, 80) + "\n" + LetterString(80, 5) + ".....");
    EXPECT_EQ(AttrMask(0x1E, 3, 80), Marks(1, 80) + "\n" + Marks(1, 5) + "\n" + Marks(1, 0));
}

// 0x0103 becomes column 3 and 0x0202 becomes row 2.
TEST_F(Drawing, WriteAtTakesTheLowByteOfColumnAndRowAndWritesNothingForAnEmptyText) {
    WriteAt(0x0103, 0x0202, 7, 0, "Hi");
    WriteAt(1, 1, 7, 0, "");
    EXPECT_EQ(Picture(), "\n  Hi");
}

// The text starts at left plus half the spare cells, rounded down: 33 characters in 80 leave 47,
// half is 23, so column 24. ABC in 41 to 80 leaves 37, half is 18, so column 59. When there is no
// spare, or the span is empty or reversed, the text starts at left and is written in full, even
// past right.
TEST_F(Drawing, WriteCentredPutsTheSpareCellOnTheRightAndLeavesTheSpanAlone) {
    struct Case {
        const char* name;
        std::uint8_t left, right;
        ShortText<> text;
        int start;  // the column the text must start at
    } const cases[] = {
        {"33 in 1 to 80", 1, 80, Letters(33), 24},
        {"4 in 1 to 10", 1, 10, "ABCD", 4},
        {"5 in 1 to 10", 1, 10, "ABCDE", 3},
        {"10 in 1 to 10", 1, 10, Letters(10), 1},
        {"12 in 1 to 10 runs past the right", 1, 10, Letters(12), 1},
        {"one in one column", 20, 20, "X", 20},
        {"right left of left", 10, 5, "AB", 10},
        {"empty span", 30, 29, "AB", 30},
        {"odd spare in 41 to 80", 41, 80, "ABC", 59},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        screen_test::StartOn(AdapterModel::Vga, 3);
        // Dots under the text reveal any padding: a blank written into the span would replace one.
        PokeRect(1, 3, 80, 3, '.', 0x07);
        WriteCentred(c.left, c.right, 3, 14, 1, c.text);
        // The text carries its length beside its characters, so the copy goes by that length and
        // looks for no terminator.
        std::string text(reinterpret_cast<const char*>(c.text.chars), c.text.length);
        std::string expected = std::string(c.start - 1, '.') + text;
        expected += std::string(80 - expected.size(), '.');
        EXPECT_EQ(Picture(), "\n\n" + expected);
        // The new colours must cover the text alone, for example columns 24 to 56 for the 33
        // letters.
        EXPECT_EQ(AttrMask(0x1E, 3, 80),
                  Marks(1, 0) + "\n" + Marks(1, 0) + "\n" + Marks(c.start, c.start + c.text.length - 1));
    }
}

TEST_F(Drawing, WriteCentredOfAnEmptyTextWritesNothing) {
    WriteCentred(1, 80, 1, 14, 1, "");
    // The attributes are checked because blanks written in error would not appear in the picture
    // of an empty screen.
    EXPECT_EQ(AttrMask(0x07, 25, 80).find('.'), std::string::npos);
}

}  // namespace
