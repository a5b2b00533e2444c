// What the plain monitor prints, taken apart for comparison: the 25-line
// screens among its output lines, and the listing screen built from its
// rows (the pictures themselves are shared with the other tests).
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "tests/support/ChildRun.h"
#include "tests/support/Pictures.h"

// The screens of an output that holds only screens (the listing's runs),
// after `skip` console lines. An output that does not divide into whole
// screens gives none, so the comparison fails and shows the lines.
std::vector<Screen> OutputScreens(const std::string& out, std::size_t skip = 0);

// The listing screen with a path, a summary row (row 4), up to 16 field rows
// (rows 8 on; missing ones are the empty rows of both columns) and row 25.
Screen ListingScreen(const std::string& dos_path, const std::string& summary_row,
                     const std::vector<std::string>& field_rows, const std::string& row_25 = "");

// The field names of the listing's screens in the order they stand: rows 8
// to 23 of the left column, then of the right, screen after screen; each
// name is the 11 cells from column 3 (or 43), trailing blanks removed.
std::vector<std::string> ListedNames(const std::vector<Screen>& screens);

// A run with one space typed each time a screen has been written, for the
// first `prompts` screens: a key for every prompt, each once its page shows.
ChildRun KeyAtEveryPrompt(const std::string& working_directory, std::vector<std::string> arguments,
                          std::size_t prompts);
