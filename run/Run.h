// What the run's table reader, listing and driver share: the table's
// completed path, the exit codes, and the common way out that every screen
// ends with.
#pragma once

#include <cstdint>

#include "platform/dos/ShortText.h"

// The completed, upper-cased path of the table (drive, folders, name and
// extension), whole: up to the 4095 characters of a host path. Written only
// by the command line scan.
extern PathText FullPath;

// The exit codes of the program's own ways out. A script tells by them
// whether the table was listed; the break's 255 and a signal's 128 + n come
// from the platform.
inline constexpr std::uint8_t kExitListed = 0;     // the table listed whole, /I, /C
inline constexpr std::uint8_t kExitNotListed = 1;  // an I/O error report, or a table not whole
inline constexpr std::uint8_t kExitUsage = 2;      // the usage text, an incorrect option

// The code QuitProgram ends the run with: kExitListed until the run notes
// otherwise. Written only by NoteQuitExitCode.
extern std::uint8_t QuitExitCode;

// From here on QuitProgram ends the run with code; a code already noted
// that is not kExitListed is kept, so the first failure is the one told.
void NoteQuitExitCode(std::uint8_t code);

// True once QuitProgram has been called: the run is to end, also when
// the call came from a table's listing run as a part of its own (a quit key
// at a prompt), so that no further table is listed. Written only by
// QuitProgram.
extern bool QuitCalled;

// Restores the normal cursor, puts the console cursor at column 1, row 24
// and ends the program with QuitExitCode.
[[noreturn]] void QuitProgram();
