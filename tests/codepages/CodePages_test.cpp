// Field names in every script their table's code page holds, as the built
// program shows them: each table in the display code page that holds its
// names, inside the listing's frame, through a pipe (as UTF-8) and on a
// terminal. The tables are those of tests/fixtures/codepages, written by
// python3-dbf and ogr2ogr (its make_fixtures.sh).
#include <gtest/gtest.h>

#include <cctype>
#include <set>
#include <string>
#include <vector>

#include "platform/dos/CodePage.h"
#include "tests/support/BuiltProgram.h"
#include "tests/support/ChildRun.h"
#include "tests/support/Pictures.h"
#include "tests/support/ScratchFolder.h"
#include "tests/support/TmuxTerminal.h"
#include "tools/TableWriter.h"

namespace {

std::string Fixture(const std::string& name) { return std::string(STRUVU_CODEPAGE_FIXTURES) + "/" + name; }

// Rows 1 to 24 of a listing of up to 16 fields, row 4 (the summary, whose
// values these tests do not look at) left out.
const char* const kListingFrame = R"(╓──────────────────────────────────────────────────────────────────────────────╖
║ File : {path}║
╟──────────────────────────────────────────────────────────────────────────────╢
(the summary row)
╟──────────────────────────────────────╥╥──────────────────────────────────────╢
║ Field Name              Type Len Dec ║║ Field Name              Type Len Dec ║
╟──────────────────────────────────────╫╫──────────────────────────────────────╢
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
║                                      ║║                                      ║
║                                      ║║                                      ║
║                                      ║║                                      ║
║                                      ║║                                      ║
╙──────────────────────────────────────╨╨──────────────────────────────────────╜)";

constexpr std::size_t kSummaryRow = 3;  // 0-based
constexpr std::size_t kFirstFieldRow = 7;
const std::string kEmptyHalf = "║║                                      ║";  // the right column, empty

// The listing's rows 1 to 24 with these field rows (the left column's
// text, as "║ NAME ... 0  "), the summary row as the screen has it.
Screen ExpectedRows(const std::string& dos_path, const std::vector<std::string>& left_column,
                    const std::string& summary_row) {
    Screen rows = Picture(kListingFrame, dos_path);
    rows[kSummaryRow] = summary_row;
    for (std::size_t i = 0; i < left_column.size(); ++i) rows[kFirstFieldRow + i] = left_column[i] + kEmptyHalf;
    return rows;
}

// Rows 1 to 24 of the one screen a listing through a pipe writes.
Screen FirstRows(const std::string& out) {
    Screen rows = OutputLines(out);
    if (rows.size() != kScreenRows) return rows;  // the comparison fails and shows them
    rows.resize(kScreenRows - 1);
    return rows;
}

struct Table {
    const char* what;
    const char* file;                // in tests/fixtures/codepages
    const char* cpg;                 // the .cpg beside it, or nullptr
    const char* dos_name;            // as the path row shows it
    std::vector<std::string> names;  // the left column's field rows
};

