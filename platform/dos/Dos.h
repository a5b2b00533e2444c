// The emulated DOS: the command line, drives and current directories, files
// with DOS error codes and the I/O status, and the ways a program ends.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/dos/ShortText.h"

// ---- Command line -------------------------------------------------------
// The command tail is taken whole. Its arguments are the runs of characters
// above 20h in it (blanks and control characters separate them, quotes mean
// nothing), except that a word the host's shell handed over is one argument
// whatever it holds, nothing too (SetHostArguments). They are read where they lie, in
// the words the tail was set from.
int ArgCount();
// Argument index, 1 to ArgCount(); an empty text otherwise. One longer
// than a path may be comes back full, too long for a path (TooLongForPath).
PathText ArgText(int index);
// The same into text, and the first 255 characters of it: what tells an
// option from a name, without a whole path's copy on the stack.
void ArgText(int index, PathText& text);
ShortText<> ArgStart(int index);
// Argument index as the user typed it, before its DOS form: the host's
// word, whole and read where it lies (length bytes at chars, as they are:
// UTF-8 on the hosts). False where the host gave no words (a tail of DOS
// words, as on the test machine): ArgText is then all there is.
bool ArgTyped(int index, const char*& chars, std::size_t& length);
// False when the words given did not all fit the tail: the arguments are
// then only the first of them, and the command line is not what was typed.
bool CommandTailWhole();

// ---- Drives and directories (DOS 19h, 47h) -------------------------------
std::uint8_t CurrentDrive();  // the letter of the current drive, 'A' to 'Z'

// The current directory of a drive ('A' to 'Z', either case) without the
// drive and without a leading backslash, empty for the root. False when DOS
// refuses: the drive does not exist, or its current directory is gone and
// no text for it is known. A current directory that is gone but named is
// answered with that name, as DOS answers from its own record; the open of
// a path in it then gives 3.
// A directory too long for a path is answered full (TooLongForPath), so
// that a path completed against it is too long as well.
bool CurrentDirectory(std::uint8_t drive_letter, PathText& directory);
// The same where the drive keeps it, to be read before the drives change
// (no 4 KiB copy); nullptr where CurrentDirectory is false.
const PathText* CurrentDirectoryHeld(std::uint8_t drive_letter);

// ---- Files (DOS 3Dh, 3Fh, 3Eh) -------------------------------------------
// A file variable: associated with a name, then opened and closed.
// All zero until first used, so that a file variable in static state takes
// no start-up work and no room in the program file.
struct DosFile {
    std::int32_t handle = 0;    // the platform's handle while open; else not used
    bool assigned = false;      // associated with a name
    bool open = false;          // between a successful open and the close
    PathText name;              // the DOS path it is associated with
};

inline constexpr std::uint8_t kAccessRead = 0;       // DOS open access code 0
inline constexpr std::uint8_t kAccessWrite = 1;      // access code 1
inline constexpr std::uint8_t kAccessReadWrite = 2;  // access code 2

// Associates the file variable with a DOS path. Sets no status.
void AssignFile(DosFile& file, const PathText& path);

// Opens the existing file for the access code, at position 0. I/O status:
// 0, or 102 (never associated), 2 (no such file), 3 (no such folder, no
// such drive, or a path too long for the host), 4 (too many open files), 5 (access denied; also anything that
// is not a regular file), 12 (invalid access code), 150 + critical code.
void OpenFile(DosFile& file, std::uint8_t access_code);

// DOS 43h/00h: the attributes of the file or folder at path, 0 with them
// in attributes (none for what is neither, a device or a FIFO), else the
// DOS status (2 none there, 3 no such folder or drive). The I/O status is
// not changed.
inline constexpr std::uint8_t kAttributeFolder = 0x10;
inline constexpr std::uint8_t kAttributeArchive = 0x20;  // a file
std::uint16_t GetFileAttributes(const PathText& path, std::uint8_t& attributes);

// DOS 60h: the true name of a path, as the file system behind the drive
// names it (the host's own path as the host spells it, its bytes as the
// host has them, "C:\DATA\t.dbf" or "\\SERVER\SHARE\t.dbf" on
// Windows): 0, or the status the resolution gives (2, 3). The I/O status is
// not changed.
std::uint16_t TrueName(const PathText& path, PathText& true_name);

// Reads up to count bytes into buffer; returns the count read, fewer at the
// end of the file without error. I/O status: 0, 103 (not open), 100 (the
// read failed on the device).
std::uint16_t ReadBlock(DosFile& file, void* buffer, std::uint16_t count);

// Closes the file. I/O status: 0 or 103 (not open).
void CloseFile(DosFile& file);

// The open file's size in bytes, as a seek to its end gives it (DOS 42h
// with AL = 2), the position left where it was; the whole of a file beyond
// 4 GiB. I/O status: 0, 103 (not open), 100 (the host could not tell).
std::uint64_t FileSize(DosFile& file);

// Whether a regular file stands at the DOS path, found as an open finds it
// (DOS 43h, the attributes asked): 0, or the status an open would give (2
// no such file, 3 no such folder, 5 not a regular file, ...). Opens nothing;
// sets no I/O status.
std::uint16_t FindFile(const PathText& path);

