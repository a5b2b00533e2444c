// The plain monitor seen through a pipe: console text as lines, a drawn
// page as 25 lines of glyphs without trailing blanks, and no page written
// twice when the end shows nothing new, unless the program started it anew.
#include "platform/plain/PlainMonitor.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <unistd.h>
#endif

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>

#include "platform/dos/CodePage.h"
#include "platform/dos/Console.h"
#include "platform/host/HostStreams.h"
#include "platform/pc/Display.h"
#include "platform/pc/Machine.h"

namespace {

KeyResult NoKey(KeyPress&) { return KeyResult::End; }
bool NoKeyWaiting() { return false; }
void NoSleep(std::uint16_t) {}

// The pipe the monitor writes into, read without waiting: on POSIX one
// that does not block; on Windows, whose writer takes standard output, a
// pipe put there (with no console, so that the text stays UTF-8), read as
// far as it holds bytes.
struct TestPipe {
#ifdef _WIN32
    HANDLE read_end = nullptr;
    HANDLE write_end = nullptr;
    HANDLE output_before = nullptr;
    int write_fd = kStandardOutputFd;

    bool Open() {
        FreeConsole();
        if (CreatePipe(&read_end, &write_end, nullptr, 1 << 20) == 0) return false;
        output_before = GetStdHandle(STD_OUTPUT_HANDLE);
        return SetStdHandle(STD_OUTPUT_HANDLE, write_end) != 0;
    }
    void Close() {
        SetStdHandle(STD_OUTPUT_HANDLE, output_before);
        CloseHandle(read_end);
        CloseHandle(write_end);
    }
    long Read(char* buffer, std::size_t size) {
        DWORD waiting = 0;
        if (PeekNamedPipe(read_end, nullptr, 0, nullptr, &waiting, nullptr) == 0 || waiting == 0) return 0;
        DWORD got = 0;
        const DWORD wanted = waiting < size ? waiting : static_cast<DWORD>(size);
        return ReadFile(read_end, buffer, wanted, &got, nullptr) != 0 ? static_cast<long>(got) : -1;
    }
#else
    int fds[2] = {-1, -1};
    int write_fd = -1;

    bool Open() {
        if (pipe2(fds, O_NONBLOCK) != 0) return false;
        write_fd = fds[1];
        return true;
    }
    void Close() {
        close(fds[0]);
        close(fds[1]);
    }
    long Read(char* buffer, std::size_t size) { return static_cast<long>(read(fds[0], buffer, size)); }
#endif
};

class PlainMonitorTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(pipe.Open());
        Restart(AdapterModel::Vga, 3);
    }
    void TearDown() override { pipe.Close(); }

    // A fresh run on the plain monitor: power-on page, nothing written yet.
    void Restart(AdapterModel adapter, std::uint8_t mode) {
        ResetMachine(adapter, mode);
        ResetConsole();
        ConnectHost(PlainMonitor(pipe.write_fd, WriteWhole), Keyboard{NoKey, NoKeyWaiting, NoSleep});
        DisplayReset();
        Output();
    }

    std::string Output() {
        std::string text;
        char buffer[4096];
        long got;
        while ((got = pipe.Read(buffer, sizeof buffer)) > 0) text.append(buffer, static_cast<std::size_t>(got));
        return text;
    }

    TestPipe pipe;
};

// Written straight into video memory, as the program draws.
void Put(std::uint16_t segment, int column, int row, const char* cp437) {
    std::uint8_t* page = VideoBuffer(segment);
    for (std::size_t i = 0; cp437[i] != '\0'; ++i) {
        page[((row - 1) * 80 + (column - 1) + static_cast<int>(i)) * 2] = static_cast<std::uint8_t>(cp437[i]);
    }
}

// A page with a frame corner, a glyph from a control byte and a name that
// ends in blanks, shown at rows 1, 2 and 25 (rows 1 and 25 as given).
std::string ExpectedPage(const std::string& row_25 = "Any Key", const std::string& row_1 = "╔══╗") {
    std::string page = row_1 + "\n  ☺←x\n";
    for (int row = 3; row <= 24; ++row) page += "\n";
    page += row_25 + "\n";
    return page;
}

void DrawPage() {
    Put(kColourSegment, 1, 1, "\xC9\xCD\xCD\xBB   ");
    Put(kColourSegment, 3, 2, "\x01\x1bx\x00\x00");
    Put(kColourSegment, 1, 25, "Any Key ");
}

