// The console monitor's cells: attributes, glyphs, the rectangle an update
// writes, the cursor shape and the lowest row that shows anything.
#include "platform/windows/ConsoleCells.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// One row of the attribute table. expected is wider than attr because a monochrome underline sets
// bit 15, which a byte cannot hold.
struct AttributeCase {
    std::uint8_t attr;
    bool monochrome;
    std::uint16_t expected;
    const char* why;
};

TEST(ConsoleCells, AttributeBytesAsConsoleAttributes) {
    // The colour rows keep the low seven bits: 0x9F & 0x7F is 0x1F. The monochrome rows match
    // whole patterns instead, so 0x88 must give 0x00; keeping its intensity bit would give 0x08
    // and make invisible text show. Underline is 0x8000 added to normal or bright: 0x8007, 0x800F.
    const AttributeCase cases[] = {
        {0x1F, false, 0x1F, "white on blue: the PC's bits are the console's"},
        {0x4E, false, 0x4E, "yellow on red"},
        {0x07, false, 0x07, "light grey on black"},
        {0x9F, false, 0x1F, "the blink bit is no background intensity: dropped"},
        {0xF0, false, 0x70, "blinking black on light grey shows black on light grey"},
        {0x07, true, 0x07, "mono normal"},
        {0x0F, true, 0x0F, "mono bright"},
        {0x00, true, 0x00, "mono invisible"},
        {0x88, true, 0x00, "mono invisible, with intensity and blink"},
        {0x70, true, 0x70, "mono reverse"},
        {0x78, true, 0x78, "mono reverse, bright"},
        {0x01, true, 0x8007, "mono underline"},
        {0x09, true, 0x800F, "mono bright underline"},
        {0x1F, true, 0x0F, "any other mono attribute: normal, bright with intensity"},
        {0x87, true, 0x07, "mono blink: shown normal"},
    };
    for (const AttributeCase& c : cases) {
        // The trace adds the row's reason to a failure, and EXPECT_EQ lets the remaining rows run.
        SCOPED_TRACE(c.why);
        EXPECT_EQ(ConsoleAttributeOf(c.attr, c.monochrome), c.expected);
    }
}

TEST(ConsoleCells, PageOfTheDisplayedBufferWithItsGlyphs) {
    MachineState machine;
    machine.video_mode = 3;
    const std::uint8_t bytes[][2] = {{0xC9, 0x1F}, {0x01, 0x07}, {0x00, 0x4E}, {'A', 0x70}, {0xB0, 0x07}};
    // A cell is two bytes, the character at 2 * i and its attribute at 2 * i + 1. The bound must
    // match the rows of bytes.
    for (std::size_t i = 0; i < 5; ++i) {
        machine.colour_page[2 * i] = bytes[i][0];
        machine.colour_page[2 * i + 1] = bytes[i][1];
    }
    // Both pages are filled before the first call, so cell 0 coming out as the corner and not as M
    // also shows that mode 3 reads the colour page.
    machine.mono_page[0] = 'M';
    machine.mono_page[1] = 0x01;
    // PageCells gets a bare pointer with no length, so the buffer must have room for the whole
    // page.
    std::vector<ConsoleCell> cells(kConsoleCells);
    PageCells(machine, cells.data());
    EXPECT_EQ(cells[0].glyph, u'\u2554');  // the double top-left corner
    EXPECT_EQ(cells[0].attributes, 0x1F);
    EXPECT_EQ(cells[1].glyph, u'\u263A');  // the smiley, not a control character
    EXPECT_EQ(cells[2].glyph, u' ');       // code 0 shows as a blank
    EXPECT_EQ(cells[2].attributes, 0x4E);
    EXPECT_EQ(cells[3].glyph, u'A');
    EXPECT_EQ(cells[4].glyph, u'\u2591');  // light shade

    machine.video_mode = 7;  // mode 7 shows B000h, in the monochrome attributes
    PageCells(machine, cells.data());
    EXPECT_EQ(cells[0].glyph, u'M');
    EXPECT_EQ(cells[0].attributes, 0x8007);
}