const std::vector<Table>& Tables() {
    static const std::vector<Table> tables = {
        {"Cyrillic, language driver C9h (1251): code page 866", "cyr1251.dbf", nullptr, "CYR1251.DBF",
         {"║ город                    C    20  0  ", "║ население                N    10  0  ",
          "║ дата                     D     8  0  ", "║ улица                    C    30  0  "}},
        {"Cyrillic, language driver 65h (866)", "cyr866.dbf", nullptr, "CYR866.DBF",
         {"║ город                    C    20  0  ", "║ ёлка                     L     1  0  "}},
        {"Cyrillic, a .cpg of CP1251", "towns.dbf", "towns.cpg", "TOWNS.DBF",
         {"║ ГОРОД                    C    80  0  ", "║ НАСЕЛЕНИЕ                C    80  0  ",
          "║ РЕКА                     C    80  0  "}},
        {"Greek, language driver CBh (1253): code page 737", "greek.dbf", nullptr, "GREEK.DBF",
         {"║ πόλη                     C    20  0  ", "║ πληθυσμός                N    10  0  ",
          "║ ώρα                      C     5  0  "}},
        {"Greek capitals in UTF-8, a .cpg of UTF-8", "nomoi.dbf", "nomoi.cpg", "NOMOI.DBF",
         {"║ ΠΌΛΗ                     C    80  0  ", "║ ΝΟΜΌΣ                    C    80  0  ",
          "║ ΈΤΟΣ                     C    80  0  "}},
        {"Central European, language driver C8h (1250): code page 852", "central.dbf", nullptr, "CENTRAL.DBF",
         {"║ MěSTO                    C    20  0  ", "║ MăRIME                   N     6  2  ",
          "║ GRAđA                    C    10  0  ", "║ łóDź                     C     4  0  "}},
        {"Central European capitals, a .cpg of CP1250", "places.dbf", "places.cpg", "PLACES.DBF",
         {"║ ČÍSLO                    C    80  0  ", "║ MĚSTO                    C    80  0  ",
          "║ ŽUPA                     C    80  0  ", "║ ÂNCORA                   C    80  0  "}},
        {"Western European capitals, a .cpg of CP1252: code page 850", "codes.dbf", "codes.cpg", "CODES.DBF",
         {"║ CÓDIGO                   C    80  0  ", "║ ÁREA                     C    80  0  ",
          "║ DESCRIÇÃO                C    80  0  ", "║ NOMBRE                   C    80  0  "}},
        {"Turkish, language driver CAh (1254): code page 857", "turkish.dbf", nullptr, "TURKISH.DBF",
         {"║ şEHIR                    C    20  0  ", "║ AğıRLıK                  N     6  2  "}},
        {"Hebrew, language driver 7Dh (1255): code page 862", "hebrew.dbf", nullptr, "HEBREW.DBF",
         {"║ עיר                      C    20  0  ", "║ שם                       C    30  0  "}},
    };
    return tables;
}

// Each table through a pipe: its names in their own letters, the frame
// and the labels as for any table.
TEST(CodePages, NamesInTheirOwnScriptThroughAPipe) {
    for (const Table& table : Tables()) {
        SCOPED_TRACE(table.what);
        ScratchFolder folder;
        ASSERT_FALSE(folder.HostPath().empty());
        folder.Copy(Fixture(table.file), table.file);
        if (table.cpg != nullptr) folder.Copy(Fixture(table.cpg), table.cpg);
        const ChildOutcome outcome = RunProgram(TypeAhead(folder.HostPath(), {table.file}, ""));
        const Screen rows = FirstRows(outcome.out);
        ASSERT_EQ(rows.size(), kScreenRows - 1) << outcome.out;
        EXPECT_TRUE(SameScreen(rows, ExpectedRows(folder.DosPath(table.dos_name), table.names, rows[kSummaryRow])));
        EXPECT_EQ(outcome.err, "");
        EXPECT_EQ(outcome.exit_code, 0);
    }
}

// A path row showing a letter of code page 437 (a folder named Müller) stays
// as it is: a display code page that would show that byte as another letter
// is not chosen, and the names that code page 437 lacks show as the block.
TEST(CodePages, APathThatTheDisplayCodePageWouldChangeKeepsCodePage437) {
    ScratchFolder folder;
    ASSERT_FALSE(folder.HostPath().empty());
    folder.Folder("Müller");
    folder.Copy(Fixture("cyr1251.dbf"), "Müller/cyr1251.dbf");
    const ChildOutcome outcome = RunProgram(TypeAhead(folder.HostPath("Müller"), {"cyr1251.dbf"}, ""));
    const Screen rows = FirstRows(outcome.out);
    ASSERT_EQ(rows.size(), kScreenRows - 1) << outcome.out;
    EXPECT_TRUE(SameScreen(rows, ExpectedRows(folder.DosPath("MüLLER\\CYR1251.DBF"),
                                              {"║ ■■■■■                    C    20  0  ",
                                               "║ ■■■■■■■■■                N    10  0  ",
                                               "║ ■■■■                     D     8  0  ",
                                               "║ ■■■■■                    C    30  0  "},
                                              rows[kSummaryRow])));
    EXPECT_EQ(outcome.exit_code, 0);
}

