// The field pager run as a user runs it: the screens each time the program
// waits for a key and at its end, for each kind of key, the quit keys, the
// end of the input, and the page counts around the page boundaries.
#include <gtest/gtest.h>

#include <cctype>

#include "tests/e2e/ChildRun.h"
#include "tests/e2e/Folders.h"
#include "tests/e2e/Screens.h"

namespace {

std::string Upper(std::string text) {
    for (char& ch : text) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    return text;
}

// The four pages of the 100-field sample, rows 1 to 24.
const char* const kPage1 = R"(╓──────────────────────────────────────────────────────────────────────────────╖
║ File : {path}
╟──────────────────────────────────────────────────────────────────────────────╢
║ Fields : 100  Records :          0  Record Length : 3073 Updated : 11/ 5/96  ║
╟──────────────────────────────────────╥╥──────────────────────────────────────╢
║ Field Name              Type Len Dec ║║ Field Name              Type Len Dec ║
╟──────────────────────────────────────╫╫──────────────────────────────────────╢
║ FIELD001                 C     8  0  ║║ FIELD017                 N    10  2  ║
║ FIELD002                 N    10  2  ║║ FIELD018                 D     8  0  ║
║ FIELD003                 D     8  0  ║║ FIELD019                 L     1  0  ║
║ FIELD004                 L     1  0  ║║ FIELD020                 M    10  0  ║
║ FIELD005                 M    10  0  ║║ FIELD021                 C   148  0  ║
║ FIELD006                 C    43  0  ║║ FIELD022                 N    10  2  ║
║ FIELD007                 N    10  2  ║║ FIELD023                 D     8  0  ║
║ FIELD008                 D     8  0  ║║ FIELD024                 L     1  0  ║
║ FIELD009                 L     1  0  ║║ FIELD025                 M    10  0  ║
║ FIELD010                 M    10  0  ║║ FIELD026                 C   183  0  ║
║ FIELD011                 C    78  0  ║║ FIELD027                 N    10  2  ║
║ FIELD012                 N    10  2  ║║ FIELD028                 D     8  0  ║
║ FIELD013                 D     8  0  ║║ FIELD029                 L     1  0  ║
║ FIELD014                 L     1  0  ║║ FIELD030                 M    10  0  ║
║ FIELD015                 M    10  0  ║║ FIELD031                 C   218  0  ║
║ FIELD016                 C   113  0  ║║ FIELD032                 N    10  2  ║
╙──────────────────────────────────────╨╨──────────────────────────────────────╜
)";

const char* const kPage2 = R"(╓──────────────────────────────────────────────────────────────────────────────╖
║ File : {path}
╟──────────────────────────────────────────────────────────────────────────────╢
║ Fields : 100  Records :          0  Record Length : 3073 Updated : 11/ 5/96  ║
╟──────────────────────────────────────╥╥──────────────────────────────────────╢
║ Field Name              Type Len Dec ║║ Field Name              Type Len Dec ║
╟──────────────────────────────────────╫╫──────────────────────────────────────╢
║ FIELD033                 D     8  0  ║║ FIELD049                 L     1  0  ║
║ FIELD034                 L     1  0  ║║ FIELD050                 M    10  0  ║
║ FIELD035                 M    10  0  ║║ FIELD051                 C   104  0  ║
║ FIELD036                 C   253  0  ║║ FIELD052                 N    10  2  ║
║ FIELD037                 N    10  2  ║║ FIELD053                 D     8  0  ║
║ FIELD038                 D     8  0  ║║ FIELD054                 L     1  0  ║
║ FIELD039                 L     1  0  ║║ FIELD055                 M    10  0  ║
║ FIELD040                 M    10  0  ║║ FIELD056                 C   139  0  ║
║ FIELD041                 C    34  0  ║║ FIELD057                 N    10  2  ║
║ FIELD042                 N    10  2  ║║ FIELD058                 D     8  0  ║
║ FIELD043                 D     8  0  ║║ FIELD059                 L     1  0  ║
║ FIELD044                 L     1  0  ║║ FIELD060                 M    10  0  ║
║ FIELD045                 M    10  0  ║║ FIELD061                 C   174  0  ║
║ FIELD046                 C    69  0  ║║ FIELD062                 N    10  2  ║
║ FIELD047                 N    10  2  ║║ FIELD063                 D     8  0  ║
║ FIELD048                 D     8  0  ║║ FIELD064                 L     1  0  ║
╙──────────────────────────────────────╨╨──────────────────────────────────────╜
)";

