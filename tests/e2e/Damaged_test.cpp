// Is the table whole: the fixtures of tests/fixtures/damaged (tables
// written by python3-dbf, each given one fault), each showing its finding
// in the field rows after the last field, on standard error behind the
// table's path, and the status it sets; and tables that are whole showing
// none.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/e2e/Folders.h"
#include "tests/e2e/Screens.h"
#include "tests/support/ChildRun.h"

namespace {

namespace fs = std::filesystem;

// A row of the field column: text in the left column, or in both.
std::string Row(const std::string& left, const std::string& right = "") {
    const auto cell = [](const std::string& text) {
        std::string padded = " " + text;
        // The texts here are ASCII: one cell a byte.
        padded.resize(38, ' ');
        return padded;
    };
    return "║" + cell(left) + "║║" + cell(right) + "║";
}

struct DamageCase {
    const char* file;
    const char* fault;
    std::size_t screens;            // pages written (no keys: every page)
    std::vector<std::string> rows;  // rows 8 on of the last page; the rest are empty
    std::vector<std::string> findings;
    int status;
};

TEST(Damaged, EachFindingOnItsLineOnStandardErrorAndInTheStatus) {
    ScratchFolder folder;
    ASSERT_FALSE(folder.HostPath().empty());
    for (const auto& entry : fs::directory_iterator(STRUVU_FIXTURES "/damaged")) {
        if (entry.path().extension() == ".dbf") {
            fs::copy_file(entry.path(), folder.HostPath(entry.path().filename().string()));
        }
    }
    const std::string kName = "NAME                     C    25  0";
    const std::string kN = "N                        N    10  0";
    // 34 fields of one name: page 2 holds fields 33 and 34, then 30 rows
    // for 33 findings: 29 of them and a count of the rest.
    std::vector<std::string> alike_findings;
    for (int k = 2; k <= 34; ++k) alike_findings.push_back("Fields 1 and " + std::to_string(k) + " both named A");
    std::vector<std::string> alike_rows;
    const std::string kA = "A                        C     2  0";
    for (int row = 0; row < 16; ++row) {
        const std::string left = row < 2 ? kA : alike_findings[static_cast<std::size_t>(row - 2)];
        const std::string right = row < 15 ? alike_findings[static_cast<std::size_t>(row + 14)] : "4 more findings";
        alike_rows.push_back(Row(left, right));
    }
    const DamageCase cases[] = {
        {"cut.dbf", "100 records cut to 2000 bytes", 1, {Row(kName), Row(kN), Row("File holds 52 of 100 records")},
         {"File holds 52 of 100 records"}, 1},
        {"extra.dbf", "40 bytes after the end-of-file byte", 1,
         {Row(kName), Row(kN), Row("File has 41 bytes after its records")}, {"File has 41 bytes after its records"}, 1},
        {"noeof.dbf", "no end-of-file byte: whole", 1, {Row(kName), Row(kN)}, {}, 0},
        {"pad1.dbf", "one zero byte after the terminator: whole", 1, {Row(kName), Row(kN)}, {}, 0},
        {"reclen.dbf", "record length 40", 1,
         {Row(kName), Row(kN), Row("Record length 40, fields add up to 36"), Row("File holds 2 of 3 records")},
         {"Record length 40, fields add up to 36", "File holds 2 of 3 records"}, 1},
        {"hl0.dbf", "header length 0", 1, {Row("Header length 0 (the least is 33)")},
         {"Header length 0 (the least is 33)"}, 1},
        {"hl34.dbf", "header length 34", 1, {Row("Header length 34 ends inside field 1")},
         {"Header length 34 ends inside field 1"}, 1},
        {"hlpast.dbf", "header length 32 past the terminator", 1,
         {Row(kName), Row(kN), Row("Header length 129 should be 97")}, {"Header length 129 should be 97"}, 1},
        {"nomemo.dbf", "a memo field, no memo file", 1,
         {Row("TITLE                    C    20  0"), Row("NOTES                    M    10  0"),
          Row("Memo file NOMEMO.DBT not found")},
         {"Memo file NOMEMO.DBT not found"}, 1},
        // Nothing lost: shown, and the status stays 0.
        {"twins.dbf", "two fields of one name", 1,
         {Row("PLACE                    C    20  0"), Row("POPULATION               N     9  0"),
          Row("POPULATION               N     9  0"), Row("Fields 2 and 3 both named POPULATION")},
         {"Fields 2 and 3 both named POPULATION"}, 0},
        {"alike.dbf", "34 fields of one name", 2, alike_rows, alike_findings, 0},
        {"ctrl.dbf", "a name that begins with a control byte", 1,
         {Row("NAME                     C    10  0"), Row("\x01" "ITY                     C    10  0"),
          Row("Name of field 2 is not printable")},
         {"Name of field 2 is not printable"}, 1},
        // The page of 32 fields is full: the finding has a page of its own.
        {"cut40.dbf", "a 40-field header cut after 32 descriptors", 2, {Row("File ends before field 33")},
         {"File ends before field 33"}, 1},
        // One row left after 31 fields: too few for a finding and the count
        // of the rest, so the findings have a page of their own too.
        {"rows31.dbf", "31 fields, a wrong record length and records cut", 2,
         {Row("Record length 70, fields add up to 63"), Row("File holds 2 of 3 records")},
         {"Record length 70, fields add up to 63", "File holds 2 of 3 records"}, 1},
    };
    for (const DamageCase& c : cases) {
        SCOPED_TRACE(std::string(c.file) + ": " + c.fault);
        const ChildOutcome outcome = ListInFolder(folder, c.file);
        const std::vector<Screen> screens = OutputScreens(outcome.out);
        ASSERT_EQ(screens.size(), c.screens) << outcome.out;
        const Screen& last = screens.back();
        for (std::size_t row = 0; row < 16; ++row) {
            SCOPED_TRACE(row + 8);
            if (c.file == std::string("ctrl.dbf") && row == 1) continue;  // the control byte's glyph
            EXPECT_EQ(last[7 + row], row < c.rows.size() ? c.rows[row] : Row(""));
        }
        std::string err;
        for (const std::string& finding : c.findings) err += folder.DosPath(DosUpper(c.file)) + ": " + finding + "\n";
        EXPECT_EQ(outcome.err, err);
        EXPECT_EQ(outcome.exit_code, c.status);
    }
}

// A listing ended at a prompt before its findings were reached leaves
// them on the screen, on a page of their own, and the status says so: a
// table cut after 32 of its 40 descriptors, Ctrl-C at the first prompt.
TEST(Damaged, FindingsShownWhenTheListingIsEndedEarly) {
    ScratchFolder folder;
    ASSERT_FALSE(folder.HostPath().empty());
    fs::copy_file(STRUVU_FIXTURES "/damaged/cut40.dbf", folder.HostPath("cut40.dbf"));
    ChildRun run;
    run.working_directory = folder.HostPath();
    run.arguments = {"cut40.dbf"};
    run.typed = {TypedChunk{0, 0, "\x03"}};
    const ChildOutcome outcome = RunProgram(run);
    const std::vector<Screen> screens = OutputScreens(outcome.out);
    ASSERT_EQ(screens.size(), 2u) << outcome.out;
    EXPECT_NE(screens[0][7].find("F00"), std::string::npos) << screens[0][7];  // the first page of fields
    EXPECT_EQ(screens[1][7], Row("File ends before field 33"));
    for (std::size_t row = 8; row < 23; ++row) EXPECT_EQ(screens[1][row], Row("")) << row + 1;
    EXPECT_EQ(outcome.exit_code, 1);
}

// The whole tables of samples/ and of the other writers' tables in
// tests/fixtures/writers: no finding, status 0.
TEST(Damaged, WholeTablesShowNone) {
    std::vector<fs::path> tables;
    for (const char* folder : {STRUVU_SAMPLES_FOLDER, STRUVU_WRITER_TABLES}) {
        if (!fs::is_directory(folder)) continue;
        for (const auto& entry : fs::directory_iterator(folder)) {
            if (entry.path().extension() == ".dbf") tables.push_back(entry.path());
        }
    }
    ASSERT_GE(tables.size(), 11u);  // the samples at least
    for (const fs::path& table : tables) {
        SCOPED_TRACE(table.string());
        ChildRun run;
        run.working_directory = table.parent_path().string();
        run.arguments = {table.filename().string()};
        run.input = InputKind::DevNull;
        const ChildOutcome outcome = RunProgram(run);
        EXPECT_EQ(outcome.err, "");
        EXPECT_EQ(outcome.exit_code, 0);
    }
}

}  // namespace