// Every glyph a listing screen draws (the frame, the labels, the digits,
// the prompt row), taken from the screens of code page 437 tables, is the
// same character in every display code page's font.
TEST(CodePages, EveryDisplayCodePageKeepsTheGlyphsOfTheListingScreen) {
    std::set<char32_t> drawn;
    for (const char* sample : {"customer.dbf", "flds100.dbf"}) {
        ChildRun run = TypeAhead("/", {SamplePath(sample)}, "");
        run.input = InputKind::DevNull;
        const ChildOutcome outcome = RunProgram(run);
        ASSERT_EQ(outcome.exit_code, 0);
        const auto* text = reinterpret_cast<const std::uint8_t*>(outcome.out.data());
        for (std::size_t at = 0; at < outcome.out.size();) {
            std::size_t used = 0;
            const char32_t code_point = DecodeUtf8(text + at, outcome.out.size() - at, used);
            if (code_point != '\n' && code_point != '\r') drawn.insert(code_point);
            at += used;
        }
    }
    ASSERT_TRUE(drawn.count(U'╓') == 1 && drawn.count(U'╫') == 1 && drawn.count(U'E') == 1);
    for (std::size_t index = 1; index < kDisplayFonts; ++index) {
        const ScreenFont& font = DisplayFontAt(index);
        SCOPED_TRACE(font.code_page);
        for (const char32_t code_point : drawn) {
            const int ch = Cp437FromUnicode(code_point);
            ASSERT_GE(ch, 0);
            EXPECT_EQ(font.glyphs[ch], code_point) << "U+" << std::hex << static_cast<unsigned>(code_point);
        }
    }
}

// Table B of the tests of several tables: in code page 437 (driver 01h),
// its one name the bytes that show the first name of cyr1251.dbf in code
// page 866 (город): the same bytes in the same cells of the same row, and
// other letters.
TableLayout SameBytesIn437() {
    TableLayout layout;
    layout.language_driver = 0x01;
    layout.fields = {{"\xA3\xAE\xE0\xAE\xA4", 'C', 20}};
    return layout;
}
const char* const kSameBytesRow = "║ ú«α«ñ                    C    20  0  ";

// Several tables in one run: each shown in the display code page of its
// own names, a row of the same bytes too, and a table of ASCII names after
// one in another code page back in code page 437 (its path's ü as it is).
TEST(CodePages, SeveralTablesEachInItsOwnCodePage) {
    ScratchFolder folder;
    ASSERT_FALSE(folder.HostPath().empty());
    folder.Copy(Fixture("cyr1251.dbf"), "cyr1251.dbf");
    folder.Write("same.dbf", SameBytesIn437());
    folder.Folder("Müller");
    folder.Copy(SamplePath("customer.dbf"), "Müller/customer.dbf");
    const ChildOutcome outcome = RunProgram(
        TypeAhead(folder.HostPath(), {"cyr1251.dbf", "same.dbf", "cyr1251.dbf", "Müller/customer.dbf"}, ""));
    const std::vector<std::string> lines = OutputLines(outcome.out);
    ASSERT_EQ(lines.size(), 4 * kScreenRows) << outcome.out;
    const auto screen = [&lines](std::size_t number) {
        return Screen(lines.begin() + static_cast<std::ptrdiff_t>(number * kScreenRows),
                      lines.begin() + static_cast<std::ptrdiff_t>(number * kScreenRows + kScreenRows - 1));
    };
    const std::vector<std::string> cyrillic = Tables()[0].names;
    EXPECT_TRUE(SameScreen(screen(0), ExpectedRows(folder.DosPath("CYR1251.DBF"), cyrillic, screen(0)[kSummaryRow])));
    EXPECT_TRUE(SameScreen(screen(1), ExpectedRows(folder.DosPath("SAME.DBF"), {kSameBytesRow}, screen(1)[kSummaryRow])));
    EXPECT_TRUE(SameScreen(screen(2), ExpectedRows(folder.DosPath("CYR1251.DBF"), cyrillic, screen(2)[kSummaryRow])));
    EXPECT_EQ(screen(3)[1], PathRow(folder.DosPath("MüLLER\\CUSTOMER.DBF")));
    EXPECT_EQ(outcome.exit_code, 0);
}

