// The program's own file: a few bytes at a known distance from a marker are
// changed by writing a complete new copy beside the file and renaming it over
// the original, so that the file is always the old program or the new one.
#pragma once

#include <cstddef>
#include <cstdint>

// What became of a change to the program file. On every outcome other than
// Saved the original file is as it was, byte for byte, and no copy is left.
enum class ProgramFileStatus : std::uint8_t {
    Saved,              // the new copy has replaced the original
    NotFound,           // the running program's file could not be found or opened
    MarkerMissing,      // the marker does not occur in the file
    MarkerNotUnique,    // the marker occurs more than once
    OutOfRange,         // the bytes to change would lie past the end of the file
    FileNotWritable,    // the user may not write the program file itself
    FolderNotWritable,  // no new file may be made in the program's folder
    DiskFull,           // the new copy did not fit on the disk
    WriteFailed,        // reading the original or writing the copy failed otherwise
    ReplaceFailed,      // the copy was written but could not be renamed over the original
};

// Finds marker (marker_count bytes) in the program file; it must occur
// exactly once. The count bytes at offset bytes from the marker's first byte
// become new_bytes; everything else stays. A file the user may not write is
// left alone, though its folder would let it be replaced. The copy keeps the
// original's permission bits, and its owner and group where the user may give
// them, and is flushed to disk before the rename.
ProgramFileStatus ChangeProgramFile(const std::uint8_t* marker, std::size_t marker_count,
                                    std::size_t offset, const std::uint8_t* new_bytes,
                                    std::size_t count);

// ---- For tests --------------------------------------------------------------
// The file ChangeProgramFile works on: a host path, or nullptr for the running
// program's own file (/proc/self/exe). The path is copied.
void SetProgramFilePath(const char* host_path);
