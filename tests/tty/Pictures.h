// The pictures the tty tests fit to a terminal: the 100-field listing as a
// run leaves it on the terminal, a picture cut to fewer rows or columns
// than the page has, and the rows of a screen a test compares.
#pragma once

#include <string>
#include <vector>

#include "tests/support/Pictures.h"

// The listing of the 100-field sample: page 1 at its prompt, and the last
// page (fields 97 to 100) with the shell's prompt under it.
Screen Flds100PageOne(const std::string& dos_path);
Screen Flds100LastPage(const std::string& dos_path);

// The rows of a picture from `first_row` (1-based) on, each cut to
// `columns` characters; trailing blanks removed.
Screen Clipped(const Screen& picture, std::size_t first_row, std::size_t columns);

// The rows a test compares: `count` rows from `first_row` (1-based) of a
// screen, missing rows empty.
Screen RowsOf(const std::vector<std::string>& screen, std::size_t first_row, std::size_t count);