class CodePagesOnATerminal : public ::testing::Test {
protected:
    void SetUp() override {
        if (!TmuxInstalled()) GTEST_SKIP() << "tmux is not installed";
    }
};

// On a terminal: the names in UTF-8 where the locale has it, and their
// letters without accents, in Latin letters, where it has not.
TEST_F(CodePagesOnATerminal, CyrillicAndGreekNames) {
    struct Case {
        const char* what;
        const char* file;
        const char* lang;
        std::vector<std::string> names;
    };
    const Case cases[] = {
        {"Cyrillic in UTF-8", "cyr1251.dbf", "C.UTF-8",
         {"║ город                    C    20  0  ", "║ население                N    10  0  ",
          "║ дата                     D     8  0  ", "║ улица                    C    30  0  "}},
        {"Greek in UTF-8", "greek.dbf", "C.UTF-8",
         {"║ πόλη                     C    20  0  ", "║ πληθυσμός                N    10  0  ",
          "║ ώρα                      C     5  0  "}},
        {"Cyrillic in plain ASCII", "cyr1251.dbf", "",
         {"| gorod                    C    20  0  ", "| naselenie                N    10  0  ",
          "| data                     D     8  0  ", "| ulica                    C    30  0  "}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TmuxTerminal terminal(80, 25, c.lang);
        ASSERT_TRUE(terminal.Ready());
        ASSERT_TRUE(terminal.CopyIn(Fixture(c.file)));
        terminal.Start({c.file, "", ""});
        ASSERT_TRUE(terminal.WaitForEnd()) << Rows(terminal.Screen());
        EXPECT_EQ(terminal.ExitStatus(), 0);
        Screen rows = terminal.Screen();
        ASSERT_GE(rows.size(), kScreenRows - 1) << Rows(rows);
        rows.resize(kScreenRows - 1);
        for (std::size_t i = 0; i < c.names.size(); ++i) {
            EXPECT_EQ(rows[kFirstFieldRow + i].substr(0, c.names[i].size()), c.names[i]) << Rows(rows);
        }
        if (std::string(c.lang).empty()) continue;
        std::string dos_name = c.file;
        for (char& ch : dos_name) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
        EXPECT_TRUE(SameScreen(rows, ExpectedRows(terminal.DosFolder() + "\\" + dos_name, c.names,
                                                  rows[kSummaryRow])));
    }
}

// On a terminal, a table after one in another code page is drawn in its
// own, also where its cells hold the same bytes as those before.
TEST_F(CodePagesOnATerminal, TheNextTableInAnotherCodePage) {
    TmuxTerminal terminal(80, 25);
    ASSERT_TRUE(terminal.Ready());
    ScratchFolder folder;
    ASSERT_FALSE(folder.HostPath().empty());
    folder.Write("same.dbf", SameBytesIn437());
    ASSERT_TRUE(terminal.CopyIn(Fixture("cyr1251.dbf")));
    ASSERT_TRUE(terminal.CopyIn(folder.HostPath("same.dbf")));
    terminal.Start({"cyr1251.dbf same.dbf", "", ""});
    ASSERT_TRUE(terminal.WaitForText("Any Key to Continue")) << Rows(terminal.Screen());
    ASSERT_TRUE(terminal.WaitForText("город")) << Rows(terminal.Screen());
    terminal.Keys({"Space"});
    ASSERT_TRUE(terminal.WaitForEnd()) << Rows(terminal.Screen());
    EXPECT_EQ(terminal.ExitStatus(), 0);
    Screen rows = terminal.Screen();
    ASSERT_GE(rows.size(), kScreenRows - 1) << Rows(rows);
    rows.resize(kScreenRows - 1);
    EXPECT_TRUE(SameScreen(rows, ExpectedRows(terminal.DosFolder() + "\\SAME.DBF", {kSameBytesRow}, rows[kSummaryRow])));
}

}  // namespace
