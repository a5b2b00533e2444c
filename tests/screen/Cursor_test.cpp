// The cursor shapes.
#include "screen/Cursor.h"

#include <gtest/gtest.h>

#include "ScreenFixture.h"

namespace {

using screen_test::StartOn;

TEST(CursorShape, NormalFollowsTheMonoSegmentAndHiddenIsTheSameEverywhere) {
    struct Case {
        const char* name;
        AdapterModel adapter;
        std::uint8_t mode;
        std::uint8_t start;
        std::uint8_t end;
    } const cases[] = {
        {"VGA, mode 7", AdapterModel::Vga, 7, 12, 13},
        {"EGA mono, mode 7", AdapterModel::EgaMono, 7, 12, 13},
        {"EGA colour, mode 7", AdapterModel::EgaColour, 7, 12, 13},
        {"MDA, mode 7", AdapterModel::Mda, 7, 12, 13},
        {"no answer, mode 7", AdapterModel::NoAnswer, 7, 12, 13},
        {"VGA, mode 3", AdapterModel::Vga, 3, 6, 7},
        {"MCGA, mode 3", AdapterModel::Mcga, 3, 6, 7},
        {"EGA colour, mode 3", AdapterModel::EgaColour, 3, 6, 7},
        {"EGA mono, mode 3", AdapterModel::EgaMono, 3, 6, 7},
        {"CGA, mode 3", AdapterModel::Cga, 3, 6, 7},
        {"CGA, mode 6", AdapterModel::Cga, 6, 6, 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StartOn(c.adapter, c.mode);
        // Hiding first puts 14 and 0 in place, values no row expects, so the normal shape has to
        // be really set afterwards.
        HideCursor();
        EXPECT_EQ(MachineView().cursor_start, 14);
        EXPECT_EQ(MachineView().cursor_end, 0);
        NormalCursor();
        EXPECT_EQ(MachineView().cursor_start, c.start);
        EXPECT_EQ(MachineView().cursor_end, c.end);
        // One call to hide and one to restore; a shape call made while the library starts would
        // raise the count.
        EXPECT_EQ(MachineView().cursor_shape_calls, 2u);
    }
}

TEST(CursorShape, SetCursorShapeHandsBothLinesToTheBios) {
    StartOn(AdapterModel::Vga, 3);
    SetCursorShape(0, 13);
    EXPECT_EQ(MachineView().cursor_start, 0);
    EXPECT_EQ(MachineView().cursor_end, 13);
    EXPECT_EQ(MachineView().cursor_shape_calls, 1u);
}

}  // namespace
