// The colours: the stored record as the program file holds it, and the
// scheme SelectScheme chooses from it for each kind of display.
#include "run/ColourScheme.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

#include "platform/dos/Console.h"
#include "platform/dos/Dos.h"
#include "platform/test/TestMachine.h"
#include "screen/Adapter.h"
#include "screen/Drawing.h"
#include "tests/driver/DriverRun.h"
#include "tests/support/ProgramRun.h"

namespace {

template <std::size_t N>
std::string Str(const ShortText<N>& text) {
    return std::string(reinterpret_cast<const char*>(text.chars), text.length);
}

// The colour screen will find the record by its marker in the program
// file: the marker must occur there once, with the stored sets behind it.
TEST(ColourSettings, MarkerOccursOnceInTheProgramFileWithTheSetsBehindIt) {
    // The bytes come from the file on disk, not from the record in memory, so a test that has
    // changed ColourSettings cannot affect the result.
    std::ifstream file(STRUVU_TEST_PROGRAM, std::ios::binary);
    ASSERT_TRUE(file) << "this test reads its own program file";
    // Opening a position at the end makes tellg give the file's size; the second seek goes back to
    // the start before the read.
    file.seekg(0, std::ios::end);
    std::vector<char> image(static_cast<std::size_t>(file.tellg()));
    file.seekg(0);
    file.read(image.data(), static_cast<std::streamsize>(image.size()));
    ASSERT_TRUE(file);
    // The marker is taken from the record itself, because a literal copy spelled out here could
    // land in this same program file and be counted as a second occurrence.
    const char* marker = reinterpret_cast<const char*>(ColourSettings.marker);
    const std::size_t marker_size = sizeof(ColourSettings.marker);

    std::vector<std::size_t> found;
    auto at = image.begin();
    while ((at = std::search(at, image.end(), marker, marker + marker_size)) != image.end()) {
        found.push_back(static_cast<std::size_t>(at - image.begin()));
        // Moving on one byte finds overlapping occurrences too, and without it the search would
        // return the same place forever.
        ++at;
    }
    // This has to stop the test on failure, since found[0] is used next and may not exist.
    ASSERT_EQ(found.size(), 1u);
    const std::vector<char> behind(image.begin() + static_cast<long>(found[0] + marker_size),
                                   image.begin() + static_cast<long>(found[0] + marker_size + 6));
    const std::vector<char> sets = {9, 0, 15, 0, 12, 0};  // frame, data, labels: the built-in colours
    EXPECT_EQ(behind, sets);
}

// Run as the program on the test machine; its result is left in ActiveScheme, where the test reads
// it afterwards.
void SchemeProgram() {
    ConsoleStartUp();
    InitScreen();
    SelectScheme();
}

struct SchemeCase {
    const char* what;
    AdapterModel adapter;
    std::uint8_t video_mode;
    ColourSet current_set;
    ColourSet expected;  // frame, data, label
};

class Scheme : public StoredColoursTest {};

TEST_F(Scheme, IsTheCurrentSetOnColourAndWhiteOnBlackOnTheMonochromeSegment) {
    // A copy, because the loop overwrites the record's current set.
    const ColourSet stored = ColourSettings.current_set;
    const ColourSet white{{15, 0}, {15, 0}, {15, 0}};
    // Each pair differs from white, so a mode 7 case cannot pass by handing the set through; in
    // mode 3 the 138 must come back whole, not cut to 0-15.
    const ColourSet changed{{14, 1}, {138, 4}, {0, 7}};
    // The VGA stands here with both mode 3 and mode 7, which shows that the mode decides and not
    // the adapter alone.
    const SchemeCase cases[] = {
        {"VGA, mode 3", AdapterModel::Vga, 3, stored, stored},
        {"CGA, mode 2", AdapterModel::Cga, 2, stored, stored},
        {"EGA, mode 0", AdapterModel::EgaColour, 0, stored, stored},
        {"MDA, mode 7", AdapterModel::Mda, 7, stored, white},
        {"VGA in mode 7", AdapterModel::Vga, 7, stored, white},
        {"changed, mode 3", AdapterModel::Vga, 3, changed, changed},
        {"changed, mode 7", AdapterModel::EgaMono, 7, changed, white},
    };
    for (const SchemeCase& c : cases) {
        SCOPED_TRACE(c.what);
        // Written before the reset, so the changed mode 3 case also relies on ResetProgramState
        // leaving the stored set as it is.
        ColourSettings.current_set = c.current_set;
        ResetProgramState();
        TestMachineSetup setup;
        setup.adapter = c.adapter;
        setup.video_mode = c.video_mode;
        const TestMachineResult result = RunOnTestMachine(setup, SchemeProgram);

        EXPECT_EQ(ActiveScheme.frame.fg, c.expected.frame.fg);
        EXPECT_EQ(ActiveScheme.frame.bg, c.expected.frame.bg);
        EXPECT_EQ(ActiveScheme.data.fg, c.expected.data.fg);
        EXPECT_EQ(ActiveScheme.data.bg, c.expected.data.bg);
        EXPECT_EQ(ActiveScheme.label.fg, c.expected.label.fg);
        EXPECT_EQ(ActiveScheme.label.bg, c.expected.label.bg);
        EXPECT_EQ(result.cursor_start, 14);  // hidden for the rest of the run
        EXPECT_EQ(result.cursor_end, 0);
    }
}

}  // namespace
