// Tables that other programs wrote: years past 2000, more fields than the
// field table holds, a header length near its top, a memo table, names in
// UTF-8 and a table without fields, listed as a user lists them.
#include <gtest/gtest.h>

#include <cctype>

#include "tests/support/ChildRun.h"
#include "tests/e2e/Folders.h"
#include "tests/e2e/Screens.h"

namespace {

struct SharedCase {
    const char* file;                      // in the shared tables' folder
    std::size_t pages;                     // screens with keys typed for every prompt
    const char* summary;                   // row 4
    std::vector<std::string> first_page;   // rows 8 on of page 1; the rest are empty rows
    std::vector<std::string> last_page;    // rows 8, 9 and 23 of the last page, when it is not page 1
};

const SharedCase kCases[] = {
    {"fo_sids", 1,
     "║ Fields :  14  Records :        100  Record Length : 168  Updated :  6/17/103 ║",
     {"║ AREA                     N    12  3  ║║                                      ║",
      "║ PERIMETER                N    12  3  ║║                                      ║",
      "║ CNTY_                    N    11  0  ║║                                      ║",
      "║ CNTY_ID                  N    11  0  ║║                                      ║",
      "║ NAME                     C    32  0  ║║                                      ║",
      "║ FIPS                     C     5  0  ║║                                      ║",
      "║ FIPSNO                   N    16  0  ║║                                      ║",
      "║ CRESS_ID                 N     3  0  ║║                                      ║",
      "║ BIR74                    N    12  6  ║║                                      ║",
      "║ SID74                    N     9  6  ║║                                      ║",
      "║ NWBIR74                  N    11  6  ║║                                      ║",
      "║ BIR79                    N    12  6  ║║                                      ║",
      "║ SID79                    N     9  6  ║║                                      ║",
      "║ NWBIR79                  N    12  6  ║║                                      ║"},
     {}},
    // 129 fields: the count as computed, the first 128 listed over four pages.
    {"og_f129", 4,
     "║ Fields : 129  Records :          2  Record Length : 1040 Updated : 12/22/126 ║",
     {"║ G0000                    C    10  0  ║║ G0016                    N     9  0  ║",
      "║ G0001                    N     9  0  ║║ G0017                    N    12  3  ║",
      "║ G0002                    N    12  3  ║║ G0018                    D     8  0  ║"},
     {"║ G0096                    N     9  0  ║║ G0112                    N    12  3  ║",
      "║ G0097                    N    12  3  ║║ G0113                    D     8  0  ║",
      "║ G0111                    N     9  0  ║║ G0127                    N    12  3  ║"}},
    // Header length 65505: 2046 fields, shown whole; 128 listed.
    {"ps_f2046", 4,
     "║ Fields : 2046 Records :          1  Record Length : 6139 Updated : 12/22/126 ║",
     {"║ Q0000                    C     3  0  ║║ Q0016                    C     3  0  ║",
      "║ Q0001                    C     3  0  ║║ Q0017                    C     3  0  ║",
      "║ Q0002                    C     3  0  ║║ Q0018                    C     3  0  ║"},
     {"║ Q0096                    C     3  0  ║║ Q0112                    C     3  0  ║",
      "║ Q0097                    C     3  0  ║║ Q0113                    C     3  0  ║",
      "║ Q0111                    C     3  0  ║║ Q0127                    C     3  0  ║"}},
    // Version 83h: listed as a dBASE III table.
    {"pd_memo", 1,
     "║ Fields :   6  Records :          3  Record Length :  58  Updated : 12/22/126 ║",
     {"║ NAME                     C    20  0  ║║                                      ║",
      "║ QTY                      N     8  0  ║║                                      ║",
      "║ PRICE                    N    10  2  ║║                                      ║",
      "║ BORN                     D     8  0  ║║                                      ║",
      "║ OK                       L     1  0  ║║                                      ║",
      "║ NOTES                    M    10  0  ║║                                      ║"},
     {}},
    // Größe, Straße, Año in UTF-8: each byte shown as its code page 437 glyph.
    {"og_utf8n", 1,
     "║ Fields :   3  Records :          1  Record Length : 241  Updated : 12/22/126 ║",
     {"║ Gr├╢├ƒe                  C    80  0  ║║                                      ║",
      "║ Stra├ƒe                  C    80  0  ║║                                      ║",
      "║ A├▒o                     C    80  0  ║║                                      ║"},
     {}},
    // Header length 33: no fields, no field row, no prompt; year byte 224.
    {"sf_storm", 1,
     "║ Fields :   0  Records :         71  Record Length :   1  Updated :  9/29/224 ║",
     {},
     {}},
};

std::string Upper(std::string text) {
    for (char& ch : text) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    return text;
}

TEST(SharedTables, SummaryAndFieldRows) {
    const std::string folder = SharedTablesFolder();
    if (folder.empty()) GTEST_SKIP() << "no shared tables beside this checkout";
    for (const SharedCase& c : kCases) {
        SCOPED_TRACE(c.file);
        // Used where they lie: they are kept read-only, and a table the
        // user may read lists whatever its write permission.
        const std::string dos_path = DosPathOfProbe(folder, Upper(c.file) + ".DBF");
        ASSERT_FALSE(dos_path.empty());
        const ChildOutcome outcome = RunProgram(TypeAhead(folder, {c.file}, "     "));
        const std::vector<Screen> screens = OutputScreens(outcome.out);
        ASSERT_EQ(screens.size(), c.pages) << outcome.out;

        // Page 1 whole where it is the only page; else its first rows.
        const Screen& first = screens.front();
        if (c.pages == 1) {
            EXPECT_TRUE(SameScreen(first, ListingScreen(dos_path, c.summary, c.first_page)));
        } else {
            EXPECT_EQ(first[1], PathRow(dos_path));
            EXPECT_EQ(first[3], c.summary);
            for (std::size_t i = 0; i < c.first_page.size(); ++i) EXPECT_EQ(first[7 + i], c.first_page[i]);
            EXPECT_EQ(first[24], kPromptRow);
            const Screen& last = screens.back();
            EXPECT_EQ(last[3], c.summary);
            EXPECT_EQ(last[7], c.last_page[0]);
            EXPECT_EQ(last[8], c.last_page[1]);
            EXPECT_EQ(last[22], c.last_page[2]);
            EXPECT_EQ(last[24], "");  // no prompt after the 128th field
        }
        EXPECT_EQ(outcome.err, "");
        EXPECT_EQ(outcome.exit_code, 0);
    }
}

}  // namespace
