// The program's screens as literal pictures, and the helpers that compare
// screens with them.
#include "tests/support/Pictures.h"

#include <algorithm>
#include <sstream>

// Holds the expected screens as literal text and compares a captured screen with them row by row.
// A picture starts as one string with a {path} mark where the table's path belongs; Picture cuts
// it into rows with OutputLines, puts the path in through PathField and strips trailing blanks,
// and ScreenOf adds the bottom row. SameScreen then compares two such row lists byte for byte and
// describes the rows that differ. The 100-field listing is put together from a shared top, one
// page of field rows and a shared foot, so its pages differ only in their fields.
const char* const kPromptRow = "                       Any Key to Continue [ESC to Quit]";

// The text begins right after the opening parenthesis, so the frame's top is row 1 and no empty
// row precedes it. Seven heading rows, 16 field rows and the foot make 24 rows, which leaves row
// 25 to ScreenOf. The record length is the field lengths plus one byte for dBASE's deletion mark:
// 30 + 20 + 10 + 8 + 1 + 1 = 70.
const char* const kCustomerListing = R"(╓──────────────────────────────────────────────────────────────────────────────╖
║ File : {path}║
╟──────────────────────────────────────────────────────────────────────────────╢
║ Fields :   5  Records :        987  Record Length :  70  Updated :  3/ 7/89  ║
╟──────────────────────────────────────╥╥──────────────────────────────────────╢
║ Field Name              Type Len Dec ║║ Field Name              Type Len Dec ║
╟──────────────────────────────────────╫╫──────────────────────────────────────╢
║ NAME                     C    30  0  ║║                                      ║
║ CITY                     C    20  0  ║║                                      ║
║ BALANCE                  N    10  2  ║║                                      ║
║ SINCE                    D     8  0  ║║                                      ║
║ ACTIVE                   L     1  0  ║║                                      ║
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

// Also 24 rows, counting the empty ones, which must stay: they hold the lower text at its height
// on the screen. It has no {path} mark, so the path given to Picture makes no difference here.
const char* const kInformationScreen = R"(                                  STRUVU - 3.1
                 The Colorful DBase Structure Listing Program !












          This program will work with DBase III and III+ ".DBF" Files
      and with dBASE IV, 5 and 7, FoxBASE, FoxPro 2, Visual FoxPro and SIx

                           Current Color Definitions
                              Current Frame Color
                              Current Data Color
                              Current Label Color



)";

namespace {

// The 100-field sample's listing: the rows above the field rows, the field
// rows of each page, and the frame's foot.
const char* const kFlds100Top = R"(╓──────────────────────────────────────────────────────────────────────────────╖
║ File : {path}║
╟──────────────────────────────────────────────────────────────────────────────╢
║ Fields : 100  Records :          0  Record Length : 3073 Updated : 11/ 5/96  ║
╟──────────────────────────────────────╥╥──────────────────────────────────────╢
║ Field Name              Type Len Dec ║║ Field Name              Type Len Dec ║
╟──────────────────────────────────────╫╫──────────────────────────────────────╢
)";

// One entry a page, 16 rows each, filled down the left column and then down the right: page 1 has
// FIELD001 to FIELD016 on the left and FIELD017 to FIELD032 on the right. With 32 fields a page,
// 100 fields take three full pages and a fourth with the last four, whose unused places are still
// drawn as blank framed rows. Each entry ends with a newline, so the foot that follows starts a
// row of its own.
const char* const kFlds100Fields[] = {
R"(║ FIELD001                 C     8  0  ║║ FIELD017                 N    10  2  ║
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
)",
R"(║ FIELD033                 D     8  0  ║║ FIELD049                 L     1  0  ║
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
)",
R"(║ FIELD065                 M    10  0  ║║ FIELD081                 C    60  0  ║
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
)",
R"(║ FIELD097                 N    10  2  ║║                                      ║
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
)"};

// An ordinary literal, so its newline is written out; it ends row 24 as the raw pictures end
// theirs.
const char* const kFlds100Foot = "╙──────────────────────────────────────╨╨──────────────────────────────────────╜\n";

}  // namespace

// Pages count from 1 and must be 1 to 4, since the number less one indexes the table without a
// check. The result still carries the {path} mark, so it has to go through Picture or ScreenOf
// before it is compared.
std::string Flds100Page(int page) {
    return std::string(kFlds100Top) + kFlds100Fields[page - 1] + kFlds100Foot;
}