const char* const kPage3 = R"(╓──────────────────────────────────────────────────────────────────────────────╖
║ File : {path}
╟──────────────────────────────────────────────────────────────────────────────╢
║ Fields : 100  Records :          0  Record Length : 3073 Updated : 11/ 5/96  ║
╟──────────────────────────────────────╥╥──────────────────────────────────────╢
║ Field Name              Type Len Dec ║║ Field Name              Type Len Dec ║
╟──────────────────────────────────────╫╫──────────────────────────────────────╢
║ FIELD065                 M    10  0  ║║ FIELD081                 C    60  0  ║
║ FIELD066                 C   209  0  ║║ FIELD082                 N    10  2  ║
║ FIELD067                 N    10  2  ║║ FIELD083                 D     8  0  ║
║ FIELD068                 D     8  0  ║║ FIELD084                 L     1  0  ║
║ FIELD069                 L     1  0  ║║ FIELD085                 M    10  0  ║
║ FIELD070                 M    10  0  ║║ FIELD086                 C    95  0  ║
║ FIELD071                 C   244  0  ║║ FIELD087                 N    10  2  ║
║ FIELD072                 N    10  2  ║║ FIELD088                 D     8  0  ║
║ FIELD073                 D     8  0  ║║ FIELD089                 L     1  0  ║
║ FIELD074                 L     1  0  ║║ FIELD090                 M    10  0  ║
║ FIELD075                 M    10  0  ║║ FIELD091                 C   130  0  ║
║ FIELD076                 C    25  0  ║║ FIELD092                 N    10  2  ║
║ FIELD077                 N    10  2  ║║ FIELD093                 D     8  0  ║
║ FIELD078                 D     8  0  ║║ FIELD094                 L     1  0  ║
║ FIELD079                 L     1  0  ║║ FIELD095                 M    10  0  ║
║ FIELD080                 M    10  0  ║║ FIELD096                 C   165  0  ║
╙──────────────────────────────────────╨╨──────────────────────────────────────╜
)";

const char* const kPage4 = R"(╓──────────────────────────────────────────────────────────────────────────────╖
║ File : {path}
╟──────────────────────────────────────────────────────────────────────────────╢
║ Fields : 100  Records :          0  Record Length : 3073 Updated : 11/ 5/96  ║
╟──────────────────────────────────────╥╥──────────────────────────────────────╢
║ Field Name              Type Len Dec ║║ Field Name              Type Len Dec ║
╟──────────────────────────────────────╫╫──────────────────────────────────────╢
║ FIELD097                 N    10  2  ║║                                      ║
║ FIELD098                 D     8  0  ║║                                      ║
║ FIELD099                 L     1  0  ║║                                      ║
║ FIELD100                 M    10  0  ║║                                      ║
║                                      ║║                                      ║
║                                      ║║                                      ║
║                                      ║║                                      ║
║                                      ║║                                      ║
║                                      ║║                                      ║
║                                      ║║                                      ║
║                                      ║║                                      ║
║                                      ║║                                      ║
║                                      ║║                                      ║
║                                      ║║                                      ║
║                                      ║║                                      ║
║                                      ║║                                      ║
╙──────────────────────────────────────╨╨──────────────────────────────────────╜
)";

// A page of the 100-field sample with its row 25.
Screen Page(const char* rows_1_to_24, const std::string& dos_path, const std::string& row_25) {
    Screen screen = Picture(rows_1_to_24, dos_path);
    screen.push_back(row_25);
    return screen;
}

// The samples are run where they lie, named as a user in their folder
// would name them.
class PagerRun : public ::testing::Test {
protected:
    void SetUp() override {
        dos_path_ = DosPathOfProbe(SamplesFolder(), "FLDS100.DBF");
        ASSERT_FALSE(dos_path_.empty()) << "the samples folder's DOS form could not be learnt";
    }

    std::vector<Screen> Run(const ChildRun& run) {
        outcome_ = RunProgram(run);
        return OutputScreens(outcome_.out);
    }

    std::vector<Screen> TypeAheadRun(const std::string& bytes) {
        return Run(TypeAhead(SamplesFolder(), {"flds100"}, bytes));
    }

    ChildRun SampleRun(InputKind input) const {
        ChildRun run;
        run.working_directory = SamplesFolder();
        run.arguments = {"flds100"};
        run.input = input;
        return run;
    }

    Screen P(int page, bool prompt) const { return PageOf(page, dos_path_, prompt); }

    static Screen PageOf(int page, const std::string& dos_path, bool prompt) {
        static const char* const pages[] = {kPage1, kPage2, kPage3, kPage4};
        return Page(pages[page - 1], dos_path, prompt ? kPromptRow : "");
    }

