// The program's settings kept for later runs: a record in its own
// initialised data, behind a marker, whose bytes a save changes. A service of
// our DOS: the program asks, and the host keeps the bytes where the user
// running it may keep them (the program file itself, or a file of the
// user's own).
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/dos/ShortText.h"

// What became of a save. On every outcome other than Saved the program file
// and the user's own file are as they were, byte for byte, and no copy of
// either is left behind.
enum class SaveStatus : std::uint8_t {
    Saved,              // kept where the place says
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
    NameTaken,          // the copy's name is held by something not made by a save (place.name)
    OwnerNotKept,       // the copy could not be given the program file's owner and group
    NoUserFolder,       // there is no folder for the user's own files (no home)
    UserFileFailed,     // the user's own file could not be written (place.name)
    NotConnected,       // the host keeps no settings
};

// The record: where its bytes stand in the program file, and what may be
// taken for them.
struct SettingsRecord {
    const std::uint8_t* marker = nullptr;  // occurs once in the program file
    std::size_t marker_count = 0;
    std::size_t offset = 0;  // from the marker's first byte to the bytes kept
    std::size_t count = 0;   // the bytes kept
    // Bytes a save could have written; a file holding others is not taken.
    bool (*valid)(const std::uint8_t* bytes, std::size_t count) = nullptr;
};

// Where a save went, or which name stood in its way, as the screen shows it
// (code page 437).
struct SavedPlace {
    bool user_file = false;  // the user's own file, not the program file
    ShortText<> name;        // its host path; the name in the way for NameTaken
    ShortText<> reason;      // where the host gives one, its reason for a failure (UserFileFailed)
};

// The host's side.
struct SettingsStore {
    // The bytes saved for this user apart from the program file, when the
    // program file is not theirs: true with record.count bytes in into.
    bool (*load)(const SettingsRecord& record, std::uint8_t* into) = nullptr;
    // The bytes kept for this user's later runs.
    SaveStatus (*save)(const SettingsRecord& record, const std::uint8_t* bytes, SavedPlace& place) = nullptr;
};
// From now on settings are kept there; it must outlive the runs. An empty
// store keeps nothing.
void ConnectSettingsStore(const SettingsStore& store);

// The bytes saved for this user, where the host keeps them apart from the
// program file: true with record.count bytes in into.
bool LoadSavedSettings(const SettingsRecord& record, std::uint8_t* into);

// Keeps record.count bytes for later runs of this user: into the program
// file when it is theirs to write, else into a file of their own.
SaveStatus SaveSettings(const SettingsRecord& record, const std::uint8_t* bytes, SavedPlace& place);
