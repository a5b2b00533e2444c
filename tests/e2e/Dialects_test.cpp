// Every dialect a user holds, from the fixtures of tests/fixtures/dialects
// (written by python3-dbf, GDAL and shapelib, and packed by hand where no
// writer on Debian makes the dialect): each listed with the fields its
// writer was asked for, its dialect named on the path row, whole (status 0,
// nothing on standard error).
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/e2e/Folders.h"
#include "tests/e2e/Screens.h"
#include "tests/support/ChildRun.h"

namespace {

namespace fs = std::filesystem;

// The fixture folder's files copied into a scratch folder, so that the
// path row does not hang on where the checkout is; memo files come along.
void CopyFixtures(const ScratchFolder& folder, const std::string& fixtures) {
    for (const auto& entry : fs::directory_iterator(fixtures)) {
        const std::string extension = entry.path().extension().string();
        if (extension == ".dbf" || extension == ".dbt" || extension == ".fpt" || extension == ".smt") {
            fs::copy_file(entry.path(), folder.HostPath(entry.path().filename().string()),
                          fs::copy_options::overwrite_existing);
        }
    }
}

// The path row's end: the dialect and its memo file, a blank before the frame.
bool RowEndsWith(const std::string& row, const std::string& end) {
    return row.size() >= end.size() && row.compare(row.size() - end.size(), end.size(), end) == 0;
}

const std::string kEmptyRow = "║                                      ║║                                      ║";

struct DialectCase {
    const char* file;
    const char* writer;   // who wrote it, and how (make.sh)
    const char* dialect;  // at the path row's end; "" for a dBASE III table, which shows nothing new
    const char* summary;  // row 4
    std::vector<std::string> fields;  // the rows of the fields the writer was asked for
    const char* heading = "║ Field Name              Type Len Dec ║║ Field Name              Type Len Dec ║";
};

TEST(Dialects, EachListedWholeWithItsFieldsAndNamed) {
    ScratchFolder folder;
    ASSERT_FALSE(folder.HostPath().empty());
    CopyFixtures(folder, STRUVU_FIXTURES "/dialects");
    const DialectCase cases[] = {
        {"db3memo.dbf", "python3-dbf, dBASE III with a memo (83h)", "",
         "║ Fields :   5  Records :          1  Record Length :  51  Updated :  1/ 4/2027║",
         {"║ NAME                     C    25  0  ║║                                      ║",
          "║ BORN                     D     8  0  ║║                                      ║",
          "║ MEMBER                   L     1  0  ║║                                      ║",
          "║ NOTES                    M    10  0  ║║                                      ║",
          "║ SCORE                    N     6  2  ║║                                      ║"}},
        // Clipper keeps a character field's high length byte in its
        // decimals byte: C(1000) is stored as E8h, 03h.
        {"clipper.dbf", "python3-dbf, Clipper", "",
         "║ Fields :   2  Records :          1  Record Length : 1006 Updated :  1/ 4/2027║",
         {"║ TITLE                    C  1000  0  ║║                                      ║",
          "║ PAGES                    N     5  0  ║║                                      ║"}},
        // Its header keeps Visual FoxPro's 263 bytes after the terminator.
        {"foxpro2.dbf", "python3-dbf, FoxPro 2 with a memo (F5h)", "FoxPro 2 (.FPT memo) ║",
         "║ Fields :   4  Records :          1  Record Length :  40  Updated :  1/ 4/27  ║",
         {"║ NAME                     C    20  0  ║║                                      ║",
          "║ NOTES                    M    10  0  ║║                                      ║",
          "║ WEIGHT                   F     8  3  ║║                                      ║",
          "║ OK                       L     1  0  ║║                                      ║"}},
        // The backlink is no field; the system field _NullFlags is one.
        {"vfp.dbf", "python3-dbf, Visual FoxPro (30h)", "Visual FoxPro (.FPT memo) ║",
         "║ Fields :   9  Records :          1  Record Length :  72  Updated :  1/ 4/27  ║",
         {"║ NAME                     C    20  0  ║║                                      ║",
          "║ AMOUNT      null         N    10  2  ║║                                      ║",
          "║ NOTES                    M     4  0  ║║                                      ║",
          "║ PRICE                    Y     8  0  ║║                                      ║",
          "║ ID                       I     4  0  ║║                                      ║",
          "║ STAMP                    T     8  0  ║║                                      ║",
          "║ RATIO                    B     8  0  ║║                                      ║",
          "║ CODE        bin          C     8  0  ║║                                      ║",
          "║ _NULLFLAGS  sys bin      0     1  0  ║║                                      ║"},
         "║ Field Name  Flags       Type Len Dec ║║ Field Name  Flags       Type Len Dec ║"},
        {"gdal.dbf", "ogr2ogr from a CSV", "",
         "║ Fields :   3  Records :          2  Record Length : 114  Updated :  1/ 4/2027║",
         {"║ name                     C    80  0  ║║                                      ║",
          "║ lanes                    N     9  0  ║║                                      ║",
          "║ width                    N    24  15 ║║                                      ║"}},
        {"shapelib.dbf", "dbfcreate and dbfadd", "",
         "║ Fields :   3  Records :          1  Record Length :  43  Updated :  7/26/95  ║",
         {"║ NAME                     C    30  0  ║║                                      ║",
          "║ LANES                    N     4  0  ║║                                      ║",
          "║ WIDTH                    N     8  3  ║║                                      ║"}},
        {"dbase4.dbf", "by hand, dBASE IV with a memo (8Bh)", "dBASE IV (.DBT memo) ║",
         "║ Fields :   6  Records :          1  Record Length :  68  Updated : 12/22/2026║",
         {"║ CUSTNO                   N     6  0  ║║                                      ║",
          "║ NAME                     C    30  0  ║║                                      ║",
          "║ RATE                     F    12  4  ║║                                      ║",
          "║ SINCE                    D     8  0  ║║                                      ║",
          "║ ACTIVE                   L     1  0  ║║                                      ║",
          "║ NOTES                    M    10  0  ║║                                      ║"}},
        // Names of up to 31 characters: those longer than the column's 24
        // cells end with », cut there.
        {"dbase7.dbf", "by hand, dBASE 7 (04h)", "dBASE 7 ║",
         "║ Fields :   6  Records :          1  Record Length :  66  Updated : 12/22/2026║",
         {"║ CUSTOMER_NUMBER          I     4  0  ║║                                      ║",
          "║ NAME_OF_THE_CUSTOMER_IN» C    40  0  ║║                                      ║",
          "║ LAST_ORDER_PLACED_AT_TI» @     8  0  ║║                                      ║",
          "║ AVERAGE_ORDER_VALUE      O     8  0  ║║                                      ║",
          "║ ROW_ID                   +     4  0  ║║                                      ║",
          "║ A_NAME_OF_THIRTY_ONE_CH» L     1  0  ║║                                      ║"}},
        {"six.dbf", "by hand, SIx (E5h)", "SIx (.SMT memo) ║",
         "║ Fields :   2  Records :          1  Record Length :  19  Updated : 12/22/2026║",
         {"║ CODE                     C     8  0  ║║                                      ║",
          "║ REMARK                   M    10  0  ║║                                      ║"}},
        {"longchar.dbf", "by hand, C(1000) as E8h, 03h", "",
         "║ Fields :   2  Records :          1  Record Length : 1005 Updated : 12/22/2026║",
         {"║ ID                       N     4  0  ║║                                      ║",
          "║ ABSTRACT                 C  1000  0  ║║                                      ║"}},
        {"foxbase.dbf", "by hand, FoxBASE with a memo (FBh)", "FoxBASE (.FPT memo) ║",
         "║ Fields :   3  Records :          1  Record Length :  28  Updated : 12/22/2026║",
         {"║ ITEM                     C    12  0  ║║                                      ║",
          "║ QTY                      N     5  0  ║║                                      ║",
          "║ INFO                     M    10  0  ║║                                      ║"}},
    };
    for (const DialectCase& c : cases) {
        SCOPED_TRACE(std::string(c.file) + ", " + c.writer);
        const ChildOutcome outcome = ListInFolder(folder, c.file);
        const std::vector<Screen> screens = OutputScreens(outcome.out);
        ASSERT_EQ(screens.size(), 1u) << outcome.out;
        const Screen& screen = screens[0];
        // The path row: the path, and the dialect at its end (a dBASE III
        // table's row is the path alone).
        const std::string dos_path = folder.DosPath(DosUpper(c.file));
        EXPECT_NE(screen[1].find(dos_path), std::string::npos) << screen[1];
        if (*c.dialect != '\0') {
            EXPECT_TRUE(RowEndsWith(screen[1], c.dialect)) << screen[1];
        } else {
            EXPECT_EQ(screen[1], ListingScreen(dos_path, c.summary, {})[1]);
        }
        EXPECT_EQ(screen[3], c.summary);
        EXPECT_EQ(screen[5], c.heading);
        for (std::size_t row = 0; row < 16; ++row) {
            SCOPED_TRACE(row + 8);
            EXPECT_EQ(screen[7 + row], row < c.fields.size() ? c.fields[row] : kEmptyRow);
        }
        EXPECT_EQ(outcome.err, "");
        EXPECT_EQ(outcome.exit_code, 0);
    }
}

}  // namespace
