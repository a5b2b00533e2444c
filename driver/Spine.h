// The program's spine, below the table reader and the listing: the table's
// completed path, and the common way out that every screen ends with.
#pragma once

#include "platform/ShortText.h"

// The completed, upper-cased path of the table (drive, folders, name and
// extension), at most 79 characters. Written only by the command line scan.
extern ShortText<79> FullPath;

// Restores the normal cursor, puts the console cursor at column 1, row 24
// and ends the program with exit code 0.
[[noreturn]] void QuitProgram();
