// The adapter decision at start-up and the addressing of a cell.
#include "screen/Adapter.h"

#include <gtest/gtest.h>

#include "ScreenFixture.h"

namespace {

using screen_test::StartOn;

// Each row builds a machine from an adapter and a BIOS mode, then compares the four stored
// results. The table holds two rules: the segment is 0xB000 in the mode 7 rows and 0xB800 in the
// others, graphics modes included, and snow is 1 exactly where the class comes out as CGA. So an
// EGA set to mono but found in mode 3 gives CGA, 0xB800 and snow 1.
TEST(InitScreen, DecidesAdapterSegmentAndSnowFromTheBiosAnswers) {
    struct Case {
        const char* name;
        AdapterModel adapter;
        std::uint8_t mode;
        std::uint8_t adapter_class;
        std::uint16_t segment;
        std::uint8_t snow;
    } const cases[] = {
        {"VGA, colour text", AdapterModel::Vga, 3, kAdapterVga, 0xB800, 0},
        {"VGA, mono text", AdapterModel::Vga, 7, kAdapterVga, 0xB000, 0},
        {"VGA, graphics 13h", AdapterModel::Vga, 0x13, kAdapterVga, 0xB800, 0},
        {"MCGA, colour text", AdapterModel::Mcga, 3, kAdapterMcga, 0xB800, 0},
        {"MCGA, graphics 13h", AdapterModel::Mcga, 0x13, kAdapterMcga, 0xB800, 0},
        {"EGA colour setting, colour text", AdapterModel::EgaColour, 3, kAdapterEga, 0xB800, 0},
        {"EGA colour setting, graphics 6", AdapterModel::EgaColour, 6, kAdapterEga, 0xB800, 0},
        {"EGA mono setting, mono text", AdapterModel::EgaMono, 7, kAdapterEga, 0xB000, 0},
        // An EGA that is not the active display: the adapter beside it decides.
        {"EGA colour setting beside a mono display", AdapterModel::EgaColour, 7, kAdapterMda,
         0xB000, 0},
        {"EGA mono setting beside a colour display", AdapterModel::EgaMono, 3, kAdapterCga,
         0xB800, 1},
        {"CGA, colour text", AdapterModel::Cga, 3, kAdapterCga, 0xB800, 1},
        {"CGA, graphics 4", AdapterModel::Cga, 4, kAdapterCga, 0xB800, 1},
        {"CGA, graphics 6", AdapterModel::Cga, 6, kAdapterCga, 0xB800, 1},
        {"MDA", AdapterModel::Mda, 7, kAdapterMda, 0xB000, 0},
        {"no answer, mode 7", AdapterModel::NoAnswer, 7, kAdapterMda, 0xB000, 0},
        {"no answer, mode 0", AdapterModel::NoAnswer, 0, kAdapterCga, 0xB800, 1},
        {"no answer, mode 2", AdapterModel::NoAnswer, 2, kAdapterCga, 0xB800, 1},
        {"no answer, mode 3", AdapterModel::NoAnswer, 3, kAdapterCga, 0xB800, 1},
        {"no answer, mode 5", AdapterModel::NoAnswer, 5, kAdapterCga, 0xB800, 1},
        {"no answer, mode 6", AdapterModel::NoAnswer, 6, kAdapterCga, 0xB800, 1},
        {"no answer, graphics 13h", AdapterModel::NoAnswer, 0x13, kAdapterCga, 0xB800, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StartOn(c.adapter, c.mode);
        // The mode is stored as it was answered, so 0x13 stays 0x13 even though the segment is
        // chosen as for text.
        EXPECT_EQ(ScreenAdapter.video_mode, c.mode);
        EXPECT_EQ(ScreenAdapter.adapter_class, c.adapter_class);
        EXPECT_EQ(ScreenAdapter.segment, c.segment);
        EXPECT_EQ(ScreenAdapter.snow_check, c.snow);
    }
}

// The two machines differ in class, segment and snow flag, so a value kept from the CGA start
// fails its own check.
TEST(InitScreen, AsksTheBiosAgainEachRun) {
    // A second start on another machine must not keep the first answers.
    StartOn(AdapterModel::Cga, 3);
    StartOn(AdapterModel::Vga, 7);
    EXPECT_EQ(ScreenAdapter.adapter_class, kAdapterVga);
    EXPECT_EQ(ScreenAdapter.segment, 0xB000);
    EXPECT_EQ(ScreenAdapter.snow_check, 0);
}

// Detection is called on its own here, after a bare machine reset, so the result cannot lean on
// the rest of the start-up.
TEST(DetectAdapter, ReturnsTheClassItStores) {
    ResetMachine(AdapterModel::EgaMono, 7);
    const std::uint8_t found = DetectAdapter();
    EXPECT_EQ(found, kAdapterEga);
    EXPECT_EQ(ScreenAdapter.adapter_class, found);
    EXPECT_EQ(ScreenAdapter.video_mode, 7);  // read afresh by the detection
}

// Columns and rows count from 1, so column 40 of row 13 is (12 * 80 + 39) * 2 = 1998. The last
// cell starts at 3998, which leaves its two bytes as the end of a 4000-byte page.
TEST(CellOffset, CountsTwoBytesACellAnd160ARow) {
    struct Case {
        std::uint8_t column;
        std::uint8_t row;
        std::uint16_t offset;
    } const cases[] = {
        {1, 1, 0}, {2, 1, 2}, {80, 1, 158}, {1, 2, 160}, {40, 13, 1998}, {1, 25, 3840}, {80, 25, 3998},
    };
    for (const Case& c : cases) {
        // The casts make the numbers readable: a std::uint8_t would be streamed as a character.
        SCOPED_TRACE(testing::Message() << "column " << int(c.column) << ", row " << int(c.row));
        EXPECT_EQ(CellOffset(c.column, c.row), c.offset);
    }
}

}  // namespace
