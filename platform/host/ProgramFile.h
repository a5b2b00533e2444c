// The program's own file: whether it is its user's to write, and a few
// bytes at a known distance from a marker changed by writing a complete new
// copy beside the file and renaming it over the original, so that the file
// is always the old program or the new one.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/dos/SettingsStore.h"

// Is the running program's file not its user's to write, but shared? So
// when its owner is another than the real user (whatever the effective
// one), or when it lies under a system prefix (/usr, /bin, /sbin, /lib...,
// /opt, /snap), where installed programs and every package's live: such a
// file is its package's or its installer's, for root's runs too. False
// where the file cannot be found (a save then says so).
bool ProgramFileIsShared();

// Finds marker (marker_count bytes) in the program file; it must occur
// exactly once. The count bytes at offset bytes from the marker's first byte
// become new_bytes; everything else stays. The bytes copied are the running
// program's own (/proc/self/exe), and the file at the program's path must
// still be that program, checked again just before the rename: a file put in
// its place meanwhile is left alone. A file the real user does not own, or
// may not write, is left alone, though its folder would let it be replaced;
// root is held to the permission bits as well (a file, or a folder, with no
// write bit at all is refused). The copy has the original's owner, group
// and permission bits (a save that could not give them is undone), and is
// flushed to disk before the rename.
//
// The copy has no name until it is whole, where the file system can make
// an unnamed file. Elsewhere it is written under the name it takes for the
// rename, ".<name>.new" beside the file, not executable until it is whole,
// so that a save cut short leaves at most that one file, which the next run
// of the program removes. Only a file that holds the program's own bytes is
// taken for such a copy; anything else of that name (a link, a folder, a
// file of other bytes) is never followed or removed: the save is refused
// with NameTaken and the name in place.name. Saves of one file take turns
// (a lock on the running program's file), so a second save waits for the
// first and then finds the file replaced. SIGINT, SIGTERM, SIGHUP, SIGQUIT
// and SIGTSTP are held back while the copy is made and renamed, and take
// effect once the save has finished or been undone.
SaveStatus ChangeProgramFile(const std::uint8_t* marker, std::size_t marker_count, std::size_t offset,
                             const std::uint8_t* new_bytes, std::size_t count, SavedPlace& place);

// The copy a save cut short left beside the program file, if there is one
// and no save is under way: removed. Called right after ProgramFileIsShared,
// it takes the path that found. The marker and the bytes a save changes
// tell it from any other file of that name, which stays.
void ClearCutCopy(const std::uint8_t* marker, std::size_t marker_count, std::size_t offset, std::size_t count);

// ---- For tests --------------------------------------------------------------
// The file ChangeProgramFile works on: a host path, or nullptr for the running
// program's own file (/proc/self/exe). The path is copied. With a path given,
// the file found there when the save begins stands for the running program.
void SetProgramFilePath(const char* host_path);
// False: the copy is made as on a file system that cannot make an unnamed
// file. True again by default.
void SetUnnamedCopies(bool allowed);
