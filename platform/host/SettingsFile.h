// The user's own colours file, the part every host shares: what it holds
// (the record's marker, then the bytes kept), the check a file must pass
// before it is taken, and the one line about a file that was not taken.
// Each host keeps it where its users keep such files and connects the
// settings service to it (HostSettingsStore, in platform/linux/LinuxSettings.cpp and
// platform/windows/WindowsProgramFile.cpp).
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/dos/SettingsStore.h"

// The host's settings store: the program file when it is the user's to
// write, else the user's own file.
SettingsStore HostSettingsStore();

// The longest file ever written or read: a marker and the bytes kept.
inline constexpr std::size_t kMostSettingsFileBytes = 128;

// The file's length for the record: the marker, then the bytes kept.
std::size_t SettingsFileBytes(const SettingsRecord& record);

// The file's bytes for these kept bytes; false when the record is too long.
bool MakeSettingsFile(const SettingsRecord& record, const std::uint8_t* bytes, std::uint8_t* file,
                      std::size_t& file_bytes);

// A file's bytes taken: true with record.count bytes in into, when the file
// is exactly as long as the record's, begins with its marker and holds
// bytes the record takes. Else why is the reason, for the line.
bool TakeSettingsFile(const SettingsRecord& record, const std::uint8_t* file, std::size_t file_bytes,
                      std::uint8_t* into, const char*& why);

// The line about a file not taken, "struvu: <path> was not used: <why>",
// held until the run has ended (the screen is the terminal's until then);
// only the first is kept.
void HoldSettingsWarning(const char* host_path, const char* why);
// Writes the line held, if any, on standard error, once.
void ReportSettingsWarning();
