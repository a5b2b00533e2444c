// The listing screen: the frame, the labels, the summary values and their
// colours, drawn by ShowSummary on the test machine.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "listing/FieldPager.h"
#include "listing/ListingScreen.h"
#include "screen/Drawing.h"
#include "tests/listing/ListingRun.h"

namespace {

// The example screen for C:\DATA\CUSTOMER.DBF (rows 1 to 9 and 24).
const char* const kCustomerRows1To9 =
    "╓──────────────────────────────────────────────────────────────────────────────╖\n"
    "║ File : C:\\DATA\\CUSTOMER.DBF                                                  ║\n"
    "╟──────────────────────────────────────────────────────────────────────────────╢\n"
    "║ Fields :   5  Records :        987  Record Length :  87  Updated :  3/ 7/89  ║\n"
    "╟──────────────────────────────────────╥╥──────────────────────────────────────╢\n"
    "║ Field Name              Type Len Dec ║║ Field Name              Type Len Dec ║\n"
    "╟──────────────────────────────────────╫╫──────────────────────────────────────╢\n"
    "║                                      ║║                                      ║\n"
    "║                                      ║║                                      ║\n";
// A row of the field area with no field in it: blanks between the side frames and the double
// middle line.
const char* const kEmptyFieldRow =
    "║                                      ║║                                      ║\n";
const char* const kFootRow =
    "╙──────────────────────────────────────╨╨──────────────────────────────────────╜\n";

// A page whose every cell is 'x' in yellow on red, to show what is left alone.
Page MarkedPage() {
    // Two bytes make a cell, the character first and its attribute after it, hence the step of 2.
    // In 4Eh the 4 is the red background and the E the yellow text.
    Page page{};
    for (std::size_t i = 0; i < page.size(); i += 2) {
        page[i] = 'x';
        page[i + 1] = 0x4E;
    }
    return page;
}

// set_screen goes with the marked page, so that the run starts on it and each cell the program
// leaves alone can be told by its 'x' and 4Eh.
TestMachineSetup MarkedSetup() {
    TestMachineSetup setup;
    setup.set_screen = true;
    setup.screen = MarkedPage();
    return setup;
}

// The case is taken by value, so the caller's copy keeps its step. With ShowSummary in place of
// the default ListFields, the field rows stay empty.
ListingCase SummaryOnly(ListingCase listing) {
    listing.step = ShowSummary;
    return listing;
}

// The page starts full of marks, so a blank that ShowSummary failed to write would show as 'x' in
// rows 1 to 24. On an empty page such a gap would go unnoticed.
TEST(ListingScreen, CustomerScreenOverWhateverWasThere) {
    const TestMachineResult result = RunListing(SummaryOnly(CustomerCase()), MarkedSetup());
    ASSERT_EQ(result.exit_code, 0);

    EXPECT_EQ(Rows(result.screen, 1, 9), kCustomerRows1To9);
    for (int row = 10; row <= 23; ++row) {
        SCOPED_TRACE(row);
        EXPECT_EQ(Rows(result.screen, row, row), kEmptyFieldRow);
    }
    EXPECT_EQ(Rows(result.screen, 24, 24), kFootRow);
    // Row 25 is not the listing screen's.
    EXPECT_EQ(ScreenRow(result.screen, 25), std::string(80, 'x'));
    // The colour is checked as well as the text, since a blank row and a row of 'x' could both
    // have had their attributes changed. Column 80 stands for the row here.
    EXPECT_EQ(AttrAt(result.screen, 80, 25), 0x4E);
}

// The data colour covers a value's full width, padding included: the field count "  5" is three d
// cells, columns 12 to 14. The blank between a label and its value keeps the frame colour, and so
// does the rest of row 2 after the 20 characters of the path.
TEST(ListingScreen, ColoursOfFrameLabelsAndValues) {
    const TestMachineResult result = RunListing(SummaryOnly(CustomerCase()));
    // f frame 09h, l labels 0Ch, d values 0Fh.
    const char* const expected[] = {
        "ffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffff",
        "ffllllllfddddddddddddddddddddfffffffffffffffffffffffffffffffffffffffffffffffffff",
        "ffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffff",
        "ffllllllllfdddfflllllllllfddddddddddfflllllllllllllllfdddfflllllllllfddddddddfff",
        "ffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffff",
        "ffllllllllllllllllllllllllllllllllllllffffllllllllllllllllllllllllllllllllllllff",
        "ffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffff",
        "ffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffff",
    };
    for (int row = 1; row <= 8; ++row) {
        SCOPED_TRACE(row);
        EXPECT_EQ(AttrRow(result.screen, row), expected[row - 1]);
    }
    // With no fields listed, the blank cells of the field area have the frame's colour, the same
    // as the lines around them.
    for (int row = 9; row <= 24; ++row) {
        SCOPED_TRACE(row);
        EXPECT_EQ(AttrRow(result.screen, row), std::string(80, 'f'));
    }
}

// Frame, labels and data all come out as 0Fh here, so AttrRow gives 'd' in every column, the
// frame's included. The case sets no scheme, which leaves the choice to SelectScheme on this
// adapter. The text must equal that of the colour screen.
TEST(ListingScreen, MonochromeIsWhiteOnBlackEverywhere) {
    TestMachineSetup setup;
    setup.adapter = AdapterModel::Mda;
    setup.video_mode = 7;
    const TestMachineResult result = RunListing(SummaryOnly(CustomerCase()), setup);
    // Checked first, because the page compared below has to be the one at the monochrome segment.
    ASSERT_EQ(result.screen_segment, kMonoSegment);
    EXPECT_EQ(Rows(result.screen, 1, 9), kCustomerRows1To9);
    for (int row = 1; row <= 24; ++row) {
        SCOPED_TRACE(row);
        EXPECT_EQ(AttrRow(result.screen, row), std::string(80, 'd'));
    }
}

TEST(ListingScreen, EachPartTakesItsOwnPair) {
    ListingCase listing = SummaryOnly(CustomerCase());
    // Each pair is foreground, then background, and the attribute is background * 16 + foreground:
    // {14, 1} gives 1Eh, {2, 0} gives 02h and {0, 7} gives 70h. Three distinct results show which
    // pair a cell was drawn with.
    listing.scheme = ActiveSchemeState{{14, 1}, {2, 0}, {0, 7}};  // frame, label, data
    const TestMachineResult result = RunListing(listing);
    // The cells sit at the edges of the parts. Column 9 of row 2 is the blank after "File :" and
    // takes the frame pair, while column 10 starts the path and takes the data pair. Column 50 of
    // row 15 is an empty field cell, also in the frame pair.
    const struct {
        int column, row;
        std::uint8_t attr;
    } cells[] = {
        {1, 1, 0x1E},  {9, 2, 0x1E},  {40, 7, 0x1E},  {41, 24, 0x1E}, {50, 15, 0x1E},
        {3, 2, 0x02},  {39, 4, 0x02}, {43, 6, 0x02},  {78, 6, 0x02},
        {10, 2, 0x70}, {14, 4, 0x70}, {36, 4, 0x70},  {77, 4, 0x70},
    };
    for (const auto& cell : cells) {
        SCOPED_TRACE(testing::Message() << "column " << cell.column << " row " << cell.row);
        EXPECT_EQ(AttrAt(result.screen, cell.column, cell.row), cell.attr);
    }
}

// The summary row for header values, including those too wide for the
// cells the values normally take.
TEST(ListingScreen, SummaryValues) {
    // The header values go in through the table layout, the field count through the case's own
    // override, and row4 is the whole of screen row 4 with its frame.
    struct Case {
        const char* what;
        std::uint8_t year, month, day;
        std::uint32_t records;
        std::uint16_t record_length;
        std::int16_t fields;
        const char* row4;
    };
    // The date has ten cells, columns 70 to 79. 200/123/89 fills them exactly; 255/ 7/2026 would
    // need eleven and gives "bad date". The field count normally ends at column 14, and a fourth
    // digit takes column 15, one of the two blanks before "Records :". A five-digit record length
    // starts at column 54 instead of 55, which moves its label from column 39 to 38.
    const Case cases[] = {
        {"end of a year", 99, 12, 31, 0, 1, 1,
         "║ Fields :   1  Records :          0  Record Length :   1  Updated : 12/31/99  ║"},
        {"zero header", 0, 0, 0, 0, 0, -1,
         "║ Fields :  -1  Records :          0  Record Length :   0  Updated :  0/ 0/ 0  ║"},
        // A year byte of 100 or more is 1900 plus the byte, in four digits.
        {"year byte 100: 2000", 100, 1, 1, 5, 40, 3,
         "║ Fields :   3  Records :          5  Record Length :  40  Updated :  1/ 1/2000║"},
        {"year byte 126: 2026", 126, 12, 22, 5, 40, 3,
         "║ Fields :   3  Records :          5  Record Length :  40  Updated : 12/22/2026║"},
        {"year byte 255: 2155", 255, 1, 1, 5, 40, 3,
         "║ Fields :   3  Records :          5  Record Length :  40  Updated :  1/ 1/2155║"},
        {"year byte 5 stays two cells", 5, 6, 9, 5, 40, 3,
         "║ Fields :   3  Records :          5  Record Length :  40  Updated :  6/ 9/ 5  ║"},
        {"four-digit field count", 89, 3, 7, 987, 87, 2046,
         "║ Fields : 2046 Records :        987  Record Length :  87  Updated :  3/ 7/89  ║"},
        {"record length 1000", 89, 3, 7, 987, 1000, 5,
         "║ Fields :   5  Records :        987  Record Length : 1000 Updated :  3/ 7/89  ║"},
        // Five digits take the blank before the next label: the label before
        // them moves left into the blanks behind the record count.
        {"record length 65535", 89, 3, 7, 987, 65535, 5,
         "║ Fields :   5  Records :        987 Record Length : 65535 Updated :  3/ 7/89  ║"},
        {"record length 12701, updated in 2027", 127, 1, 4, 987, 12701, 50,
         "║ Fields :  50  Records :        987 Record Length : 12701 Updated :  1/ 4/2027║"},
        // Every value at its widest still shows whole, a blank apart.
        {"every value at its widest", 126, 12, 22, 4294967295u, 65535, 2046,
         "║ Fields : 2046 Records : 4294967295 Record Length : 65535 Updated : 12/22/2026║"},
        {"ten-digit record count", 89, 3, 7, 2147483647, 87, 5,
         "║ Fields :   5  Records : 2147483647  Record Length :  87  Updated :  3/ 7/89  ║"},
        // The header holds an unsigned count.
        {"record count 2^31", 89, 3, 7, 2147483648u, 87, 5,
         "║ Fields :   5  Records : 2147483648  Record Length :  87  Updated :  3/ 7/89  ║"},
        {"record count 4,000,000,000", 89, 3, 7, 4000000000u, 87, 5,
         "║ Fields :   5  Records : 4000000000  Record Length :  87  Updated :  3/ 7/89  ║"},
        {"record count FFFFFFFFh", 89, 3, 7, 4294967295u, 87, 5,
         "║ Fields :   5  Records : 4294967295  Record Length :  87  Updated :  3/ 7/89  ║"},
        // A month or day of 100 or more shows whole while the date fits its
        // ten cells, and else the date shows as damaged.
        {"month and day above 99, year of two digits", 89, 200, 123, 987, 87, 5,
         "║ Fields :   5  Records :        987  Record Length :  87  Updated : 200/123/89║"},
        {"month 255, year of two digits", 89, 255, 7, 987, 87, 5,
         "║ Fields :   5  Records :        987  Record Length :  87  Updated : 255/ 7/89 ║"},
        {"month 255 with a four-digit year", 126, 255, 7, 987, 87, 5,
         "║ Fields :   5  Records :        987  Record Length :  87  Updated : bad date  ║"},
        {"day 123 with a four-digit year", 126, 3, 123, 987, 87, 5,
         "║ Fields :   5  Records :        987  Record Length :  87  Updated : bad date  ║"},
        {"month 13 and day 99 are only odd", 126, 13, 99, 987, 87, 5,
         "║ Fields :   5  Records :        987  Record Length :  87  Updated : 13/99/2026║"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts from a fresh customer table, so no value carries over from the case
        // before.
        ListingCase listing = SummaryOnly(CustomerCase());
        listing.table.year = c.year;
        listing.table.month = c.month;
        listing.table.day = c.day;
        // The count passes through a signed 32-bit number: 4294967295 goes in as -1, the same 32
        // bits, and the row must still show 4294967295.
        listing.table.record_count = static_cast<std::int32_t>(c.records);
        listing.table.record_length = c.record_length;
        // The override changes the count alone; the table keeps its five customer fields. That is
        // how -1 and 2046 can be shown without a table of that shape.
        listing.field_count = c.fields;
        const TestMachineResult result = RunListing(listing);
        EXPECT_EQ(ScreenRow(result.screen, 4), c.row4);
        // The labels keep their colour; the values take the data pair.
        EXPECT_EQ(AttrAt(result.screen, 70, 4), 0x0F);
        // Columns 17, 39 and 60 lie inside a label in every case. That holds for column 39 even
        // when "Record Length :" starts at column 38, where it is the label's second letter.
        EXPECT_EQ(AttrAt(result.screen, 17, 4), 0x0C);
        EXPECT_EQ(AttrAt(result.screen, 39, 4), 0x0C);
        EXPECT_EQ(AttrAt(result.screen, 60, 4), 0x0C);
    }
}

// A line-drawing glyph takes several bytes in UTF-8, so it is repeated as a string;
// std::string(count, char) repeats a single byte.
std::string Repeated(const char* glyph, int count) {
    std::string text;
    for (int i = 0; i < count; ++i) text += glyph;
    return text;
}

// The path has columns 10 to 79, 70 cells, with the right frame in column 80. A path of 70
// characters fits without a blank. One of 71 or more is cut to three dots and its last 67
// characters, 70 cells again: of the 79-character path the first 12 are dropped and the file name
// stays whole.
TEST(ListingScreen, PathRowKeepsTheFrame) {
    struct Case {
        const char* what;
        std::string path;
        std::string row2;
    };
    const std::string exact = "C:\\" + std::string(58, 'P') + "\\NAME.DBF";        // 70 characters
    const std::string longer = "C:\\LONGER\\" + std::string(61, 'Q') + "\\TAIL.DBF";  // 80
    const Case cases[] = {
        {"short", "C:\\T.DBF", "║ File : C:\\T.DBF" + std::string(62, ' ') + "║"},
        {"exactly 70 reaches column 79", exact, "║ File : " + exact + "║"},
        {"longer keeps its last 67 behind dots", longer,
         "║ File : ..." + longer.substr(longer.size() - 67) + "║"},
        {"79, the longest full path", "C:\\" + std::string(66, 'R') + "\\A1234.DBF",
         "║ File : ..." + std::string(57, 'R') + "\\A1234.DBF║"},
    };
    // Row 3 is compared as well, so that a path running on past column 80 into the next row would
    // be noticed.
    const std::string rule = "╟" + Repeated("─", 78) + "╢";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ListingCase listing = SummaryOnly(CustomerCase());
        listing.path = c.path;
        const TestMachineResult result = RunListing(listing);
        EXPECT_EQ(ScreenRow(result.screen, 2), c.row2);
        EXPECT_EQ(ScreenRow(result.screen, 3), rule);
        // Column 9, the blank after the label, keeps the frame colour; column 10, the first cell
        // of the path, has the data colour.
        EXPECT_EQ(AttrAt(result.screen, 9, 2), 0x09);
        EXPECT_EQ(AttrAt(result.screen, 10, 2), 0x0F);
    }
}

// Each call repaints rows 1 to 24 whole: a second summary after the field
// rows gives the screen of the first.
void ListThenSummary() {
    // ListFields goes first to put names and values in the field rows, which ShowSummary then has
    // to clear.
    ListFields();
    ShowSummary();
}

// Both runs use the same customer table and the same default machine, so the step is their one
// difference. Field text left behind would show in Rows, and a colour left on a blank cell in
// AttrRow.
TEST(ListingScreen, RepaintsOverFieldRows) {
    const TestMachineResult once = RunListing(SummaryOnly(CustomerCase()));
    ListingCase listing = CustomerCase();
    listing.step = ListThenSummary;
    const TestMachineResult twice = RunListing(listing);
    // The comparison stops at row 24, since ShowSummary does not paint row 25.
    EXPECT_EQ(Rows(twice.screen, 1, 24), Rows(once.screen, 1, 24));
    for (int row = 1; row <= 24; ++row) {
        SCOPED_TRACE(row);
        EXPECT_EQ(AttrRow(twice.screen, row), AttrRow(once.screen, row));
    }
}

}  // namespace
