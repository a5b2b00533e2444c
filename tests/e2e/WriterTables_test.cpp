// Tables that other programs wrote: years past 2000, more fields than four
// pages hold, the longest header, a memo table, names in UTF-8 and a table
// without fields, listed as a user lists them, a key typed at every prompt.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>

#include "tests/support/ChildRun.h"
#include "tests/e2e/Folders.h"
#include "tests/e2e/Screens.h"

namespace {

struct WriterCase {
    const char* file;                      // in tests/fixtures/writers
    std::size_t pages;                     // screens with a key typed at every prompt
    const char* summary;                   // row 4
    std::vector<std::string> first_page;   // rows 8 on of page 1; the rest are empty rows
    const char* name_format;               // of field i (from 0) where the table has many
    std::size_t fields;                    // named so
    std::vector<std::string> last_page;    // rows 8 on of the last page, when it is not page 1
};

// Made by GDAL's DBF writer (ogr2ogr), python3-dbf, and one by hand where
// no writer makes such a file: tests/fixtures/writers/make.sh. The writers
// stamped the day they ran, 4 January 2027.
const WriterCase kCases[] = {
    // 129 fields over five pages, the 129th alone on the last; year byte 127.
    {"w129", 5,
     "║ Fields : 129  Records :          2  Record Length : 1259 Updated :  1/ 4/2027║",
     {"║ G0000                    C    10  0  ║║ G0016                    C    10  0  ║",
      "║ G0001                    N     9  0  ║║ G0017                    N     9  0  ║",
      "║ G0002                    N    12  3  ║║ G0018                    N    12  3  ║",
      "║ G0003                    D     8  0  ║║ G0019                    D     8  0  ║"},
     "G%04d", 129,
     {"║ G0128                    C    10  0  ║║                                      ║"}},
    // Header length 65505: 2046 fields over 64 pages, 30 on the last.
    {"w2046", 64,
     "║ Fields : 2046 Records :          1  Record Length : 6139 Updated :  1/ 4/2027║",
     {"║ Q0000                    C     3  0  ║║ Q0016                    C     3  0  ║",
      "║ Q0001                    C     3  0  ║║ Q0017                    C     3  0  ║"},
     "Q%04d", 2046,
     {"║ Q2016                    C     3  0  ║║ Q2032                    C     3  0  ║",
      "║ Q2017                    C     3  0  ║║ Q2033                    C     3  0  ║"}},
    // Version 83h, with its .dbt: listed as a dBASE III table.
    {"wmemo", 1,
     "║ Fields :   6  Records :          3  Record Length :  58  Updated :  1/ 4/2027║",
     {"║ NAME                     C    20  0  ║║                                      ║",
      "║ QTY                      N     8  0  ║║                                      ║",
      "║ PRICE                    N    10  2  ║║                                      ║",
      "║ BORN                     D     8  0  ║║                                      ║",
      "║ OK                       L     1  0  ║║                                      ║",
      "║ NOTES                    M    10  0  ║║                                      ║"},
     nullptr, 0, {}},
    // Größe, Straße, Año in UTF-8, with no code page named: shown in their
    // own letters.
    {"wutf8", 1,
     "║ Fields :   3  Records :          1  Record Length : 241  Updated :  1/ 4/2027║",
     {"║ Größe                    C    80  0  ║║                                      ║",
      "║ Straße                   C    80  0  ║║                                      ║",
      "║ Año                      C    80  0  ║║                                      ║"},
     nullptr, 0, {}},
    // Header length 33: no fields, no field row, no prompt; year byte 224.
    {"nofields", 1,
     "║ Fields :   0  Records :         71  Record Length :   1  Updated :  9/29/2124║",
     {}, nullptr, 0, {}},
};

std::vector<std::string> NumberedNames(const char* format, std::size_t count) {
    std::vector<std::string> names;
    for (std::size_t i = 0; i < count; ++i) {
        char name[16];
        std::snprintf(name, sizeof name, format, static_cast<int>(i));
        names.push_back(name);
    }
    return names;
}

TEST(WriterTables, SummaryAndFieldRows) {
    const std::string folder = WriterTablesFolder();
    for (const WriterCase& c : kCases) {
        SCOPED_TRACE(c.file);
        // Used where they lie, in the checkout.
        const std::string dos_path = DosPathOfProbe(folder, DosUpper(c.file) + ".DBF");
        ASSERT_FALSE(dos_path.empty());
        const ChildOutcome outcome = RunProgram(KeyAtEveryPrompt(folder, {c.file}, c.pages - 1));
        const std::vector<Screen> screens = OutputScreens(outcome.out);
        ASSERT_EQ(screens.size(), c.pages) << outcome.out;

        if (c.pages == 1) {
            EXPECT_TRUE(SameScreen(screens.front(), ListingScreen(dos_path, c.summary, c.first_page)));
        } else {
            // Every page: the path, the summary, a prompt on all but the last.
            for (std::size_t page = 0; page < c.pages; ++page) {
                SCOPED_TRACE(testing::Message() << "page " << page + 1);
                EXPECT_EQ(screens[page][1], PathRow(dos_path));
                EXPECT_EQ(screens[page][3], c.summary);
                EXPECT_EQ(screens[page][24], page + 1 < c.pages ? kPromptRow : "");
            }
            for (std::size_t i = 0; i < c.first_page.size(); ++i) {
                EXPECT_EQ(screens.front()[7 + i], c.first_page[i]);
            }
            for (std::size_t i = 0; i < c.last_page.size(); ++i) {
                EXPECT_EQ(screens.back()[7 + i], c.last_page[i]);
            }
            // Every field once, in order.
            EXPECT_EQ(ListedNames(screens), NumberedNames(c.name_format, c.fields));
        }
        EXPECT_EQ(outcome.err, "");
        EXPECT_FALSE(outcome.hung);
        EXPECT_EQ(outcome.exit_code, 0);
    }
}

}  // namespace
