// The plain monitor seen through a pipe: console text as lines, a drawn
// page as 25 lines of glyphs without trailing blanks.
#include "platform/PlainMonitor.h"

#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "platform/Machine.h"

namespace {

class PlainMonitorTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(pipe2(fds, O_NONBLOCK), 0);
        monitor = PlainMonitor(fds[1]);
        ResetMachine(AdapterModel::Vga, 3);
    }
    void TearDown() override {
        close(fds[0]);
        close(fds[1]);
    }

    std::string Output() {
        std::string text;
        char buffer[4096];
        ssize_t got;
        while ((got = read(fds[0], buffer, sizeof buffer)) > 0) text.append(buffer, static_cast<std::size_t>(got));
        return text;
    }

    static void Put(std::uint16_t segment, int column, int row, const char* cp437) {
        std::uint8_t* page = VideoBuffer(segment);
        for (std::size_t i = 0; cp437[i] != '\0'; ++i) {
            page[((row - 1) * 80 + (column - 1) + static_cast<int>(i)) * 2] = static_cast<std::uint8_t>(cp437[i]);
        }
    }

    int fds[2] = {-1, -1};
    Monitor monitor{};
};

// A page with a frame corner, a glyph from a control byte and a name that
// ends in blanks, shown at rows 1, 2 and 25.
std::string ExpectedPage() {
    std::string page = "╔══╗\n  ☺←x\n";
    for (int row = 3; row <= 24; ++row) page += "\n";
    page += "Any Key\n";
    return page;
}

TEST_F(PlainMonitorTest, ConsoleTextAndPages) {
    struct Case {
        const char* name;
        std::string text;     // console text before the page, if any
        bool page_drawn;      // the update and the finish see a drawn page
        std::string expected;
    };
    const Case cases[] = {
        {"console lines", "Syntax : STRUVU\r\n\r\nOptions :\r\n", false,
         "Syntax : STRUVU\n\nOptions :\n"},
        {"control bytes in text are glyphs", std::string("A\x07\x1b\x00Z\r\n", 7), false, "A•← Z\n"},
        {"text, then the page twice", "Incorrect Option: X\r\n", true,
         "Incorrect Option: X\n" + ExpectedPage() + ExpectedPage()},
        {"an unfinished line before the page", "Runtime", true, "Runtime\n" + ExpectedPage() + ExpectedPage()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        monitor = PlainMonitor(fds[1]);
        ResetMachine(AdapterModel::Vga, 3);
        Put(kColourSegment, 1, 1, "\xC9\xCD\xCD\xBB   ");
        Put(kColourSegment, 3, 2, "\x01\x1bx\x00\x00");
        Put(kColourSegment, 1, 25, "Any Key ");
        monitor.console_text(reinterpret_cast<const std::uint8_t*>(c.text.data()), c.text.size());
        monitor.update(MachineView(), c.page_drawn);
        monitor.finish(MachineView(), c.page_drawn);
        EXPECT_EQ(Output(), c.expected);
    }
}

TEST_F(PlainMonitorTest, MonochromePageComesFromItsOwnBuffer) {
    ResetMachine(AdapterModel::Mda, 7);
    Put(kMonoSegment, 1, 1, "mono");
    Put(kColourSegment, 1, 1, "colour");
    monitor.update(MachineView(), true);
    EXPECT_EQ(Output().substr(0, 5), "mono\n");
}

}  // namespace