// ---- The disk behind the files -------------------------------------------
// What the files ask of the host. The real run and the test machine connect
// the host's (HostDisk); a DOS path is resolved over its folders, and only
// the host path it leads to reaches the host.
struct HostFolderSource;
struct DosDisk {
    const HostFolderSource* folders = nullptr;  // the host's folders, for the resolution
    // 0 when the host path names a regular file, else the DOS status (2,
    // 3, 5, ...): a folder, a FIFO or a device is refused before any open.
    std::uint16_t (*check)(const char* host_path) = nullptr;
    // Opens it for the access code (kAccess*): 0 with its descriptor in
    // fd, else the DOS status.
    std::uint16_t (*open)(const char* host_path, std::uint8_t access_code, int& fd) = nullptr;
    // Up to count bytes into into: the count, 0 at the end of the file, or
    // -1 with the DOS status in status.
    long (*read)(int fd, void* into, std::size_t count, std::uint16_t& status) = nullptr;
    void (*close)(int fd) = nullptr;
    // The folders read so far are forgotten (a new run reads them afresh).
    void (*forget_folders)() = nullptr;
    // The open file's size: 0 with it in bytes, else the DOS status.
    std::uint16_t (*size)(int fd, std::uint64_t& bytes) = nullptr;
    // Whether a name (code page 437, the last component of a path) that is
    // no entry of its folder names one of the host's devices there, as NUL
    // or COM1 does in every folder on Windows: it is refused as access
    // denied, never opened. nullptr: the host has no such names.
    bool (*names_device)(const std::uint8_t* name, std::size_t length) = nullptr;
    // The host's own spelling of a resolved host path, as its other programs
    // take it (on Windows "C:\data\t.dbf" for "/data/t.dbf"), into out
    // (capacity bytes, NUL included); false when it does not fit. nullptr:
    // the host path is that spelling.
    bool (*own_path)(const char* host_path, char* out, std::size_t capacity) = nullptr;
};
// From now on the files are on this disk; it must outlive the runs.
void ConnectDisk(const DosDisk& disk);

// The status of the last file operation; taking it clears it to 0.
std::uint16_t TakeIoStatus();

// ---- Ending the program --------------------------------------------------
// The break needs nothing installed (it comes from the host through
// NoteBreak), nor does a failing device, which gives its status without a
// prompt.

// DOS 4Ch: ends the program with the exit code. The one way out: every end
// of the program, in a real run or in a test, passes here. Called with no
// run in progress, or again while a run ends, it stops the process
// (abort): a fault of the platform's.
[[noreturn]] void ExitProgram(std::uint8_t exit_code);

// DOS 4Bh and 4Dh for a part of the program: part runs as a child program
// would, and its end through ExitProgram (a report, a quit) comes back here
// with its exit code instead of ending the program; a part that returns
// gives 0. The files it left open are closed; the display stays as it is.
// Not nested.
std::uint8_t RunAsProgram(void (*part)());

// The run time's error stop: writes "Runtime error N at SSSS:OOOO." and a
// line end on the console, and ends the program with N as exit code.
[[noreturn]] void RunTimeError(std::uint8_t error_number);

// ---- Setting the machine up (the host's start-up and the test machine) ----
// The command tail: the words joined by one blank, taken whole (not cut to
// the 126 characters of a DOS tail: a cut argument names another file). Its
// arguments are its runs above 20h, as DOS finds them. Words that do not
// fit the tail's 32 KiB or its 1024 arguments are left out, and the tail
// is marked not whole. The words must outlive the run: the arguments are
// read in them.
void SetCommandTail(const char* const* words, int word_count);
// The same, but each word is one argument, blanks and all, an empty word
// an empty argument: the host's shell has split the command line already,
// and what it kept together, a quoted name with blanks in it or "", is one
// name. The words
// lie one after another in the bytes bytes at words, each ended by a NUL;
// these too must outlive the run. all_words false: the host had more words
// than these, and the tail is not whole.
void SetHostArguments(const char* words, std::size_t bytes, bool all_words = true);

// The words of SetHostArguments as the user typed them (they must outlive
// the run), for ArgTyped; set after it.
void SetTypedWords(const char* const* words, int word_count);

// The drive table: emptied (and with it the store of host folders read),
// then filled drive by drive. AddDrive is false
// when the table is full or the host folder's name too long.
void ClearDrives();
bool AddDrive(std::uint8_t letter, const char* host_folder, const PathText& current_directory);
// The same with the root as the current directory, handed back to be
// written in place (its DOS form is made from the host's folders, and is
// then built where it is kept instead of in a 4 KiB copy); nullptr where
// AddDrive would be false.
PathText* AddDriveToFill(std::uint8_t letter, const char* host_folder);
void SetCurrentDrive(std::uint8_t letter);
// The drive's current directory no longer exists: a path relative to it is
// refused with 3.
void MarkDirectoryGone(std::uint8_t letter);

// Closes every file the program left open and clears the I/O status.
void ResetFiles();

// Runs program until it ends through ExitProgram (a program that returns
// ends as if it had called ExitProgram(0)); the display finished and the
// files closed, the exit code goes to ended, which must not return: the
// real host ends the process there, the test machine throws back to the
// test, so that every frame in between is left as C++ leaves it. The one
// place a run ends: RunOnHost and RunOnTestMachine both come through here.
[[noreturn]] void RunUntilExit(void (*program)(), void (*ended)(std::uint8_t exit_code));
