// Literal pictures of the program's screens, shared by the tests that see
// them in different places (the test machine's page, the plain monitor's
// output, a real terminal), and the helpers that compare a screen with one.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include <gtest/gtest.h>

inline constexpr std::size_t kScreenRows = 25;

using Screen = std::vector<std::string>;  // rows of UTF-8, trailing blanks removed

// Rows 1 to 24 of the program's screens, one line end after each. "{path}"
// stands for the table's DOS path as the listing's path row holds it.
extern const char* const kCustomerListing;  // the 5-field CUSTOMER sample
extern const char* const kInformationScreen;  // /I with the colours as built
// The four pages of the 100-field sample, page 1 to 4.
std::string Flds100Page(int page);

// The page prompt as row 25 shows it.
extern const char* const kPromptRow;

// The number of characters (code points) in UTF-8 text.
std::size_t Utf8Columns(const std::string& text);

// The text's lines without their line ends; a last line without one is
// kept (and shows as a difference where a whole output is compared).
std::vector<std::string> OutputLines(const std::string& text);

// The path as the path row holds it from column 10: a path that fits the
// 70 cells is shown whole and padded, a longer one as "..." and its last 67
// characters.
std::string PathField(const std::string& dos_path);
// The whole path row: "║ File : ", the path field, "║".
std::string PathRow(const std::string& dos_path);

// A literal of one row per line, each row's trailing blanks removed;
// "{path}" in a row becomes the path field for the DOS path.
Screen Picture(const std::string& literal, const std::string& dos_path = "");

// A literal of rows 1 to 24 (as above) with row_25 under it.
Screen ScreenOf(const std::string& rows_1_to_24, const std::string& row_25,
                const std::string& dos_path = "");

// One screen as text, for failure messages.
std::string ScreenText(const Screen& screen);

// Success when the screens are equal; else the rows that differ, then the
// whole screen as it is.
::testing::AssertionResult SameScreen(const Screen& actual, const Screen& expected);
