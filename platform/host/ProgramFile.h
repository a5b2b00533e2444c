// The program's own file: a few bytes at a known distance from a marker are
// changed by writing a complete new copy beside the file and renaming it over
// the original, so that the file is always the old program or the new one,
// and a save cut short at any moment leaves no copy behind for good.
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
    TooManyFiles,       // a file or folder could not be opened: too many files are open
    Replaced,           // the file at the program's path is no longer the running program
    Busy,               // another save of the same file did not finish in time
    LockFailed,         // the file system could not lock the program file
};

// Finds marker (marker_count bytes) in the program file; it must occur
// exactly once. The count bytes at offset bytes from the marker's first byte
// become new_bytes; everything else stays. The bytes copied are the running
// program's own (/proc/self/exe), and the file at the program's path must
// still be that program, checked again just before the rename: a file put in
// its place meanwhile is left alone. A file the user may not write is left
// alone, though its folder would let it be replaced; root is held to the
// permission bits as well (a file, or a folder, with no write bit at all is
// refused). The copy keeps the original's permission bits, and its owner and
// group where the user may give them, and is flushed to disk before the
// rename.
//
// The copy has no name until it is whole (where the file system can make an
// unnamed file), so a save killed at any moment leaves nothing; the one name
// it takes for the rename (".<name>.new" beside the file) is removed by the
// next save should a kill fall between the two. Saves of one file take turns
// (a lock on the running program's file), so a second save waits for the
// first and then finds the file replaced. SIGINT, SIGTERM, SIGHUP, SIGQUIT
// and SIGTSTP are held back while the copy is made and renamed, and take
// effect once the save has finished or been undone.
ProgramFileStatus ChangeProgramFile(const std::uint8_t* marker, std::size_t marker_count,
                                    std::size_t offset, const std::uint8_t* new_bytes,
                                    std::size_t count);

// ---- For tests --------------------------------------------------------------
// The file ChangeProgramFile works on: a host path, or nullptr for the running
// program's own file (/proc/self/exe). The path is copied. With a path given,
// the file found there when the save begins stands for the running program.
void SetProgramFilePath(const char* host_path);