    void ExpectScreens(const std::vector<Screen>& screens, const std::vector<Screen>& expected) {
        ASSERT_EQ(screens.size(), expected.size()) << outcome_.out;
        for (std::size_t i = 0; i < expected.size(); ++i) {
            SCOPED_TRACE("screen " + std::to_string(i + 1));
            EXPECT_TRUE(SameScreen(screens[i], expected[i]));
        }
        EXPECT_EQ(outcome_.err, "");
        EXPECT_FALSE(outcome_.hung);
        EXPECT_EQ(outcome_.exit_code, 0);
    }

    std::string dos_path_;  // the 100-field sample's path as the program shows it
    ChildOutcome outcome_;
};

// Each key that is not a quit key turns one page. The input ends after it,
// which answers the second prompt with Esc: the run ends with page 2 kept
// and row 25 cleared. An extended key (0 and its scan code) is one press:
// its second code must not turn a second page.
TEST_F(PagerRun, EachKindOfKeyTurnsOnePage) {
    struct Case {
        const char* label;
        std::string bytes;
    };
    const Case cases[] = {
        {"space", " "},
        {"Enter", "\r"},
        {"letter x", "x"},
        {"Down arrow", "\x1b[B"},
        {"PgDn", "\x1b[6~"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        ExpectScreens(TypeAheadRun(c.bytes), {P(1, true), P(2, true), P(2, false)});
    }
}

// Keys typed ahead answer the prompts one by one; the last page asks for
// no key, so the run ends there with row 25 blank.
TEST_F(PagerRun, KeysTypedAheadTurnEveryPage) {
    struct Case {
        const char* label;
        std::string bytes;
    };
    const Case cases[] = {
        {"space, Enter, x", " \rx"},
        {"Down, PgDn, space", "\x1b[B\x1b[6~ "},
        {"more keys than prompts", "xxxxxxxx"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        ExpectScreens(TypeAheadRun(c.bytes), {P(1, true), P(2, true), P(3, true), P(4, false)});
    }
}

// Ctrl-C (byte 3) and Esc at a prompt end the run at once: exit 0, row 25
// cleared, the page kept. The keys typed behind them would turn pages if
// the run went on.
TEST_F(PagerRun, QuitKeysEndTheRunWithThePageKept) {
    ExpectScreens(TypeAheadRun("\x03 x"), {P(1, true), P(1, false)});
    ExpectScreens(TypeAheadRun(" \x03x"), {P(1, true), P(2, true), P(2, false)});

    // Esc is typed once the first prompt is shown, and the space only well
    // after it, so that the two cannot be read as one escape sequence.
    ChildRun run = SampleRun(InputKind::Pipe);
    run.typed = {TypedChunk{kScreenRows, 0, "\x1b"}, TypedChunk{kScreenRows, 500, " "}};
    ExpectScreens(Run(run), {P(1, true), P(1, false)});
}

// Input that has ended answers every key read with Esc: the run ends after
// the first page, whether the input is an empty pipe, /dev/null or closed.
TEST_F(PagerRun, InputAtItsEndAnswersEsc) {
    struct Case {
        const char* label;
        InputKind input;
    };
    const Case cases[] = {
        {"empty pipe", InputKind::Pipe},
        {"/dev/null", InputKind::DevNull},
        {"closed", InputKind::Closed},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        ExpectScreens(Run(SampleRun(c.input)), {P(1, true), P(1, false)});
    }
}

// With standard input closed, descriptor 0 is free when the program opens
// the table; the keyboard must still see the input's end and not the
// table's own bytes. This table has records behind its header, well past
// what a first read of the file takes in, and their blanks would turn the
// pages if the key reads got them.
TEST_F(PagerRun, ClosedInputIsNotTakenFromTheTable) {
    ScratchFolder folder;
    ASSERT_FALSE(folder.HostPath().empty());
    TableLayout layout;
    layout.fields = NumberedFields(100);
    layout.records = {{}, {}, {}};
    folder.Write("F100R.DBF", layout);
    ChildRun run;
    run.working_directory = folder.HostPath();
    run.arguments = {"f100r"};
    run.input = InputKind::Closed;
    const std::vector<Screen> screens = Run(run);
    ASSERT_EQ(screens.size(), 2u) << outcome_.out;
    EXPECT_EQ(screens[0][7], P(1, true)[7]);
    EXPECT_EQ(screens[0][24], kPromptRow);
    EXPECT_EQ(screens[1][7], P(1, false)[7]);
    EXPECT_EQ(screens[1][24], "");
    EXPECT_EQ(outcome_.exit_code, 0);
}

// Tables around the column and page boundaries, keys typed for every
// prompt: the number of pages, a prompt on row 25 of each page but the
// last, the summary, and the first and last rows of the last page.
TEST_F(PagerRun, PageCountsAndPrompts) {
    struct Case {
        const char* sample;    // in the samples folder
        std::size_t pages;
        const char* summary;
        const char* first_row;  // row 8 of the last page
        const char* second_row; // row 9 of the last page
        const char* last_row;   // row 23 of the last page
    };
    const Case cases[] = {
        {"flds16", 1,
         "║ Fields :  16  Records :          0  Record Length : 330  Updated : 11/ 5/96  ║",
         "║ FIELD001                 C     8  0  ║║                                      ║",
         "║ FIELD002                 N    10  2  ║║                                      ║",
         "║ FIELD016                 C   113  0  ║║                                      ║"},
        {"flds17", 1,
         "║ Fields :  17  Records :          0  Record Length : 340  Updated : 11/ 5/96  ║",
         "║ FIELD001                 C     8  0  ║║ FIELD017                 N    10  2  ║",
         "║ FIELD002                 N    10  2  ║║                                      ║",
         "║ FIELD016                 C   113  0  ║║                                      ║"},
        {"flds32", 1,
         "║ Fields :  32  Records :          0  Record Length : 976  Updated : 11/ 5/96  ║",
         "║ FIELD001                 C     8  0  ║║ FIELD017                 N    10  2  ║",
         "║ FIELD002                 N    10  2  ║║ FIELD018                 D     8  0  ║",
         "║ FIELD016                 C   113  0  ║║ FIELD032                 N    10  2  ║"},
        {"flds33", 2,
         "║ Fields :  33  Records :          0  Record Length : 984  Updated : 11/ 5/96  ║",
         "║ FIELD033                 D     8  0  ║║                                      ║",
         "║                                      ║║                                      ║",
         "║                                      ║║                                      ║"},
        {"flds64", 2,
         "║ Fields :  64  Records :          0  Record Length : 1932 Updated : 11/ 5/96  ║",
         "║ FIELD033                 D     8  0  ║║ FIELD049                 L     1  0  ║",
         "║ FIELD034                 L     1  0  ║║ FIELD050                 M    10  0  ║",
         "║ FIELD048                 D     8  0  ║║ FIELD064                 L     1  0  ║"},
        {"flds128", 4,
         "║ Fields : 128  Records :          0  Record Length : 3945 Updated : 11/ 5/96  ║",
         "║ FIELD097                 N    10  2  ║║ FIELD113                 D     8  0  ║",
         "║ FIELD098                 D     8  0  ║║ FIELD114                 L     1  0  ║",
         "║ FIELD112                 N    10  2  ║║ FIELD128                 D     8  0  ║"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sample);
        const std::string dos_path = DosPathOfProbe(SamplesFolder(), Upper(c.sample) + ".DBF");
        outcome_ = RunProgram(TypeAhead(SamplesFolder(), {c.sample}, "      "));
        const std::vector<Screen> screens = OutputScreens(outcome_.out);
        // A screen each time the program waits for a key, and the last at its end.
        ASSERT_EQ(screens.size(), c.pages) << outcome_.out;
        for (std::size_t i = 0; i < screens.size(); ++i) {
            SCOPED_TRACE("screen " + std::to_string(i + 1));
            EXPECT_EQ(screens[i][1], PathRow(dos_path));
            EXPECT_EQ(screens[i][3], c.summary);
            EXPECT_EQ(screens[i][24], i + 1 < c.pages ? kPromptRow : "");
        }
        const Screen& last = screens.back();
        EXPECT_EQ(last[7], c.first_row) << ScreenText(last);
        EXPECT_EQ(last[8], c.second_row) << ScreenText(last);
        EXPECT_EQ(last[22], c.last_row) << ScreenText(last);
        EXPECT_EQ(outcome_.exit_code, 0);
    }
}

// A table whose host name is longer than a DOS name is known to the
// program by its short alias, named by its host name alone or by a host
// path to it.
TEST_F(PagerRun, LongHostNameListedUnderItsAlias) {
    ScratchFolder folder;
    ASSERT_FALSE(folder.HostPath().empty());
    folder.Copy(SamplesFolder() + "/flds100.dbf", "fields100.dbf");
    const std::string folder_name = folder.HostPath().substr(folder.HostPath().rfind('/') + 1);
    struct Case {
        const char* label;
        std::string working_directory;
        std::string argument;
    };
    const Case cases[] = {
        {"host name", folder.HostPath(), "fields100.dbf"},
        {"host path", folder.HostPath() + "/..", folder_name + "/fields100.dbf"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        ExpectScreens(Run(TypeAhead(c.working_directory, {c.argument}, "")),
                      {PageOf(1, folder.DosPath("FIELDS~1.DBF"), true),
                       PageOf(1, folder.DosPath("FIELDS~1.DBF"), false)});
    }
}

}  // namespace
