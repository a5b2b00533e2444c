// Direct cell output: where runs go, what each primitive keeps, the end of
// the page, the retrace waits and the block moves.
#include "screen/CellOutput.h"

#include <gtest/gtest.h>

#include <string>

#include "ScreenFixture.h"

namespace {

using screen_test::CurrentPage;
using screen_test::LetterString;
using screen_test::Letters;
using screen_test::Picture;
using screen_test::Poke;
using screen_test::PokeRect;
using screen_test::ScreenTest;
using screen_test::StartOn;

using CellOutput = ScreenTest;

// Columns 79 and 80 of row 1 and column 1 of row 2 are neighbours in memory (offsets 156, 158 and
// 160), so a run crosses the row end without any step of its own. The cells on either side of the
// run must keep 0x07.
TEST_F(CellOutput, PutTextWritesCharactersAndAttributeAndGoesOnAfterColumn80) {
    PutText(79, 1, 0x1F, "ABC");
    EXPECT_EQ(Picture(), std::string(78, ' ') + "AB\nC");
    const auto page = CurrentPage();
    EXPECT_EQ(AttrAt(page, 79, 1), 0x1F);
    EXPECT_EQ(AttrAt(page, 80, 1), 0x1F);
    EXPECT_EQ(AttrAt(page, 1, 2), 0x1F);
    EXPECT_EQ(AttrAt(page, 78, 1), 0x07);
    EXPECT_EQ(AttrAt(page, 2, 2), 0x07);
}

// 255 letters are 3 * 80 + 15, so the rows begin at letters 0, 80, 160 and 240 of the sequence.
TEST_F(CellOutput, A255CharacterTextFillsThreeRowsAndFifteenCells) {
    PutText(1, 1, 0x07, Letters(255));
    EXPECT_EQ(Picture(), LetterString(0, 80) + "\n" + LetterString(80, 80) + "\n" +
                             LetterString(160, 80) + "\n" + LetterString(240, 15));
}

// The rectangle gives ten cells an attribute that neither call uses. PutChars at columns 3 and 4
// must leave 0x4E there, and PutAttrs must change columns 6 to 8 without touching their dots. The
// eleventh cell lies outside the rectangle and so shows in neither mask.
TEST_F(CellOutput, PutCharsKeepsTheAttributesAndPutAttrsTheCharacters) {
    PokeRect(1, 1, 10, 1, '.', 0x4E);
    PutChars(3, 1, "Hi");
    PutAttrs(6, 1, 0x1F, 3);
    EXPECT_EQ(Picture(), "..Hi......");
    EXPECT_EQ(screen_test::AttrMask(0x4E, 1, 11), "#####...##.");
    EXPECT_EQ(screen_test::AttrMask(0x1F, 1, 11), ".....###...");
}

// A run that would pass column 80 of row 25 stops at the last cell. In mode 7
// the colour page lies just past the mono page in the machine, so a run
// that went on would show there.
TEST(CellOutputAtTheEnd, EveryRunStopsAtTheLastCell) {
    enum class Op { Text, Chars, Attrs };
    struct Case {
        const char* name;
        Op op;
        std::uint8_t column;
        std::uint8_t row;
        int length;
        // For 255 characters from the start of row 24, the first 80 fill that row, the next 80
        // fill row 25 and the last 95 are dropped. Attribute runs leave the blank characters
        // alone, so their row is empty.
        std::string last_row;  // row 25 afterwards
    } const cases[] = {
        {"PutText of 5 at 80,25", Op::Text, 80, 25, 5, std::string(79, ' ') + "a"},
        {"PutText of 255 at 1,25", Op::Text, 1, 25, 255, LetterString(0, 80)},
        {"PutChars of 5 at 80,25", Op::Chars, 80, 25, 5, std::string(79, ' ') + "a"},
        {"PutChars of 255 at 1,24", Op::Chars, 1, 24, 255, LetterString(80, 80)},
        {"PutAttrs of 5 at 80,25", Op::Attrs, 80, 25, 5, ""},
        {"PutAttrs of 65535 at 1,1", Op::Attrs, 1, 1, 65535, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Every case needs a fresh machine, because the loop below expects the colour page to be
        // untouched blanks with attribute 0x07.
        StartOn(AdapterModel::Mda, 7);
        switch (c.op) {
            case Op::Text: PutText(c.column, c.row, 0x70, Letters(c.length)); break;
            case Op::Chars: PutChars(c.column, c.row, Letters(c.length)); break;
            // The largest 16-bit count is one of the cases: 65535 cells are more bytes than 16
            // bits can hold, while the page has just 2000 cells.
            case Op::Attrs: PutAttrs(c.column, c.row, 0x70, static_cast<std::uint16_t>(c.length)); break;
        }
        const auto page = CurrentPage();
        EXPECT_EQ(ScreenRow(page, 25), c.last_row);
        // PutChars keeps attributes, so only the other two can leave 0x70 in the last cell.
        if (c.op != Op::Chars) {
            EXPECT_EQ(AttrAt(page, 80, 25), 0x70);
        }
        // Character and attribute bytes alternate, hence the step of two. ASSERT ends the test at
        // the first stray byte instead of reporting each one of a long overrun.
        for (std::size_t i = 0; i < kVideoPageBytes; i += 2) {
            ASSERT_EQ(MachineView().colour_page[i], ' ') << "colour page byte " << i;
            ASSERT_EQ(MachineView().colour_page[i + 1], 0x07) << "colour page byte " << i + 1;
        }
    }
}

// One wait per access on a CGA, each inside its own disable and enable; no
// wait at all on any other adapter, and none for an empty run.
TEST(CellOutputWaits, OneWaitPerCellOnACgaOnlyAndNoneForAnEmptyRun) {
    std::uint8_t buffer[2 * 40] = {};
    enum class Op { Text, Chars, Attrs, ToScreen, FromScreen };
    struct Case {
        const char* name;
        AdapterModel adapter;
        Op op;
        int cells;
        // Waits are counted in cells, not bytes: a copy of 12 cells moves 24 bytes and waits 12
        // times.
        std::uint32_t waits;
    } const cases[] = {
        {"CGA PutText", AdapterModel::Cga, Op::Text, 7, 7},
        {"CGA PutChars", AdapterModel::Cga, Op::Chars, 7, 7},
        {"CGA PutAttrs", AdapterModel::Cga, Op::Attrs, 40, 40},
        {"CGA CopyToScreen", AdapterModel::Cga, Op::ToScreen, 12, 12},
        {"CGA CopyFromScreen", AdapterModel::Cga, Op::FromScreen, 12, 12},
        {"CGA empty PutText", AdapterModel::Cga, Op::Text, 0, 0},
        {"CGA empty PutChars", AdapterModel::Cga, Op::Chars, 0, 0},
        {"CGA PutAttrs of 0", AdapterModel::Cga, Op::Attrs, 0, 0},
        {"CGA copy of 0", AdapterModel::Cga, Op::ToScreen, 0, 0},
        {"VGA PutText", AdapterModel::Vga, Op::Text, 7, 0},
        {"VGA PutChars", AdapterModel::Vga, Op::Chars, 7, 0},
        {"VGA PutAttrs", AdapterModel::Vga, Op::Attrs, 40, 0},
        {"VGA CopyToScreen", AdapterModel::Vga, Op::ToScreen, 12, 0},
        {"EGA CopyFromScreen", AdapterModel::EgaColour, Op::FromScreen, 12, 0},
        {"MDA PutText", AdapterModel::Mda, Op::Text, 7, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StartOn(c.adapter, c.adapter == AdapterModel::Mda ? 7 : 3);
        // The address must be worked out after StartOn, since the segment depends on the adapter
        // just started.
        std::uint8_t* screen = VideoBuffer(ScreenAdapter.segment) + CellOffset(5, 3);
        const auto count = static_cast<std::uint16_t>(c.cells);
        switch (c.op) {
            case Op::Text: PutText(5, 3, 0x1F, Letters(c.cells)); break;
            case Op::Chars: PutChars(5, 3, Letters(c.cells)); break;
            case Op::Attrs: PutAttrs(5, 3, 0x1F, count); break;
            case Op::ToScreen: CopyToScreen(buffer, screen, count); break;
            case Op::FromScreen: CopyFromScreen(screen, buffer, count); break;
        }
        const MachineState& machine = MachineView();
        // The counters are compared with the plain number of waits, so this relies on StartOn
        // leaving them at zero.
        EXPECT_EQ(machine.interrupt_disables, c.waits);
        EXPECT_EQ(machine.interrupt_enables, c.waits);
        EXPECT_TRUE(machine.interrupts_enabled);
        // The reads one wait takes depend on where the retrace cycle stands, so a CGA run has only
        // a lower bound. Without waits the port must not be read at all.
        if (c.waits == 0) {
            EXPECT_EQ(machine.status_port_reads, 0u);
        } else {
            EXPECT_GE(machine.status_port_reads, c.waits);
        }
    }
}

// The three cells straddle the end of row 1 and each has its own attribute, so a copy that skipped
// at the row end or lost the order of the bytes would show. Both adapters must give the same
// result, although only the CGA waits.
TEST(CellOutputCopies, MoveCellsBothWaysWithAndWithoutTheWait) {
    const AdapterModel adapters[] = {AdapterModel::Vga, AdapterModel::Cga};
    for (const AdapterModel adapter : adapters) {
        SCOPED_TRACE(adapter == AdapterModel::Cga ? "CGA" : "VGA");
        StartOn(adapter, 3);
        Poke(80, 1, 'A', 0x1E);
        Poke(1, 2, 'B', 0x2F);
        Poke(2, 2, 'C', 0x30);

        // Three cells fill six bytes; the last two keep 0xEE to show that the copy stops there.
        std::uint8_t saved[8] = {0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE};
        CopyFromScreen(VideoBuffer(ScreenAdapter.segment) + CellOffset(80, 1), saved, 3);
        const std::uint8_t expected_saved[8] = {'A', 0x1E, 'B', 0x2F, 'C', 0x30, 0xEE, 0xEE};
        for (int i = 0; i < 8; ++i) EXPECT_EQ(saved[i], expected_saved[i]) << "byte " << i;

        CopyToScreen(saved, VideoBuffer(ScreenAdapter.segment) + CellOffset(10, 5), 3);
        const auto page = CurrentPage();
        EXPECT_EQ(Picture(page), std::string(79, ' ') + "A\nBC\n\n\n         ABC");
        EXPECT_EQ(AttrAt(page, 10, 5), 0x1E);
        EXPECT_EQ(AttrAt(page, 11, 5), 0x2F);
        EXPECT_EQ(AttrAt(page, 12, 5), 0x30);
        EXPECT_EQ(AttrAt(page, 13, 5), 0x07);
    }
}

// Only one of the three cells asked for lies on the page, so both directions must cut the count to
// one. The first cell of the colour page shows whether the write ran on.
TEST(CellOutputCopies, ACopyThatAddressesTheScreenStopsAtItsLastCell) {
    StartOn(AdapterModel::Mda, 7);
    const std::uint8_t cells[6] = {'x', 0x70, 'y', 0x70, 'z', 0x70};
    CopyToScreen(cells, VideoBuffer(ScreenAdapter.segment) + CellOffset(80, 25), 3);
    EXPECT_EQ(ScreenRow(CurrentPage(), 25), std::string(79, ' ') + "x");
    EXPECT_EQ(MachineView().colour_page[0], ' ');
    EXPECT_EQ(MachineView().colour_page[1], 0x07);

    // Cells past the end would arrive as a blank and 0x07, so bytes that stay zero prove that
    // nothing beyond the last cell was stored.
    std::uint8_t saved[6] = {0, 0, 0, 0, 0, 0};
    CopyFromScreen(VideoBuffer(ScreenAdapter.segment) + CellOffset(80, 25), saved, 3);
    const std::uint8_t expected[6] = {'x', 0x70, 0, 0, 0, 0};
    for (int i = 0; i < 6; ++i) EXPECT_EQ(saved[i], expected[i]) << "byte " << i;
}

}  // namespace

namespace {

// The test machine's status register runs display, horizontal retrace,
// display, vertical retrace, and again, one step per read; the test first
// makes sure of that cycle, then starts the wait at each step of it.
TEST(WaitForRetrace, EndsAtTheNextHorizontalRetraceOrAtOnceInAVerticalOne) {
    StartOn(AdapterModel::Cga, 3);
    const std::uint8_t cycle[4] = {ReadPort(kCgaStatusPort), ReadPort(kCgaStatusPort),
                                   ReadPort(kCgaStatusPort), ReadPort(kCgaStatusPort)};
    ASSERT_EQ(cycle[0], 0x00);
    ASSERT_EQ(cycle[1], 0x01);
    ASSERT_EQ(cycle[2], 0x00);
    ASSERT_EQ(cycle[3], 0x09);

    struct Case {
        const char* name;
        int reads_before;      // reads that bring the register to the starting step
        std::uint32_t reads;   // reads the wait takes
    } const cases[] = {
        {"in display: waits for the horizontal retrace", 0, 2},
        {"in a horizontal retrace: waits for the next one, met by a vertical", 1, 3},
        {"in display before a vertical retrace", 2, 2},
        {"in a vertical retrace: returns at once", 3, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Starting again puts the register back at the first step of the cycle, which reads_before
        // counts from.
        StartOn(AdapterModel::Cga, 3);
        for (int i = 0; i < c.reads_before; ++i) ReadPort(kCgaStatusPort);
        // The reads made to reach the starting step are counted by the machine too, so only the
        // difference belongs to the wait.
        const std::uint32_t before = MachineView().status_port_reads;
        DisableInterrupts();
        WaitForRetrace();
        EnableInterrupts();
        EXPECT_EQ(MachineView().status_port_reads - before, c.reads);
    }
}

}  // namespace
