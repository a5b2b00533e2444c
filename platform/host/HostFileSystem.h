// The host's file system under the folder store and the disk of HostFiles:
// the few calls that differ from host to host, each host with its own
// (platform/linux/LinuxFileSystem.cpp, platform/windows/WindowsFileSystem.cpp). Host
// paths are UTF-8 with "/" between components and "/" for the root of the
// host's tree.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/dos/ShortText.h"

// ---- Folders -------------------------------------------------------------------
// Hands each entry name of the folder (without "." and "..") to take, with
// the 8.3 name the file system keeps for it ("" where it keeps none, as a
// POSIX file system never does), until take returns false. Opening the
// folder follows a link to a folder.
enum class FolderRead : std::uint8_t {
    NotOpened,  // no such folder, or it may not be read: nothing was handed over
    Whole,      // every name was handed over
    Stopped,    // take returned false, or the read failed part way
};
FolderRead HostReadFolder(const char* folder,
                          bool (*take)(void* context, const char* name, const char* short_name), void* context);

// Whether a path names an entry at all, even a link that leads nowhere.
bool HostEntryExists(const char* path);

// Whether a path, its links followed, is a folder.
bool HostIsFolder(const char* path);

// The folder's path as the host resolves it, every link followed, into out
// (capacity bytes, NUL included); false when there is none or it does not fit.
bool HostPhysicalFolder(const char* folder, char* out, std::size_t capacity);

// ---- The working directory -----------------------------------------------------
enum class WorkingDirectory : std::uint8_t {
    Named,    // out holds it
    Gone,     // removed since: out holds the path it last had
    TooLong,  // longer than a host path: out holds as much as is known, or is empty
    Unknown,  // no text for it: out is "/"
};
WorkingDirectory HostWorkingDirectory(char* out, std::size_t capacity);

// ---- Drives ----------------------------------------------------------------------
// The letter of the drive whose root is the tree's "/": C on POSIX (the
// host's root), the current drive on Windows.
std::uint8_t HostRootDrive();

// The host's other drives added to the DOS drive table (AddDrive), each with
// its own root and current directory: none on POSIX.
void AddOtherHostDrives();

// The DOS form of a command-line word that names a drive other than the
// root's ("D:cust", "D:\data\cust.dbf"): true with it in dos_form. False
// for every other word (always on POSIX): DosFormOfArgument takes those.
bool HostOtherDriveArgument(const char* argument, PathText& dos_form);

// ---- Network paths -----------------------------------------------------------
// The host folder of a network share, its server and share in UTF-8 as
// "server/share": 0 with it in out, 3 where there is none (always on POSIX,
// which has no network paths: "\\server\share\t.dbf" is a path not
// found, never /server/share/t.dbf), 5 for a name of the host's device space
// ("\\.\NUL", "\\?\..." on Windows), refused as a device is.
std::uint16_t HostNetworkRoot(const char* server_share, char* out, std::size_t capacity);

// The host's own spelling of a host path, as its other programs take it (a
// Windows path on Windows, the path itself on POSIX), into out; false when
// it does not fit.
bool HostOwnPath(const char* path, char* out, std::size_t capacity);

// ---- Files -----------------------------------------------------------------------
// Whether a name (code page 437 bytes) that no entry of a folder has names
// a device of the host's in every folder (Windows' NUL, CON, COM1 ..., with
// any extension where Windows takes it so): the open refuses it as access
// denied. Never on POSIX, where such a name is only a missing file.
bool HostNamesDevice(const std::uint8_t* name, std::size_t length);

// Whether path is a regular file, before a handle is taken for it: 0, or the
// DOS status of the refusal (as HostOpenRegularFile gives it; 5 for a
// folder, a FIFO or a device).
std::uint16_t HostCheckRegularFile(const char* path);

// Opens the regular file at path for the DOS access code (0 read, 1 write,
// 2 both), never blocking and never anything but a regular file (a folder,
// a FIFO or a device is refused with 5). 0 with the host's handle, or the
// DOS status: 2 no such file, 3 a folder on the way missing, 4 too many
// open files, 5 access denied, 100 a disk read error, 152 drive not ready.
// The handle is an int on every host (Windows' handles keep to 32 bits).
std::uint16_t HostOpenRegularFile(const char* path, std::uint8_t access_code, int& handle);

// One host read of up to count bytes: the count read (0 at the end of the
// file), or -1 with the DOS status (100 a read error, 152 drive not ready).
long HostReadFile(int handle, void* into, std::size_t count, std::uint16_t& status);

void HostCloseFile(int handle);

// The open file's size in bytes (one fstat): 0 with it, or the DOS status
// (100 when the host cannot tell).
std::uint16_t HostFileSize(int handle, std::uint64_t& bytes);