TEST(ConsoleCells, ChangedRectangleHoldsEveryChangedCellAndNoMore) {
    // Both pages start with equal cells, so the first call reports no change, and the rectangle is
    // not looked at after a false result.
    std::vector<ConsoleCell> shown(kConsoleCells);
    std::vector<ConsoleCell> now(kConsoleCells);
    CellRectangle changed;
    EXPECT_FALSE(ChangedRectangle(shown.data(), now.data(), changed));

    // Cells lie row after row, so this is row 3, column 5. The bounds are inclusive: one changed
    // cell has left equal to right and top equal to bottom.
    now[3 * kConsoleColumns + 5].glyph = u'X';
    ASSERT_TRUE(ChangedRectangle(shown.data(), now.data(), changed));
    EXPECT_EQ(changed.left, 5);
    EXPECT_EQ(changed.right, 5);
    EXPECT_EQ(changed.top, 3);
    EXPECT_EQ(changed.bottom, 3);

    // shown is never brought up to date, so the earlier change still counts and the rectangle must
    // span both cells.
    now[10 * kConsoleColumns + 2].attributes = 0x1F;  // a colour alone is a change too
    ASSERT_TRUE(ChangedRectangle(shown.data(), now.data(), changed));
    EXPECT_EQ(changed.left, 2);
    EXPECT_EQ(changed.right, 5);
    EXPECT_EQ(changed.top, 3);
    EXPECT_EQ(changed.bottom, 10);

    // Changes in two opposite corners stretch the rectangle over the whole page.
    now[kConsoleCells - 1].glyph = u'Z';
    now[0].glyph = u'Z';
    ASSERT_TRUE(ChangedRectangle(shown.data(), now.data(), changed));
    EXPECT_EQ(changed.left, 0);
    EXPECT_EQ(changed.top, 0);
    EXPECT_EQ(changed.right, kConsoleColumns - 1);
    EXPECT_EQ(changed.bottom, kConsoleRows - 1);
}

struct ShapeCase {
    std::uint8_t start;
    std::uint8_t end;
    bool monochrome;
    bool visible;
    std::uint32_t percent;
    const char* why;
};

TEST(ConsoleCells, CursorShapeFromTheBiosScanLines) {
    const ShapeCase cases[] = {
        {6, 7, false, true, 25, "the colour modes' underline cursor"},
        {0, 7, false, true, 100, "a block"},
        {3, 7, false, true, 63, "the lower half and more"},
        {11, 12, true, true, 15, "mode 7's underline cursor, of 14 lines"},
        {0x20, 0x00, false, false, 0, "bit 5 of the start hides it"},
        {7, 6, false, false, 0, "a start below the end hides it"},
        {6, 15, false, true, 25, "an end past the cell is the cell's last line"},
    };
    for (const ShapeCase& c : cases) {
        SCOPED_TRACE(c.why);
        const ConsoleCursorShape shape = CursorShapeOf(c.start, c.end, c.monochrome);
        EXPECT_EQ(shape.visible, c.visible);
        // A hidden cursor's percent is not checked, so the 0 in those rows is only a filler.
        if (c.visible) {
            EXPECT_EQ(shape.percent, c.percent);
        }
    }
}

TEST(ConsoleCells, LowestRowThatShowsAnything) {
    std::vector<ConsoleCell> cells(kConsoleCells);
    // Rows count from 0, so -1 is free to mean that nothing shows.
    EXPECT_EQ(LowestShownRow(cells.data()), -1);
    cells[24 * kConsoleColumns + 3] = ConsoleCell{u'X', 0x00};  // invisible: black on black
    EXPECT_EQ(LowestShownRow(cells.data()), -1);
    cells[10 * kConsoleColumns + 79] = ConsoleCell{u'X', 0x07};
    EXPECT_EQ(LowestShownRow(cells.data()), 10);
    // The background alone makes this cell visible, while the X on row 24 still does not count.
    cells[20 * kConsoleColumns] = ConsoleCell{u' ', 0x10};  // a blank on blue shows
    EXPECT_EQ(LowestShownRow(cells.data()), 20);
}

// A console of 24 rows shows rows 1 to 24 while row 25 shows nothing (a
// listing's last prompt cleared, the colour screen), else rows 2 to 25 (a
// prompt or an error report on row 25); 25 rows or more show the page whole.
TEST(ConsoleCells, TwentyFourRowsShowTheRowsThatHoldText) {
    std::vector<ConsoleCell> cells(kConsoleCells);
    // Text on the top row shows that row 25 takes precedence: once it holds something visible, the
    // first shown row is 1 and this X is left out.
    cells[0] = ConsoleCell{u'X', 0x07};
    EXPECT_EQ(FirstShownRow(cells.data(), 24), 0);
    cells[24 * kConsoleColumns + 5] = ConsoleCell{u'X', 0x00};  // invisible on row 25
    EXPECT_EQ(FirstShownRow(cells.data(), 24), 0);
    cells[24 * kConsoleColumns + 5] = ConsoleCell{u'A', 0x1E};  // the prompt on row 25
    EXPECT_EQ(FirstShownRow(cells.data(), 24), 1);
    // The prompt is still on row 25 here; with 25 rows or more nothing has to be left out, so the
    // page starts at 0.
    EXPECT_EQ(FirstShownRow(cells.data(), 25), 0);
    EXPECT_EQ(FirstShownRow(cells.data(), 50), 0);
}

}  // namespace
