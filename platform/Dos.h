// The emulated DOS: the command line, drives and current directories, files
// with DOS error codes and the I/O status, and the ways a program ends.
#pragma once

#include <cstdint>

#include "platform/ShortText.h"

// ---- Command line -------------------------------------------------------
// Arguments are the runs of characters above 20h in the DOS command tail,
// so blanks and control characters separate them and quotes mean nothing.
int ArgCount();
ShortText<> ArgText(int index);  // 1 to ArgCount(); an empty text otherwise

// ---- Drives and directories (DOS 19h, 47h) -------------------------------
std::uint8_t CurrentDrive();  // the letter of the current drive, 'A' to 'Z'

// The current directory of a drive ('A' to 'Z', either case) without the
// drive and without a leading backslash, empty for the root. False when DOS
// refuses: the drive does not exist.
bool CurrentDirectory(std::uint8_t drive_letter, ShortText<>& directory);

// ---- Files (DOS 3Dh, 3Fh, 3Eh) -------------------------------------------
// A file variable: associated with a name, then opened and closed.
struct DosFile {
    std::int32_t handle = -1;   // the platform's handle while open
    bool assigned = false;      // associated with a name
    bool open = false;          // between a successful open and the close
    ShortText<> name;           // the DOS path it is associated with
};

inline constexpr std::uint8_t kAccessRead = 0;       // DOS open access code 0
inline constexpr std::uint8_t kAccessWrite = 1;      // access code 1
inline constexpr std::uint8_t kAccessReadWrite = 2;  // access code 2

// Associates the file variable with a DOS path. Sets no status.
void AssignFile(DosFile& file, const ShortText<>& path);

// Opens the existing file for the access code, at position 0. I/O status:
// 0, or 102 (never associated), 2 (no such file), 3 (no such folder, or no
// such drive), 4 (too many open files), 5 (access denied; also anything that
// is not a regular file), 12 (invalid access code), 150 + critical code.
void OpenFile(DosFile& file, std::uint8_t access_code);

// Reads up to count bytes into buffer; returns the count read, fewer at the
// end of the file without error. I/O status: 0, 103 (not open), 100 (the
// read failed on the device).
std::uint16_t ReadBlock(DosFile& file, void* buffer, std::uint16_t count);

// Closes the file. I/O status: 0 or 103 (not open).
void CloseFile(DosFile& file);

// The status of the last file operation; taking it clears it to 0.
std::uint16_t TakeIoStatus();

// ---- Ending the program --------------------------------------------------
// Installs the run time's Ctrl-C and critical-error handling (the first step
// of every run).
void RunTimeStartUp();

// DOS 4Ch: ends the program with the exit code. The one way out: every end
// of the program, in a real run or in a test, passes here.
[[noreturn]] void ExitProgram(std::uint8_t exit_code);

// The run time's error stop: writes "Runtime error N at SSSS:OOOO." and a
// line end on the console, and ends the program with N as exit code.
[[noreturn]] void RunTimeError(std::uint8_t error_number);
