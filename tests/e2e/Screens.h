// What the plain monitor prints, taken apart for comparison: the 25-line
// screens among its output lines, and the listing screen built from its
// rows (the pictures themselves are shared with the other tests).
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "tests/support/Pictures.h"

// The screens of an output that holds only screens (the listing's runs),
// after `skip` console lines. An output that does not divide into whole
// screens gives none, so the comparison fails and shows the lines.
std::vector<Screen> OutputScreens(const std::string& out, std::size_t skip = 0);

// The listing screen with a path, a summary row (row 4), up to 16 field rows
// (rows 8 on; missing ones are the empty rows of both columns) and row 25.
Screen ListingScreen(const std::string& dos_path, const std::string& summary_row,
                     const std::vector<std::string>& field_rows, const std::string& row_25 = "");
