// The window painting and clearing, including the range check that ends
// the program.
#include "screen/Window.h"

#include <gtest/gtest.h>

#include <string>

#include "ScreenFixture.h"
#include "platform/dos/Dos.h"

namespace {

using screen_test::AttrMask;
using screen_test::CurrentPage;
using screen_test::Picture;
using screen_test::PokeRect;
using screen_test::ScreenTest;
using screen_test::StartOn;

using Window = ScreenTest;

// Clears or paints rectangles of the page and checks both the cells inside and those that must
// stay as they were. The ClearWindow tests run on the fixture's machine, while the range check of
// PaintAttrRect ends the program, so its cases run through RunOnTestMachine, which hands back the
// exit code, console text and final screen. The case to run reaches PaintOnly through the shared
// pointer running_case, which must be set before each run.
TEST_F(Window, ClearWindowPaintsRows1To24AndLeavesRow25) {
    PokeRect(1, 1, 80, 25, 176, 0x1E);
    ClearWindow(1, 1, 80, 24, 15, 0, 32);
    std::string row25;
    for (int i = 0; i < 80; ++i) row25 += "░";
    // Rows 1 to 24 are blank and trimmed to nothing, leaving their 24 newlines before the shaded
    // row 25.
    EXPECT_EQ(Picture(), std::string(24, '\n') + row25);
    std::string mask;
    for (int row = 1; row <= 24; ++row) mask += std::string(80, '#') + "\n";
    EXPECT_EQ(AttrMask(0x0F, 25, 80), mask + std::string(80, '.'));
    // The mask above says just that row 25 is not 0x0F; this shows it still has its old 0x1E.
    for (int column = 1; column <= 80; ++column) EXPECT_EQ(AttrAt(CurrentPage(), column, 25), 0x1E);
}

TEST_F(Window, ClearWindowReplacesCharactersAndColoursInsideAndNothingOutside) {
    PokeRect(1, 1, 8, 5, '.', 0x07);
    ClearWindow(3, 2, 6, 4, 14, 1, '+');
    EXPECT_EQ(Picture(),
              "........\n"
              "..++++..\n"
              "..++++..\n"
              "..++++..\n"
              "........");
    EXPECT_EQ(AttrMask(0x1E, 6, 9),
              ".........\n"
              "..####...\n"
              "..####...\n"
              "..####...\n"
              ".........\n"
              ".........");
}

// Columns 5 to 4 give width 0, and rows 5 to 2 give no rows; either one must stop both the
// characters and the colours.
TEST_F(Window, AnEmptyWindowChangesNothing) {
    struct Case {
        const char* name;
        std::uint8_t x1, y1, x2, y2;
    } const cases[] = {
        {"width 0", 5, 1, 4, 3},
        {"y1 below y2", 1, 5, 80, 2},
        {"width 0 and no rows", 5, 5, 4, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StartOn(AdapterModel::Vga, 3);
        PokeRect(1, 1, 80, 25, '.', 0x07);
        ClearWindow(c.x1, c.y1, c.x2, c.y2, 14, 1, '+');
        EXPECT_EQ(Picture().find_first_not_of(".\n"), std::string::npos);
        EXPECT_EQ(AttrMask(0x07, 25, 80).find('.'), std::string::npos);
    }
}

// The window is 10 by 3, 30 cells, so interrupts go off 60 times. The two counts must agree, or
// interrupts would be left off at the end.
TEST_F(Window, OnACgaEachCellIsWaitedForTwice) {
    StartOn(AdapterModel::Cga, 3);
    ClearWindow(1, 1, 10, 3, 15, 1, ' ');
    EXPECT_EQ(MachineView().interrupt_disables, 2u * 30u);
    EXPECT_EQ(MachineView().interrupt_enables, 2u * 30u);
}

// The range check runs before anything is painted, also for a window with
// no rows; the run time's error stop ends the program with 201.
struct WidthCase {
    const char* name;
    std::uint8_t x1, y1, x2, y2;
    int exit_code;
    int painted;  // cells in the pair's colours afterwards
};
const WidthCase* running_case = nullptr;

// A failed range check ends the program inside PaintAttrRect, so the exit with 0 is reached when
// the width was accepted. Colours 14 and 1 make the 0x1E counted afterwards.
void PaintOnly() {
    InitScreen();
    PaintAttrRect(running_case->x1, running_case->y1, running_case->x2, running_case->y2, 14, 1);
    ExitProgram(0);
}

// The width is x2 - x1 + 1, so 0 to 255 is 256, one too many, and 5 to 3 is -1. An accepted 255
// from column 1 is not clamped to the row: it fills three rows of 80 and 15 cells of the fourth.
TEST(PaintAttrRect, AWidthOutside0To255EndsWithRuntimeError201) {
    const WidthCase cases[] = {
        {"width 256", 0, 1, 255, 1, 201, 0},
        {"width 256, no rows", 0, 5, 255, 2, 201, 0},
        {"width -1", 5, 1, 3, 2, 201, 0},
        {"width -254, no rows", 255, 3, 1, 1, 201, 0},
        {"width 255 runs on over four rows", 1, 1, 255, 1, 0, 255},
        {"width 0", 5, 1, 4, 3, 0, 0},
    };
    for (const WidthCase& c : cases) {
        SCOPED_TRACE(c.name);
        running_case = &c;
        TestMachineSetup setup;
        const TestMachineResult result = RunOnTestMachine(setup, PaintOnly);
        EXPECT_EQ(result.exit_code, c.exit_code);
        if (c.exit_code == 201) {
            // rfind with position 0 can match just at the start, so the message must be the first
            // thing on the console.
            EXPECT_EQ(result.console_text.rfind("Runtime error 201 at ", 0), 0u) << result.console_text;
        } else {
            EXPECT_EQ(result.console_text.find("Runtime error"), std::string::npos);
        }
        // Counting over the whole screen catches cells painted beyond row y2, and a count of 0
        // beside exit code 201 proves the check came before the painting.
        int painted = 0;
        for (int row = 1; row <= 25; ++row) {
            for (int column = 1; column <= 80; ++column) {
                if (AttrAt(result.screen, column, row) == 0x1E) ++painted;
            }
        }
        EXPECT_EQ(painted, c.painted);
    }
}

}  // namespace
