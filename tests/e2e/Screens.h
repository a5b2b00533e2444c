// What the plain monitor prints, taken apart for comparison: output lines,
// the 25-line screens among them, and literal pictures to compare them with
// (the table's path filled into the path row, since it depends on where the
// table lies).
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include <gtest/gtest.h>

inline constexpr std::size_t kScreenRows = 25;

using Screen = std::vector<std::string>;  // 25 rows of UTF-8, trailing blanks removed

// The output's lines without their line ends; a last line without one is
// kept (and shows as a difference where a whole output is compared).
std::vector<std::string> OutputLines(const std::string& out);

// The screens of an output that holds only screens (the listing's runs),
// after `skip` console lines. An output that does not divide into whole
// screens gives none, so the comparison fails and shows the lines.
std::vector<Screen> OutputScreens(const std::string& out, std::size_t skip = 0);

// A literal picture: 25 lines. A line "║ File : {path}" becomes the path row
// for the given DOS path, padded to the frame's right side.
Screen Picture(const std::string& literal, const std::string& dos_path = "");

// The listing screen with a path, a summary row (row 4), up to 16 field rows
// (rows 8 on; missing ones are the empty rows of both columns) and row 25.
Screen ListingScreen(const std::string& dos_path, const std::string& summary_row,
                     const std::vector<std::string>& field_rows, const std::string& row_25 = "");

// The path row the listing shows for a DOS path: a path that fits the 70
// cells is shown whole, a longer one as "..." and its last 67 characters.
std::string PathRow(const std::string& dos_path);

// The page prompt as row 25 shows it.
extern const char* const kPromptRow;

// The number of characters (code points) in UTF-8 text.
std::size_t Utf8Columns(const std::string& text);

// One screen as text, for failure messages.
std::string ScreenText(const Screen& screen);

// Success when the screens are equal; else the rows that differ, then the
// whole screen as printed.
::testing::AssertionResult SameScreen(const Screen& actual, const Screen& expected);
