// Windows error codes as DOS statuses, for the file system and its tests.
#pragma once

#include <cstdint>

// A failed open: 2 file not found, 3 path not found (also a bad name, a
// drive that is not there, a name too long), 4 too many open files, 32 a
// sharing violation (another program has the file open for itself), 33 a
// lock violation, 100 a disk that failed while the file was looked for,
// 152 drive not ready, 5 access denied for the rest.
std::uint16_t DosStatusOfWindowsError(unsigned long error);

// A failed read: 33 bytes another program has locked, 32 a sharing
// violation, 152 drive not ready, 100 a disk read error for the rest.
std::uint16_t DosStatusOfWindowsReadError(unsigned long error);
