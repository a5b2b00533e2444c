// Tables far past the four pages of 128 fields, run whole on the test
// machine: the 2046 fields of a table GDAL's DBF writer wrote, every one
// listed once and in order, page after page.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tests/listing/ListingRun.h"
#include "tests/support/ProgramRun.h"

namespace {

// The bytes of the table GDAL's DBF writer made with the most fields a
// header holds (tests/fixtures/writers/make.sh).
std::vector<std::uint8_t> LongestTable() {
    std::ifstream in(std::filesystem::path(STRUVU_WRITER_TABLES) / "w2046.dbf", std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The names in the field rows of a page, left column then right.
std::vector<std::string> NamesOnPage(const Page& page) {
    std::vector<std::string> names;
    for (const int column : {3, 43}) {
        for (int row = 8; row <= 23; ++row) {
            const std::string name = Cells(page, column, row, 11);
            if (!name.empty()) names.push_back(name);
        }
    }
    return names;
}

// Page p of the listing is what the screen keeps when Esc answers prompt
// p, after p - 1 other keys; the last page is what the run ends on.
TEST(WholeTables, TwoThousandAndFortySixFieldsEachListedOnceInOrder) {
    MemoryFolderTree tree;  // the table on the memory disk
    tree.File("W2046.DBF", LongestTable());
    constexpr int kFields = 2046;
    constexpr int kPages = 64;  // 63 full pages and 30 fields on the last

    std::vector<std::string> listed;
    for (int page = 1; page <= kPages; ++page) {
        SCOPED_TRACE(testing::Message() << "page " << page);
        TestMachineSetup setup;
        setup.drives = {tree.Drive('C', "")};
        setup.args = {"W2046"};
        setup.keys.assign(static_cast<std::size_t>(page - 1), ' ');
        if (page < kPages) setup.keys.push_back(27);
        const TestMachineResult result = RunStruvu(setup);
        ASSERT_EQ(result.exit_code, 0);
        ASSERT_EQ(result.keys_read, setup.keys.size());
        EXPECT_EQ(ScreenRow(result.screen, 4),
                  "║ Fields : 2046 Records :          1  Record Length : 6139 Updated :  1/ 4/2027║");
        EXPECT_EQ(ScreenRow(result.screen, 25), "");
        const std::vector<std::string> names = NamesOnPage(result.screen);
        EXPECT_EQ(names.size(), page < kPages ? 32u : 30u);
        listed.insert(listed.end(), names.begin(), names.end());
    }
    std::vector<std::string> expected;
    for (int i = 0; i < kFields; ++i) {
        char name[8];
        std::snprintf(name, sizeof name, "Q%04d", i);
        expected.push_back(name);
    }
    EXPECT_EQ(listed, expected);
}

}  // namespace