// The console's text, then the page at a key wait, then what the program
// does before it ends; the page is written again at the end only when the
// program drew on it since or started it as a new page, or the console
// wrote something new on it.
TEST_F(PlainMonitorTest, ConsoleTextAndPages) {
    struct Case {
        const char* name;
        std::string text;              // console text before the page, if any
        bool draw;                     // the program draws the page and waits for a key
        std::function<void()> before_end;
        std::string expected;
    };
    const auto nothing = [] {};
    const Case cases[] = {
        {"console lines", "Syntax : STRUVU\r\n\r\nOptions :\r\n", false, nothing,
         "Syntax : STRUVU\n\nOptions :\n"},
        {"control bytes in text are glyphs", std::string("A\x07\x1b\x00Z\r\n", 7), false, nothing,
         "A•← Z\n"},
        {"text, then the page once", "Incorrect Option: X\r\n", true, nothing,
         "Incorrect Option: X\n" + ExpectedPage("Any Key", "╔══╗   ct Option: X")},
        {"an unfinished line before the page", "Runtime", true, nothing, "Runtime\n" + ExpectedPage()},
        {"row 25 cleared by the console: nothing new", "", true,
         [] {
             GotoXY(1, 25);
             ClearToLineEnd();
         },
         ExpectedPage()},
        {"new console text on the page", "", true, [] { ConsoleWrite("^C"); },
         ExpectedPage() + ExpectedPage("Any Key", "^C═╗")},
        {"the program blanks a cell", "", true, [] { Put(kColourSegment, 1, 25, " "); },
         ExpectedPage() + ExpectedPage(" ny Key")},
        {"the program draws the same again", "", true, DrawPage, ExpectedPage()},
        {"a new page that shows the same", "", true,
         [] {
             DisplayNewPage();
             DrawPage();
         },
         ExpectedPage() + ExpectedPage()},
        {"a new page shown, then its prompt row cleared by the console", "", true,
         [] {
             DisplayNewPage();
             DrawPage();
             DisplayUpdate();
             GotoXY(1, 25);
             ClearToLineEnd();
         },
         ExpectedPage() + ExpectedPage()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Restart(AdapterModel::Vga, 3);
        ShortText<> text;
        for (char ch : c.text) {
            if (ch == '\n') continue;
            if (ch == '\r') {
                ConsoleWrite(text);
                ConsoleLineEnd();
                text = ShortText<>();
            } else {
                AppendChar(text, static_cast<std::uint8_t>(ch));
            }
        }
        ConsoleWrite(text);
        if (c.draw) {
            DrawPage();
            DisplayUpdate();
        }
        c.before_end();
        DisplayFinish();
        EXPECT_EQ(Output(), c.expected);
    }
}

TEST_F(PlainMonitorTest, MonochromePageComesFromItsOwnBuffer) {
    Restart(AdapterModel::Mda, 7);
    Put(kMonoSegment, 1, 1, "mono");
    Put(kColourSegment, 1, 1, "colour");
    DisplayUpdate();
    EXPECT_EQ(Output().substr(0, 5), "mono\n");
}

// The page as its lines, glyph by glyph: what the monitor is to write.
std::string LinesOf(const std::uint8_t* page) {
    std::string lines;
    for (int row = 0; row < 25; ++row) {
        const std::uint8_t* cells = page + row * 160;
        int last = 80;
        while (last > 0 && (cells[(last - 1) * 2] == ' ' || cells[(last - 1) * 2] == 0)) --last;
        for (int column = 0; column < last; ++column) {
            char glyph[4];
            lines.append(glyph, GlyphUtf8(cells[column * 2], glyph));
        }
        lines += '\n';
    }
    return lines;
}

void PutRow(int row, const std::string& cp437) {
    std::uint8_t* cells = VideoBuffer(kColourSegment) + (row - 1) * 160;
    for (int column = 0; column < 80; ++column) {
        cells[column * 2] = column < static_cast<int>(cp437.size()) ? static_cast<std::uint8_t>(cp437[column]) : ' ';
    }
}

// A page made anew from the one sent before: whichever rows changed, and
// however the length of their lines changed (ASCII turned into three-byte
// glyphs and back, a line cut short, the last row, the first), each page
// comes out whole, as its own lines, and the rows it did not change with it.
TEST_F(PlainMonitorTest, EachPageWholeWhicheverRowsChanged) {
    const std::string frame = "\xC9" + std::string(78, '\xCD') + "\xBB";  // ╔═...═╗, three bytes a glyph
    const std::string mixed = "\xBA NAME \x01\x7F\xFE" + std::string(60, 'x') + "\xBA\xBA";
    const std::string wide_ascii(80, 'W');
    struct Step {
        const char* name;
        std::function<void()> draw;
    };
    const Step steps[] = {
        {"the first page",
         [&] {
             PutRow(1, frame);
             PutRow(2, mixed);
             PutRow(13, "short");
             PutRow(24, frame);
             PutRow(25, "Any Key");
         }},
        {"a middle row from ASCII to glyphs", [&] { PutRow(13, frame); }},
        {"the same row short again", [&] { PutRow(13, "x"); }},
        {"a row blanked, one below it longer", [&] {
             PutRow(2, "");
             PutRow(20, wide_ascii);
         }},
        {"the first and the last rows", [&] {
             PutRow(1, wide_ascii);
             PutRow(25, frame);
         }},
        {"the last row alone", [&] { PutRow(25, "Any Key to Continue"); }},
        {"the first row alone, glyphs again", [&] { PutRow(1, frame); }},
        {"rows far apart, the ones between kept", [&] {
             PutRow(3, mixed);
             PutRow(23, mixed);
         }},
        {"every row", [&] {
             for (int row = 1; row <= 25; ++row) PutRow(row, row % 2 ? mixed : std::string(row, 'a'));
         }},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        step.draw();
        DisplayUpdate();
        EXPECT_EQ(Output(), LinesOf(VideoBuffer(kColourSegment)));
    }
}

// A changed row whose glyphs stay where they were and as they were, and
// which shows as many cells as before, has its line patched where it stands
// (only the printable runs between its glyphs copied in); any other is made
// anew. Each page comes out as its own lines whichever way each row went:
// runs of every length between glyphs (the pieces a run is copied in), a
// glyph on either side of cell 64, a glyph turned into another of the same
// length or of another length, a printable cell into a glyph and back, a
// row showing a cell more or less, code 0 among the trailing blanks, only
// attributes changed, and a row patched up to a glyph that then differs.
TEST_F(PlainMonitorTest, ChangedRowsPatchedWhereTheirGlyphsStayElseMadeAnew) {
    const auto runs = [](char letter, std::initializer_list<int> lengths) {
        std::string row = "\xBA";  // ║
        for (const int length : lengths) row += std::string(static_cast<std::size_t>(length), letter) + "\xBA";
        return row;
    };
    // 1 + 15 + 1 + 16 + 1 + 17 + 1 + 3 + 1 + 7 + 1 + 1 + 1 + 12 + 1 + 1: glyphs at cells 63 and 64.
    const std::initializer_list<int> lengths = {15, 16, 17, 3, 7, 1, 12};
    const std::string field_row = "\xBA Q0000" + std::string(32, ' ') + "\xBA\xBA Q0016" + std::string(32, ' ') + "\xBA";
    struct Step {
        const char* name;
        std::function<void()> draw;
        bool written = true;  // a page that shows nothing new is not
    };
    const Step steps[] = {
        {"the first page", [&] {
             PutRow(1, runs('a', lengths));
             PutRow(2, field_row);
             PutRow(3, "\xC9" + std::string(78, '\xCD') + "\xBB");
             PutRow(4, runs('c', {80 - 2}));
             PutRow(5, "plain text, no glyph");
             PutRow(6, runs('d', {2, 4, 8, 16, 32}));
             PutRow(7, runs('m', {1, 2, 3, 4, 5, 6, 7, 8, 9}));  // more runs than a row keeps
         }},
        {"printable runs of every length changed", [&] {
             PutRow(1, runs('b', lengths));
             PutRow(4, runs('e', {80 - 2}));
             PutRow(6, runs('f', {2, 4, 8, 16, 32}));
             PutRow(7, runs('n', {1, 2, 3, 4, 5, 6, 7, 8, 9}));
         }},
        {"a few cells of each field", [&] {
             std::string row = field_row;
             row[5] = '9';
             row[46] = '7';
             PutRow(2, row);
             PutRow(5, "plain TEXT, no glyph");
         }},
        {"a glyph turned into another of its length", [&] {
             std::string row = runs('b', lengths);
             row[64] = '\xCD';  // ═ for ║
             PutRow(1, row);
         }},
        {"a glyph turned into a shorter one, runs changed after it", [&] {
             std::string row = runs('g', lengths);
             row[64] = '\x82';  // é, two bytes
             PutRow(1, row);
         }},
        {"the runs after the shorter glyph changed", [&] {
             std::string row = runs('j', lengths);
             row[64] = '\x82';
             PutRow(1, row);
         }},
        {"a printable cell turned into a glyph", [&] { PutRow(5, "plain\x01TEXT, no glyph"); }},
        {"and back", [&] { PutRow(5, "plain TEXT, no glyph"); }},
        {"a cell more shown, then a cell less", [&] {
             PutRow(5, "plain TEXT, no glyph!");
             PutRow(6, runs('f', {2, 4, 8, 16, 31}));
         }},
        {"code 0 in place of a trailing blank, and a blank for the last glyph", [&] {
             VideoBuffer(kColourSegment)[4 * 160 + 79 * 2] = 0;
             std::string row = runs('f', {2, 4, 8, 16, 31});
             row.back() = ' ';
             PutRow(6, row);
         }},
        {"only attributes changed: no page", [&] {
             for (int column = 0; column < 80; ++column) VideoBuffer(kColourSegment)[1 * 160 + column * 2 + 1] = 0x1F;
         }, false},
        {"a row patched up to a glyph that then differs, the rows below patched", [&] {
             std::string row = runs('h', lengths);
             row.back() = '\xCE';  // ╬ for the last ║
             PutRow(1, row);
             std::string field = field_row;
             field[5] = '1';
             PutRow(2, field);
             PutRow(4, runs('i', {80 - 2}));
         }},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        step.draw();
        DisplayUpdate();
        EXPECT_EQ(Output(), step.written ? LinesOf(VideoBuffer(kColourSegment)) : "");
    }
}

// While a key may still come, a page is in the pipe before the key wait
// (whoever reads the pipe may be the one to answer it). Once no key can
// come, pages are gathered and sent a room's worth at a time: every one of
// them arrives whole and in order by the end of the run, and a page sent
// on its own (console text) still comes after the pages before it.
TEST_F(PlainMonitorTest, PagesGatheredOnlyOnceNoKeyCanCome) {
    const std::string glyphs(80, '\xCD');  // 240 bytes a line
    const auto draw = [&](int page) {
        for (int row = 1; row <= 24; ++row) PutRow(row, row == 1 ? "page " + std::to_string(page) : glyphs);
        PutRow(25, "Any Key");
    };
    draw(1);
    DisplayUpdate();
    EXPECT_EQ(Output(), LinesOf(VideoBuffer(kColourSegment))) << "a key may still come";

    ReadKey();  // answers Esc: the keys have ended
    ASSERT_TRUE(KeysRanOut());
    std::string expected;
    std::string arrived;
    for (int page = 2; page <= 30; ++page) {
        draw(page);
        DisplayUpdate();
        expected += LinesOf(VideoBuffer(kColourSegment));
        const std::string now = Output();
        if (page == 2) {
            EXPECT_EQ(now, "") << "the second page waits for the ones after it";
        }
        arrived += now;
    }
    EXPECT_FALSE(arrived.empty()) << "29 pages of about 6 KB do not wait for the end";
    EXPECT_LT(arrived.size(), expected.size());
    ConsoleWrite("^C");
    DisplayFinish();
    arrived += Output();
    ASSERT_GE(arrived.size(), expected.size());
    EXPECT_EQ(arrived.substr(0, expected.size()), expected);
    EXPECT_EQ(arrived.substr(expected.size(), 7), "^Cge 30") << "the last page, with the console's text on it";
}

// A keyboard that knows before any key read that no key can come (a
// script's input at its end): the first page is gathered too, and all the
// pages go out at the end, whole and in order. One that cannot tell
// (answering false) leaves the first page to be sent at once.
TEST_F(PlainMonitorTest, FirstPageGatheredWhenTheKeyboardKnowsNoKeyCanCome) {
    struct Case {
        const char* name;
        bool (*no_key_can_come)();
        bool first_page_at_once;
    };
    const Case cases[] = {
        {"no key can come", [] { return true; }, false},
        {"a key may come", [] { return false; }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ResetMachine(AdapterModel::Vga, 3);
        ResetConsole();
        ConnectHost(PlainMonitor(pipe.write_fd, WriteWhole, c.no_key_can_come),
                    Keyboard{NoKey, NoKeyWaiting, NoSleep});
        DisplayReset();
        Output();
        PutRow(1, "page 1");
        DisplayUpdate();
        const std::string first = LinesOf(VideoBuffer(kColourSegment));
        EXPECT_EQ(Output(), c.first_page_at_once ? first : "");
        PutRow(1, "page 2");
        DisplayFinish();
        const std::string rest = Output();
        EXPECT_EQ(rest, (c.first_page_at_once ? "" : first) + LinesOf(VideoBuffer(kColourSegment)));
    }
}

// As a terminal in raw mode takes them: ASCII stand-ins without UTF-8, and
// CR LF line ends.
TEST_F(PlainMonitorTest, PageTextForATerminal) {
    DrawPage();
    static char out[kPlainPageBytes];
    const std::size_t length = PlainPageText(MachineView(), out, false, "\r\n");
    std::string expected = "+==+\r\n  " + std::string(1, AsciiFallback(0x01)) +
                           std::string(1, AsciiFallback(0x1b)) + "x\r\n";
    for (int row = 3; row <= 24; ++row) expected += "\r\n";
    expected += "Any Key\r\n";
    EXPECT_EQ(std::string(out, length), expected);
}

}  // namespace
