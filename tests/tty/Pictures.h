// Literal pictures of the screens the tty tests expect, and the small
// helpers that fit a picture to a terminal (a table's path, fewer rows or
// columns than the page has).
#pragma once

#include <string>
#include <vector>

using Picture = std::vector<std::string>;  // rows of UTF-8, trailing blanks removed

// A literal of one row per line. "{path}" in a row stands for the DOS path
// as the listing's path row holds it (padded to the frame's right side).
Picture MakePicture(const std::string& literal, const std::string& dos_path = "");

// The listing of the 100-field sample: page 1 at its prompt, and the last
// page (fields 97 to 100) as the run leaves it.
Picture Flds100PageOne(const std::string& dos_path);
Picture Flds100LastPage(const std::string& dos_path);

// The rows of a picture from `first_row` (1-based) on, each cut to
// `columns` characters; trailing blanks removed.
Picture Clipped(const Picture& picture, std::size_t first_row, std::size_t columns);

// The rows a test compares: `count` rows from `first_row` (1-based) of a
// screen, missing rows empty.
Picture RowsOf(const std::vector<std::string>& screen, std::size_t first_row, std::size_t count);