// Counts one column for each UTF-8 character, not for each byte, so the three-byte ║ counts as 1.
std::size_t Utf8Columns(const std::string& text) {
    std::size_t columns = 0;
    for (unsigned char ch : text) {
        // Bytes of the form 10xxxxxx continue a character already counted; other bytes start a new
        // one.
        if ((ch & 0xC0) != 0x80) ++columns;
    }
    return columns;
}

// A newline ends a row instead of separating two, so "a\n\nb\n" gives the three rows "a", "" and
// "b", with no empty row after the last. Empty text gives no rows.
std::vector<std::string> OutputLines(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t end = text.find('\n', start);
        // Text that stops without a newline still gives its last row.
        if (end == std::string::npos) {
            lines.push_back(text.substr(start));
            break;
        }
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

// Gives the path 70 columns: with the 9 columns of "║ File : " before it and the closing ║ after
// it, the row is 80 wide, like the frame.
std::string PathField(const std::string& dos_path) {
    std::string field = dos_path;
    // A path of 70 bytes is kept whole; a longer one keeps its end, where the file name is: "..."
    // and the last 67 bytes make 70 again.
    if (field.size() > 70) field = "..." + field.substr(field.size() - 67);
    // Pads by columns, not bytes, so a path with multi-byte characters still brings the closing ║
    // to column 80. A 15-character path gets 55 blanks. The min keeps the unsigned subtraction
    // from wrapping round to a huge count.
    field.append(70 - std::min<std::size_t>(70, Utf8Columns(field)), ' ');
    return field;
}

// The same row that Picture makes from the {path} row of a listing, for checking that row alone.
std::string PathRow(const std::string& dos_path) { return "║ File : " + PathField(dos_path) + "║"; }

// Rows come back without trailing blanks, so a screen compared with them must have its own
// stripped too.
Screen Picture(const std::string& literal, const std::string& dos_path) {
    Screen screen = OutputLines(literal);
    for (std::string& row : screen) {
        const std::size_t token = row.find("{path}");
        // 6 is the length of "{path}". The mark is shorter than the field that replaces it, which
        // is why the File row looks too short in the literals. The padding inside the field
        // survives the stripping below because the closing ║ follows it.
        if (token != std::string::npos) row.replace(token, 6, PathField(dos_path));
        while (!row.empty() && row.back() == ' ') row.pop_back();
    }
    return screen;
}

// The first argument must give exactly 24 rows for row_25 to land on row 25; nothing here checks
// that. An empty row_25 still adds a row.
Screen ScreenOf(const std::string& rows_1_to_24, const std::string& row_25, const std::string& dos_path) {
    Screen screen = Picture(rows_1_to_24, dos_path);
    // Added after Picture has run, so this row is taken as it stands: no path is put in and no
    // trailing blanks are stripped.
    screen.push_back(row_25);
    return screen;
}

// Ends every row with a newline, so OutputLines turns the text back into the same rows.
std::string ScreenText(const Screen& screen) {
    std::ostringstream text;
    for (const std::string& row : screen) text << row << '\n';
    return text.str();
}

::testing::AssertionResult SameScreen(const Screen& actual, const Screen& expected) {
    // Both the number of rows and their bytes must agree; a single trailing blank is a difference.
    if (actual == expected) return ::testing::AssertionSuccess();
    ::testing::AssertionResult failure = ::testing::AssertionFailure();
    failure << "rows " << actual.size() << " (expected " << expected.size() << ")\n";
    // Runs to the end of the longer screen, so missing and surplus rows are reported too, with
    // "(none)" on the side that lacks them.
    for (std::size_t row = 0; row < actual.size() || row < expected.size(); ++row) {
        const std::string got = row < actual.size() ? actual[row] : "(none)";
        const std::string want = row < expected.size() ? expected[row] : "(none)";
        if (got != want) {
            // Rows are numbered from 1, as on the screen, and the brackets make blanks at either
            // end visible.
            failure << "row " << row + 1 << ":\n  got  [" << got << "]\n  want [" << want << "]\n";
        }
    }
    // The whole actual screen follows the differences, since a shifted row is easier to recognise
    // in its surroundings.
    return failure << "screen:\n" << ScreenText(actual);
}
