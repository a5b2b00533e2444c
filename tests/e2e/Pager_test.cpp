// The field pager run as a user runs it: the screens each time the program
// waits for a key and at its end, for each kind of key, the quit keys,
// nobody at the prompts (the whole listing, every page once), and the page
// counts around the page boundaries.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include <unistd.h>

#include "tests/support/BuiltProgram.h"
#include "tests/support/ChildRun.h"
#include "tests/support/Shell.h"
#include "tests/e2e/Folders.h"
#include "tests/e2e/Screens.h"

namespace {

// count characters of a UTF-8 row from character `first` (0-based),
// trailing blanks removed.
std::string Utf8Column(const std::string& row, std::size_t first, std::size_t count) {
    std::string text;
    std::size_t character = 0;
    for (std::size_t i = 0; i < row.size(); ++character) {
        std::size_t length = 1;
        while (i + length < row.size() && (static_cast<unsigned char>(row[i + length]) & 0xC0) == 0x80) {
            ++length;
        }
        if (character >= first && character < first + count) text += row.substr(i, length);
        i += length;
    }
    while (!text.empty() && text.back() == ' ') text.pop_back();
    return text;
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

    // A table written for the test, run in a scratch folder of its own by
    // the name argument.
    std::vector<Screen> WrittenTableRun(const std::string& file, const TableLayout& layout,
                                        const std::string& argument, InputKind input) {
        ScratchFolder folder;
        if (folder.HostPath().empty()) return {};
        folder.Write(file, layout);
        ChildRun run;
        run.working_directory = folder.HostPath();
        run.arguments = {argument};
        run.input = input;
        return Run(run);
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
        return ScreenOf(Flds100Page(page), prompt ? kPromptRow : "", dos_path);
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
// so nobody answers the later prompts and the listing goes on by itself:
// every page once, each but the last at its prompt. An extended key (0 and
// its scan code) is one press: its second code must not answer a prompt.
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
        ExpectScreens(TypeAheadRun(c.bytes), {P(1, true), P(2, true), P(3, true), P(4, false)});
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

// Ctrl-C (byte 3) and Esc at a prompt end the run at once with exit 0; the
// page written at that prompt is not written again with its prompt row
// cleared. The keys typed behind them would turn pages if the run went on.
TEST_F(PagerRun, QuitKeysEndTheRunAtTheirPage) {
    ExpectScreens(TypeAheadRun("\x03 x"), {P(1, true)});
    ExpectScreens(TypeAheadRun(" \x03x"), {P(1, true), P(2, true)});
    ExpectScreens(TypeAheadRun("  \x1b"), {P(1, true), P(2, true), P(3, true)});

    // Esc typed alone once the first prompt is shown, a key typed behind it:
    // with no wait for the rest of a sequence (ESCDELAY=0) the Esc is a key
    // of its own however the two arrive, and ends the run.
    ChildRun run = SampleRun(InputKind::Pipe);
    std::vector<std::string> environment;
    for (char** setting = environ; *setting != nullptr; ++setting) {
        if (std::string_view(*setting).rfind("ESCDELAY=", 0) != 0) environment.emplace_back(*setting);
    }
    environment.emplace_back("ESCDELAY=0");
    run.environment = environment;
    run.typed = {TypedChunk{kScreenRows, 0, "\x1b"}, TypedChunk{kScreenRows, 0, " "}};
    ExpectScreens(Run(run), {P(1, true)});
}

// Nobody at the prompts: input that has ended (an empty pipe, /dev/null or
// closed), or that can never deliver (a socket that listens, one bound to
// nothing), answers no prompt, and the whole listing is written, every page
// once.
TEST_F(PagerRun, NobodyAtThePromptsGetsEveryPage) {
    struct Case {
        const char* label;
        InputKind input;
    };
    const Case cases[] = {
        {"empty pipe", InputKind::Pipe},
        {"/dev/null", InputKind::DevNull},
        {"closed", InputKind::Closed},
        {"a listening UNIX socket", InputKind::ListeningSocket},
        {"an unbound UDP socket", InputKind::UnboundDatagram},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        ExpectScreens(Run(SampleRun(c.input)), {P(1, true), P(2, true), P(3, true), P(4, false)});
    }
}

// Written to a file by the shell, with nothing on standard input, a table
// of many pages comes whole: each field's name once, in order, each page
// once, every page but the last at its prompt.
TEST_F(PagerRun, ToAFileEveryFieldOnce) {
    ScratchFolder folder;
    ASSERT_FALSE(folder.HostPath().empty());
    for (const char* sample : {"flds100", "flds200"}) {
        SCOPED_TRACE(sample);
        const std::string out_file = folder.HostPath() + "/" + sample + ".txt";
        ChildRun run;
        run.program = "/bin/sh";
        run.working_directory = SamplesFolder();
        run.arguments = {"-c", "exec \"$0\" " + std::string(sample) + " > " + ShellWord(out_file),
                         BuiltProgram()};
        run.input = InputKind::DevNull;
        const ChildOutcome outcome = RunProgram(run);
        EXPECT_EQ(outcome.exit_code, 0);
        EXPECT_EQ(outcome.out, "");
        std::ifstream in(out_file);
        const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        const std::vector<Screen> screens = OutputScreens(text);
        ASSERT_FALSE(screens.empty()) << text;
        int next_field = 1;
        for (std::size_t i = 0; i < screens.size(); ++i) {
            SCOPED_TRACE("screen " + std::to_string(i + 1));
            const Screen& screen = screens[i];
            EXPECT_EQ(screen[24], i + 1 < screens.size() ? kPromptRow : "");
            // The field names of the page, left column then right column.
            for (const std::size_t column : {std::size_t{2}, std::size_t{42}}) {
                for (std::size_t row = 7; row < 23; ++row) {
                    const std::string name = Utf8Column(screen[row], column, 11);
                    if (name.empty()) continue;
                    char expected[16];  // room for any int, as the optimiser checks
                    std::snprintf(expected, sizeof expected, "FIELD%03d", next_field++);
                    EXPECT_EQ(name, expected) << ScreenText(screen);
                }
            }
        }
        const int listed = next_field - 1;
        EXPECT_EQ(listed, std::string(sample) == "flds100" ? 100 : 200);
        EXPECT_EQ(screens.size(), static_cast<std::size_t>((listed - 1) / 32 + 1));
    }
}

// With standard input closed, descriptor 0 is free when the program opens
// the table; the keyboard must still see the input's end and not the
// table's own bytes. This table has records behind its header, well past
// what a first read of the file takes in, and their bytes would answer the
// prompts (an Esc among them ending the run) if the key reads got them.
TEST_F(PagerRun, ClosedInputIsNotTakenFromTheTable) {
    TableLayout layout;
    layout.fields = NumberedFields(100);
    layout.records = {{}, {}, {}};
    const std::vector<Screen> screens = WrittenTableRun("F100R.DBF", layout, "f100r", InputKind::Closed);
    ASSERT_EQ(screens.size(), 4u) << outcome_.out;
    for (std::size_t i = 0; i < screens.size(); ++i) {
        SCOPED_TRACE("screen " + std::to_string(i + 1));
        EXPECT_EQ(screens[i][7], P(static_cast<int>(i) + 1, true)[7]);
        EXPECT_EQ(screens[i][24], i < 3 ? kPromptRow : "");
    }
    EXPECT_EQ(outcome_.exit_code, 0);
}

// A page of fields that shows what the page before it showed (a table of
// one name over and over) is a page of the listing all the same: to a
// pipe, nobody at the prompts, every page goes out, then the findings.
TEST_F(PagerRun, APageLikeTheOneBeforeIsWrittenAllTheSame) {
    TableLayout layout;
    layout.fields.assign(64, FieldLayout{"SAME", 'C', 10, 0});
    const std::vector<Screen> screens = WrittenTableRun("SAME64.DBF", layout, "same64", InputKind::DevNull);
    ASSERT_EQ(screens.size(), 3u) << outcome_.out;
    EXPECT_EQ(screens[0], screens[1]);
    EXPECT_EQ(screens[1][22], "║ SAME                     C    10  0  ║║ SAME                     C    10  0  ║");
    EXPECT_EQ(screens[2][7], "║ Fields 1 and 2 both named SAME       ║║ Fields 1 and 18 both named SAME      ║");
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
        {"flds200", 7,
         "║ Fields : 200  Records :          0  Record Length : 6175 Updated : 11/ 5/96  ║",
         "║ FIELD193                 D     8  0  ║║                                      ║",
         "║ FIELD194                 L     1  0  ║║                                      ║",
         "║                                      ║║                                      ║"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sample);
        const std::string dos_path = DosPathOfProbe(SamplesFolder(), DosUpper(c.sample) + ".DBF");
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
TEST_F(PagerRun, LongHostNameListedUnderItsOwnName) {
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
        const std::string path = folder.DosPath("FIELDS100.DBF");
        ExpectScreens(Run(TypeAhead(c.working_directory, {c.argument}, "")),
                      {PageOf(1, path, true), PageOf(2, path, true), PageOf(3, path, true),
                       PageOf(4, path, false)});
    }
}

}  // namespace
